#include "kvor/print/print_loop.h"

#include "db/table.h"
#include "db/work_areas.h"
#include "kvor/data/work_area_access.h"

namespace kvor {

void WYDRUK(const rt::Value&, const rt::Value&, const rt::Value&) {}

void TMPREPORT(const std::function<rt::Value()>&, const rt::Value&, const std::string&) {}

void TMPADDLINE(const std::string& text) {
  db::WorkAreas& areas = workAreas();
  const int area = areas.aliasArea("TMP");
  if (area <= 0) return;
  db::Table* t = areas.tableIn(area);
  if (!t->appendBlank()) return;
  t->put(t->fieldIndex("TXT"), rt::Value(text));
}

void registerPrintLoopRoutines() {}

}  // namespace kvor
