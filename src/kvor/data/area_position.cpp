/*
 * Saves where a work area stands as {area, record, order} and puts it back later. SAREA takes the
 * three numbers from the selected area; RAREA restores them without selecting that area, while
 * SR_AREA selects it first. Both ignore a value that is not an array of at least three elements,
 * or an area that is out of range or has no table.
 */
#include "kvor/data/area_position.h"

#include "kvor/data/work_area_access.h"

namespace kvor {

rt::ArrayRef SAREA() {
  db::WorkAreas& areas = workAreas();
  int area = areas.selected();
  db::Table* table = areas.tableIn(area);
  if (!table) return rt::Array::of({area, 0, 0});
  return rt::Array::of(
      {area, static_cast<long long>(table->recNo()), static_cast<long long>(areas.orders(area).order())});
}

void RAREA(const rt::Value& position) {
  if (!position.isArray() || position.array()->size() < 3) return;
  const rt::Array& p = *position.array();
  int area = static_cast<int>(p.get(1).numOr(0));
  if (area < 1 || area > db::WorkAreas::kAreaCount) return;
  db::Table* table = workAreas().tableIn(area);
  if (!table) return;
  table->goTo(static_cast<uint32_t>(p.get(2).numOr(0)));
  long long order = static_cast<long long>(p.get(3).numOr(0));
  db::OrderList& orders = workAreas().orders(area);
  // The order is checked against the present count, as the list may have become shorter since the
  // position was saved.
  if (order >= 1 && static_cast<size_t>(order) <= orders.count()) orders.setOrder(static_cast<size_t>(order));
}

rt::ArrayRef SS_AREA() { return SAREA(); }

void SR_AREA(const rt::Value& position) {
  if (!position.isArray() || position.array()->size() < 3) return;
  const rt::Array& p = *position.array();
  int area = static_cast<int>(p.get(1).numOr(0));
  // The range is tested first, so used() sees only valid area numbers.
  if (area < 1 || area > db::WorkAreas::kAreaCount || !workAreas().used(area)) return;
  workAreas().select(area);
  long long record = static_cast<long long>(p.get(2).numOr(0));
  long long order = static_cast<long long>(p.get(3).numOr(0));
  if (record > 0) workAreas().tableIn(area)->goTo(static_cast<uint32_t>(record));
  if (order > 0 && static_cast<size_t>(order) <= workAreas().orders(area).count())
    workAreas().orders(area).setOrder(static_cast<size_t>(order));
}

}  // namespace kvor
