/*
 * Borrows a work area for as long as a ServiceTable lives, and reads or writes fields by name. The
 * constructor notes the selected area first, then remembers the record and order of a table
 * already open or opens the table itself; the destructor undoes whichever was done. Check ok()
 * before using table(), which dereferences the area's table.
 */
#include "kvor/finance/service_table.h"

#include "db/work_areas.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"

namespace kvor {

ServiceTable::ServiceTable(int number, bool keepOpened, size_t order, std::string_view mode)
    : number_(number), keepOpened_(keepOpened) {
  db::WorkAreas& areas = workAreas();
  callerArea_ = areas.selected();
  if (areas.used(number_)) {
    held_ = true;
    areas.select(number_);
    record_ = areas.current().recNo();
    order_ = areas.orders(number_).order();
    ok_ = true;
  } else {
    ok_ = KVOROPEN(number_, {}, mode);
    opened_ = ok_;
    if (ok_) areas.select(number_);
  }
  // An order number beyond the table's last order is passed over, and the order in force stays.
  if (ok_ && order <= areas.orders(number_).count()) areas.orders(number_).setOrder(order);
}

ServiceTable::~ServiceTable() {
  db::WorkAreas& areas = workAreas();
  // The area is checked again because the table may have been closed during the work.
  if (held_ && areas.used(number_)) {
    areas.orders(number_).setOrder(order_);
    areas.tableIn(number_)->goTo(record_);
  } else if (opened_ && !keepOpened_) {
    areas.close(number_);
  }
  areas.select(callerArea_);
}

db::Table& ServiceTable::table() { return *workAreas().tableIn(number_); }

db::OrderList& ServiceTable::orders() { return workAreas().orders(number_); }

rt::Value ServiceTable::field(std::string_view name) { return fieldOf(table(), name); }

void ServiceTable::select() { workAreas().select(number_); }

rt::Value fieldOf(db::Table& table, std::string_view name) {
  int i = table.fieldIndex(name);
  return i < 0 ? rt::Value() : table.get(i);
}

void putField(db::Table& table, std::string_view name, const rt::Value& value) {
  if (int i = table.fieldIndex(name); i >= 0) table.put(i, value);
}

}  // namespace kvor
