#include "ui/work_area_table.h"

#include "db/order_list.h"
#include "rt/fields.h"

namespace ui {

db::Table& WorkAreaTable::table() const {
  if (db::Table* t = areas_.tableIn(area_)) return *t;
  rt::AreaSelection in(areas_, area_);
  return areas_.current();  // raises NoTable: the area was closed under the browse
}

void WorkAreaTable::goTop() { table().goTop(); }
void WorkAreaTable::goBottom() { table().goBottom(); }

long WorkAreaTable::skip(long n) {
  // One record at a time, so that the count says how far the table really went: forwards it may step
  // onto the end (the phantom record after the last), backwards it stops on the first record.
  db::Table& t = table();
  long moved = 0;
  for (; moved < n && !t.eof(); ++moved) t.skip(1);
  for (; moved > n; --moved) {
    t.skip(-1);
    if (t.bof()) break;
  }
  return moved;
}

bool WorkAreaTable::seek(std::string_view key, bool soft) {
  return areas_.orders(area_).seek(rt::Value(key), soft);
}

std::string WorkAreaTable::key() const {
  if (table().eof()) return {};
  rt::AreaSelection in(areas_, area_);
  return areas_.orders(area_).at().key().evaluate();
}

long WorkAreaTable::recNo() const { return static_cast<long>(table().recNo()); }
bool WorkAreaTable::eof() const { return table().eof(); }
bool WorkAreaTable::bof() const { return table().bof(); }

}  // namespace ui
