// The table opener: opens one table from a prepared definition and makes it fit the definition
// before anyone uses it.  It waits for a directory lock to clear, creates a missing table, opens
// the table shared or exclusive (waiting while another workstation holds it exclusively), compares
// the structure with the field list, rewrites the table when fields are missing or too narrow,
// rebuilds index files that are missing or whose texts changed, and opens the indexes.  Mode
// letters steer how much it does and whether it asks (see OpenMode).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kvor/data/table_definition.h"
#include "rt/value.h"

namespace kvor {

// Opens the table; true when it is open in its area (or was checked and closed again for "C").
// Nothing for the definition is the unknown table.
bool DBFOPEN(const std::optional<TableDefinition>& def, std::string_view mode = {});
// Opens the definitions in order, stopping at the first failure; true when all opened.
bool DBFOPENALL(const std::vector<TableDefinition>& defs, std::string_view mode = {});

// The DBF path whose structure was last compared in an area 1 to 254; nothing otherwise.
rt::Value ERRRETFILE(int area);
// Forgets every check, so that the next open of each table compares again.
void ERASECHECKED();

// The DBF path of a prepared definition: directory + file name, trimmed and upper-cased; an index
// path likewise.
std::string dbfPathOf(const TableDefinition& def);
std::string indexPathOf(const TableDefinition& def, const IndexEntry& entry);

}  // namespace kvor
