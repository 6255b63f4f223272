#include "kvor/start/pending.h"

#include <algorithm>

#include "kvor/data/area_position.h"
#include "kvor/data/work_area_access.h"
#include "os/clock.h"
#include "rt/variables.h"

namespace kvor {

std::string ERRDOSDESC(int) { return ""; }

std::string ERRDESC(const rt::ErrorObject& e) {
  std::string text = e.description;
  if (!e.filename.empty()) text += " " + e.filename;
  if (!e.operation.empty()) text += " " + e.operation;
  return text;
}

std::string ERRDOS(const rt::ErrorObject& e) {
  return ";" + ERRDOSDESC(e.osCode) + " (DOS " + std::to_string(e.osCode) + ")";
}

void BELL() {
  rt::Value count = rt::Variables::get("PRNBELL");
  int beeps = count.isNumber() ? static_cast<int>(count.num()) : 1;
  for (int i = 0; i < beeps; ++i) {
    os::clock().tone(100, 2);
    os::clock().sleep(1 / 18.2);
  }
}

long long freeMemoryKb() { return 0; }

int MW_LINIA(int row) {
  static int current = 2;
  int previous = current;
  if (row >= 0) current = row;
  return previous;
}

rt::ArrayRef SS_AREA() { return SAREA(); }

void SR_AREA(const rt::Value& position) {
  if (!position.isArray() || position.array()->size() < 3) return;
  const rt::Array& p = *position.array();
  int area = static_cast<int>(p.get(1).numOr(0));
  if (area < 1 || area > db::WorkAreas::kAreaCount || !workAreas().used(area)) return;
  workAreas().select(area);
  long long record = static_cast<long long>(p.get(2).numOr(0));
  long long order = static_cast<long long>(p.get(3).numOr(0));
  if (record > 0) workAreas().tableIn(area)->goTo(static_cast<uint32_t>(record));
  if (order > 0 && static_cast<size_t>(order) <= workAreas().orders(area).count())
    workAreas().orders(area).setOrder(static_cast<size_t>(order));
}

rt::Value GETHELPITEM(const rt::Value&) { return {}; }
void DISPHELPLINE(const rt::Value&) {}
void DISPHELPTEXT(const rt::Value&) {}
void EDITHELP(const rt::Value&) {}

int KVORBROWSE(const rt::Value&, const rt::Value&, const rt::Value&, const rt::Value&, const rt::Value&,
               const rt::Value&, const rt::Value&) {
  return 0;
}

}  // namespace kvor
