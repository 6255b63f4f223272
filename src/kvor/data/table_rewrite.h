// Rewriting a table into a new structure (REGENERATE) and rebuilding its index files (MAKEINDEX).
// Both run only on a table this process holds exclusively, so nobody works on the files meanwhile.
#pragma once

#include <string>

#include "kvor/data/structure_compare.h"
#include "kvor/data/table_definition.h"
#include "rt/error.h"

namespace kvor {

// Copies the live records of the table open exclusively in `area` into a new table of the new
// structure, filling the noted fields from their initial values, and puts the new files in place of
// the old ones.  The old table stays open in its area (on the set-aside files); the caller reopens.
// On any failure the original files stay, or are put back, whole under their names and the error
// is returned; on success nullptr.
rt::ErrorRef REGENERATE(int area, const std::string& dbfPath, const std::string& directory,
                        const StructureComparison& change);

// Copies a file's bytes over another through the atomic rewrite (the old content stays whole until
// the new one replaces it at once; a symbolic link stays a link).  The source is read by its host
// path, so a table this process holds exclusively can be copied.  0 or the DOS code of the failure.
int copyFileOver(const std::string& from, const std::string& to);

// Builds every index file of the definition again over the table open exclusively in `area`; the
// new files are closed again.  The error, or nullptr.
rt::ErrorRef MAKEINDEX(int area, const TableDefinition& def, const std::string& dbfPath);

}  // namespace kvor
