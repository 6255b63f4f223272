/*
 * Makes four settlement functions callable by name, wrapping each result in a value; the
 * registration has to run before a stored definition calls one of them.
 */
#include "kvor/finance/settlement_routines.h"

#include "kvor/finance/cash_reports.h"
#include "kvor/finance/document_ids.h"
#include "kvor/finance/document_kinds.h"
#include "rt/routines.h"

namespace kvor {

void registerSettlementRoutines() {
  rt::defineRoutine(
      "KONWERTID",
      [](rt::Args& a) {
        // A call without arguments is treated as one with an empty text, so a[0] is read only when
        // it exists.
        const std::string_view id = a.count() > 0 ? a[0].textOr() : std::string_view();
        return rt::Value(static_cast<double>(KONWERTID(id)), 0);
      },
      rt::kRoutinePure);
  rt::defineRoutine("SETRKKURS", [](rt::Args&) { return rt::Value(SETRKKURS(), 8); });
  rt::defineRoutine(
      "GETDRDWNLIST", [](rt::Args&) { return rt::Value(GETDRDWNLIST()); }, rt::kRoutinePure);
  rt::defineRoutine(
      "GETDRDMALIST", [](rt::Args&) { return rt::Value(GETDRDMALIST()); }, rt::kRoutinePure);
}

}  // namespace kvor
