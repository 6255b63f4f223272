/*
 * Finds registry rows by number, through an index when the table has the wanted order and by
 * walking the table otherwise, while an OpenTables object held around the calls keeps the needed
 * tables open.
 */
#include "kvor/start/set_registry.h"

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "rt/strings.h"

namespace kvor::registry {

// A name the table lacks gives an empty value, which number() turns into 0.
rt::Value field(db::Table& t, std::string_view name) {
  int i = t.fieldIndex(name);
  return i < 0 ? rt::Value() : t.get(i);
}

std::string trimmed(db::Table& t, std::string_view name) { return rt::ALLTRIM(field(t, name).textOr()); }

int number(db::Table& t, std::string_view name) { return static_cast<int>(field(t, name).numOr(0)); }

db::Table* table(int area) { return workAreas().tableIn(area); }

void setOrder(int area, size_t order) {
  if (!table(area)) return;
  db::OrderList& orders = workAreas().orders(area);
  if (order <= orders.count()) orders.setOrder(order);
}

bool findNumber(int area, size_t order, int wanted, std::string_view numberField) {
  db::Table* t = table(area);
  if (!t) return false;
  db::OrderList& orders = workAreas().orders(area);
  if (order == 0 || order > orders.count()) {
    // Without its index the table is walked; the registry is small.
    for (t->goTop(); !t->eof(); t->skip(1))
      if (number(*t, numberField) == wanted) return true;
    return false;
  }
  // The order stays controlling after the call, whether or not the number was found.
  orders.setOrder(order);
  // The row's own number is compared after the seek, so the key match alone does not count as
  // found.
  return orders.seek(rt::Value(SSS(rt::Value(wanted)))) && !t->eof() && number(*t, numberField) == wanted;
}

OpenTables::OpenTables(const std::vector<int>& numbers) : selected_(workAreas().selected()) {
  for (int n : numbers) {
    if (workAreas().used(n)) continue;
    if (!KVOROPEN(n)) {
      // Tables opened before the failing one are already listed, so the destructor still closes
      // them.
      ok_ = false;
      break;
    }
    opened_.push_back(n);
  }
  if (selected_ > 0) workAreas().select(selected_);
}

OpenTables::~OpenTables() {
  for (int n : opened_) KVORCLOSE(rt::Value(n));
  if (selected_ > 0) workAreas().select(selected_);
}

}  // namespace kvor::registry
