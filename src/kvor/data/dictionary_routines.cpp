/*
 * Supplies the small calculations that initial-value expressions call by name, and registers them
 * with the routine table. The date helpers work on text: they cut out two-digit parts, join them
 * as year.month.day and let CTOD read the result, so they depend on a date format in that order.
 * F_STPROC differs in that it reads and changes the current record.
 */
#include "kvor/data/dictionary_routines.h"

#include <cmath>

#include "kvor/data/work_area_access.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/routines.h"
#include "rt/strings.h"

namespace kvor {

std::string LAST_DAY(std::string_view year, std::string_view month) {
  switch (static_cast<int>(rt::VAL(month).num())) {
    case 4:
    case 6:
    case 9:
    case 11:
      return "30";
    case 2:
      // Two-digit years work too: "24" and "00" give "29", "23" gives "28".
      return static_cast<long long>(rt::VAL(year).num()) % 4 == 0 ? "29" : "28";
    default:
      return "31";
  }
}

// "202402" gives month "02" and year "24", LAST_DAY answers "29", and CTOD reads "24.02.29".
rt::Date WEZ_DATA(std::string_view yearMonth) {
  std::string text(yearMonth);
  std::string month = rt::RIGHT(text, 2);
  // The comparison is between texts: "13" becomes "12", while "00" passes unchanged.
  if (month > "12") month = "12";
  std::string year = rt::SUBSTR(text, 3, 2);
  return rt::CTOD(year + "." + month + "." + LAST_DAY(year, month));
}

rt::Date WST_DATA(std::string_view text) {
  std::string year = rt::SUBSTR(text, 1, 2);
  rt::Date d = rt::CTOD(year + "." + rt::SUBSTR(text, 3, 2) + "." + rt::SUBSTR(text, 5, 2));
  if (d.empty() || year.empty() || (year[0] != '9' && year[0] != '0')) return {};
  return d;
}

// A rate of -5.00 is returned as 5.00 and leaves 0.00 in STAWKA, so a second call on that record
// returns 0. A missing table or field also gives 0.
rt::Value F_STPROC() {
  db::Table* t = workAreas().tableIn(0);
  int field = t ? t->fieldIndex("STAWKA") : -1;
  if (field < 0) return rt::Value(0);
  rt::Value rate = t->get(field);
  if (!rate.isNumber() || rate.num() >= 0) return rt::Value(0);
  t->put(field, rt::Value(0.0, rate.decimals()));
  return rt::Value(std::fabs(rate.num()), rate.decimals());
}

void registerDictionaryRoutines() {
  rt::defineRoutine(
      "LAST_DAY", [](rt::Args& a) { return rt::Value(LAST_DAY(a[0].textOr(), a[1].textOr())); },
      rt::kRoutinePure);
  rt::defineRoutine(
      "WEZ_DATA", [](rt::Args& a) { return rt::Value(WEZ_DATA(a[0].textOr())); }, rt::kRoutinePure);
  rt::defineRoutine(
      "WST_DATA", [](rt::Args& a) { return rt::Value(WST_DATA(a[0].textOr())); }, rt::kRoutinePure);
  // Not marked pure, because evaluating it changes the record.
  rt::defineRoutine("F_STPROC", [](rt::Args&) { return F_STPROC(); });
}

}  // namespace kvor
