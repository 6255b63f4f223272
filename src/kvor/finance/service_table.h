// A catalogue table a finance routine works on for a moment: the one already open in its work area
// (whoever holds it gets its record and order back at the end) or one opened here, closed again at
// the end unless the caller wants it kept.  The caller's selected area comes back too.
#pragma once

#include <cstdint>
#include <string_view>

#include "db/order_list.h"
#include "db/table.h"
#include "rt/value.h"

namespace kvor {

class ServiceTable {
 public:
  // order: the order set for the work (1 unless told); mode: the opener's letters for an open here.
  ServiceTable(int number, bool keepOpened, size_t order = 1, std::string_view mode = "OHP");
  ~ServiceTable();
  ServiceTable(const ServiceTable&) = delete;
  ServiceTable& operator=(const ServiceTable&) = delete;

  bool ok() const { return ok_; }
  int number() const { return number_; }
  db::Table& table();
  db::OrderList& orders();
  // A field of the current record; nothing when the table lacks it.
  rt::Value field(std::string_view name);
  // Reselects the table (a dialog may have selected another area meanwhile).
  void select();

 private:
  int number_;
  bool keepOpened_;
  int callerArea_ = 0;
  bool held_ = false;    // open before the work, in someone else's hands
  bool opened_ = false;  // opened here
  bool ok_ = false;
  uint32_t record_ = 0;
  size_t order_ = 0;
};

// A field of a table's current record by name: nothing when the table lacks it.
rt::Value fieldOf(db::Table& table, std::string_view name);
// Writes a field by name; a name the table lacks is passed over.
void putField(db::Table& table, std::string_view name, const rt::Value& value);

}  // namespace kvor
