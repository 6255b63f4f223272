// The data-set catalogue: which data classes each module of the suite archives, and which files each
// data class holds with their archive flags.  Archiving and restoring by data groups (data_groups.h)
// reads it; the archive reports take the class descriptions from it.
//
// An entry (1-based): code, description, subdirectory (text ending in "\" or nothing), kind (0, 1 for
// the directories of screen and form definitions, or nothing), files.  A file: table number (its DBF,
// memo and index files come from the table catalogue) or file name (wildcards allowed), level
// (0, 1, 2, 4 or 5; archiving does not use it), archive flag (0 not archived, 1 required, 2 archived
// when present).
#pragma once

#include <cstddef>

#include "rt/value.h"

namespace kvor {

enum SetCatalogueEntry : size_t { kSetCode = 1, kSetDescription, kSetSubdirectory, kSetKind, kSetFiles };
enum SetCatalogueFile : size_t { kSetFileWhat = 1, kSetFileLevel, kSetFileFlag };

inline constexpr int kFlagNotArchived = 0;

// The data class codes the module archives and restores ("05_WAL" last), or nothing for a module
// without a list.
rt::Value KVORSETSYSTEMS(const rt::Value& module);
// A fresh copy of the entry of the code, or nothing for an unknown code.
rt::Value KVORSETFILES(const rt::Value& code);
// The codes of every entry, in the catalogue's order.
rt::ArrayRef setCatalogueCodes();

// Whether the entry has a file archived as required.
bool ISCLASSREST(const rt::Value& entry);
// An empty (or missing) class list becomes the running module's list, or, for a module without one,
// the codes of every class of the current data set.
void DEFCLASSES(rt::Value& classes);
// The running module's class list without the given codes.
rt::ArrayRef MINUSCLASSES(const rt::Value& codes);

// Registers KVORSETFILES and KVORSETSYSTEMS, which the archive reports reach by name.
void registerDataSetCatalogueRoutines();

}  // namespace kvor
