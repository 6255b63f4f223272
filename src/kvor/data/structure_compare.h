// The comparison of a table's structure with a definition's field list, and the structure it
// should have: missing fields appended, narrower ones widened, with the initial values to fill.
#pragma once

#include <string>
#include <vector>

#include "db/dbf_format.h"
#include "kvor/data/table_definition.h"
#include "rt/value.h"

namespace kvor {

// A field the rewrite fills for every record: its position (0-based) in the new structure and the
// definition entry whose initial value fills it.
struct FieldFill {
  int position = 0;
  const FieldSpec* field = nullptr;
};

struct StructureComparison {
  std::string error;                     // failure text; empty when the comparison succeeded
  bool changed = false;                  // the structure differs from the table's
  std::vector<db::FieldDesc> structure;  // the table's structure with the definition applied
  std::vector<FieldFill> fills;
};

// Compares the entries in order.  Widths and decimals given by field name are resolved against the
// structure being assembled and written back into the entries.  exact ("T") gives a field that
// differs in width or decimals the entry's values; otherwise a field only ever grows: it takes the
// larger width and the larger decimals of the two, and its entry's initial value.
StructureComparison COMPARESTRU(std::vector<FieldSpec>& fields, const std::vector<db::FieldDesc>& table,
                                bool exact);

}  // namespace kvor
