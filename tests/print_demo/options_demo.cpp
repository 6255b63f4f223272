// The report-options dialog before the demo's report: the caller's variables describe the price
// table (one report type, one order, three fields for conditions) and the standards are kept as
// CE*.DEW beside the table.  KVOR_PRINT_OPTIONS=E asks for the screen report instead of a printed
// one.  The currency service is there as in the program, over a currencies table of two rows laid
// out beside the price table; the printed report ends with the print currency, and the program's
// summing hook adds up the prices of the records the filter keeps, which the screen report shows
// in its heading when summing was asked for.
#include <cstdlib>
#include <string>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/rates.h"
#include "kvor/print/report_filter.h"
#include "kvor/print/report_options.h"
#include "kvor/print/report_run.h"
#include "kvor/screen/draw.h"
#include "os/files.h"
#include "rt/codepage852.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/value.h"
#include "rt/variables.h"

namespace kvor_demo {

namespace {

rt::Value texts(std::initializer_list<const char*> items) {
  rt::ArrayRef a = rt::Array::make();
  for (const char* s : items) a->add(rt::Value(rt::utf8ToCp852(s)));
  return rt::Value(a);
}

void layOutCurrencies() {
  if (os::exists("\\WALUTY.DBF")) return;
  const int prices = kvor::workAreas().selected();
  if (!kvor::KVOROPEN(15, {}, "AEP")) return;
  db::Table& t = kvor::workAreas().current();
  for (const auto& [code, name] : {std::pair{"USD", "Dolar"}, std::pair{"EUR", "Euro"}}) {
    if (!t.appendBlank()) break;
    t.put(t.fieldIndex("WALUTA"), rt::Value(code));
    t.put(t.fieldIndex("NAZWA"), rt::Value(name));
  }
  t.commit();
  kvor::workAreas().close(15);
  kvor::workAreas().select(prices);
}

double priceSum = 0;

void defineHooks() {
  rt::defineRoutine("PROGSUMA", [](rt::Args&) {
    db::Table& t = kvor::workAreas().current();
    priceSum = 0;
    for (; !t.eof(); t.skip(1)) priceSum += t.get(2).numOr();
    return rt::Value();
  });
  rt::defineRoutine("KONWYDR", [](rt::Args&) {
    kvor::writeReportLine("Waluta wydruku: " + kvor::WALWYDRUKU());
    return rt::Value();
  });
  rt::defineRoutine("ENAGT", [](rt::Args&) {
    kvor::scr().put(4, 2, "Kod    Nazwa                    Cena");
    if (kvor::WYDLIBSUM())
      kvor::scr().put(4, 40, "Suma cen: " + rt::TRANSFORM(rt::Value(priceSum, 2), "99999.99"));
    return rt::Value();
  });
}

}  // namespace

void reportOptions() {
  kvor::registerReportOptionRoutines();
  kvor::registerRateRoutines();
  layOutCurrencies();
  defineHooks();
  const char* destination = std::getenv("KVOR_PRINT_OPTIONS");
  rt::Variables::assign("T", rt::Value(destination && std::string(destination) == "E" ? "E" : "D"));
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
