#include "tary/column_views.h"

#include "db/table.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/title_lines.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "tary/calculation.h"

using namespace rt::cp852_literals;

namespace tary {

void TARY_OBL(const std::string&) {}

void USTAW_GR() {}

void UST_E_F() {}

void PODTYTUL(const std::string& text) {
  kvor::RAMA0(rt::Value(std::string("Obsługa cennika  "_cp852) + rt::PADC(text, 33)));
}

bool ZAPISREK() {
  if (!kvor::LOCKREC(false)) return false;
  const bool written = writeCalculation();
  db::Table& t = kvor::workAreas().current();
  t.unlock(t.recNo());
  return written;
}

void registerColumnViewRoutines() {}

}  // namespace tary
