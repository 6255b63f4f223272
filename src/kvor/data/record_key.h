// Which record a change-register row speaks of: the key fields of the suite's tables, chosen by the
// table name and the area's alias.  (WSTAWRZ)
#pragma once

#include <string>
#include <string_view>

namespace kvor {

struct RecordKey {
  std::string symbol;      // SYMBOL: the record's key
  std::string warehouse;   // MAG
  std::string position;    // POZYCJA: position within a document
  std::string identifier;  // PRZED of appended and deleted rows
  std::string info;        // INFO
};

// The key of the current record of the selected area; tableName as the register stores it (lower
// case, no extension) and the area's alias in capitals.  Fields the table lacks read as empty.
RecordKey WSTAWRZ(std::string_view tableName, std::string_view alias);

}  // namespace kvor
