// The report-options dialog before the demo's report: the caller's variables describe the price
// table (one report type, one order, three fields for conditions) and the standards are kept as
// CE*.DEW beside the table.
#include "kvor/print/report_options.h"
#include "rt/codepage852.h"
#include "rt/value.h"
#include "rt/variables.h"

namespace kvor_demo {

namespace {

rt::Value texts(std::initializer_list<const char*> items) {
  rt::ArrayRef a = rt::Array::make();
  for (const char* s : items) a->add(rt::Value(rt::utf8ToCp852(s)));
  return rt::Value(a);
}

}  // namespace

void reportOptions() {
  kvor::registerReportOptionRoutines();
  rt::Variables::assign("T", rt::Value("D"));
  rt::Variables::assign("ZBS", rt::Value("T"));
  rt::Variables::assign("TTYP", texts({"T"}));
  rt::Variables::assign("TOPTYP", texts({"Cennik towarów"}));
  rt::Variables::assign("TINF", texts({"Kody, nazwy i ceny towarów wybranych filtrem"}));
  rt::Variables::assign("TSORT", texts({"Kod towaru"}));
  rt::Variables::assign("TNAZ", texts({"SWW", "NAZWA", "CENA"}));
  rt::Variables::assign("TNAE", texts({"Kod", "Nazwa", "Cena"}));
  rt::Variables::assign("TPIK", texts({"@!", "", "99999.99"}));
  for (const char* name : {"KONIEC", "NZ", "PAM_SORT", "PAM_FILTR", "PAM_WERS"})
    rt::Variables::assign(name, rt::Value());
  kvor::OBWYDR("CE");
}

}  // namespace kvor_demo
