// Operations on a table as a whole: its structure as the program sees it, creating a table from a
// structure, copying a structure (also in the extended form of one record per field), and appending
// the records of another table.
#pragma once

#include <string_view>
#include <vector>

#include "db/table.h"
#include "rt/value.h"

namespace db {

// {{name, type, width, decimals}, ...} of the table's fields.
rt::ArrayRef structureOf(const Table& table);
// The field definitions of such an array; a malformed row raises the Arg error.
std::vector<FieldDesc> fieldsFromStructure(const rt::Array& structure);
// Creates an empty table (and its memo file) from such an array.
void createFromStructure(std::string_view dosPath, const rt::Array& structure);

// Creates an empty table with the fields of this one (all of them when names is empty, else the
// named ones in the given order; an unknown name raises NoVar).
void copyStructure(const Table& table, std::string_view dosPath, const std::vector<std::string>& names = {});
// Creates a table with the fields FIELD_NAME C10, FIELD_TYPE C1, FIELD_LEN N3, FIELD_DEC N3 holding one
// record per field of this table.
void copyStructureExtended(const Table& table, std::string_view dosPath);

// Appends every live record of the table at dosPath to target, copying the fields that have the same
// name and type in both; deleted records are skipped.  Returns the number of records appended.
uint32_t appendFrom(Table& target, std::string_view dosPath);

}  // namespace db
