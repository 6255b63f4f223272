// The print file is written by the objects themselves (the printer record's field 1 names it and
// field 17 says the output goes to a file); the raw-printer record of 80 columns makes the 120-column
// report too wide for the paper, so the objects ask whether to print it in strips.
#include "report_objects_demo.h"

#include <string>

#include "db/table.h"
#include "kvor/base/module_identity.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_objects.h"
#include "kvor/registers/text_viewer.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "rt/codepage852.h"
#include "rt/strings.h"
#include "rt/transform.h"

namespace demo {

namespace {

db::Table& prices() { return kvor::workAreas().current(); }

std::string field(int n) { return rt::TRIM(prices().get(n).text()); }

// The printer record of a raw printer 80 columns wide, its output going into `file`.
void printInto(const std::string& file, int pageLength) {
  kvor::PRNCONFSG(kvor::newPrinterRecord());
  kvor::WINCHNG2FILE();
  kvor::PRNCONFGET(1, rt::Value(file));
  kvor::PRNCONFGET(3, rt::Value(pageLength));
  kvor::PRNCONFGET(4, rt::Value(80));
  kvor::PRNCONFGET(22, rt::Value(1));
}

// Every price on a line of 120 columns: net and gross price, a description and a remark.
void stripReport() {
  printInto("PASY.PRN", 12);
  auto report = kvor::NPRINTNEW(rt::Value(rt::makeBlock([](rt::Args& a) {
    if (!a[1].isNumber()) return rt::Value();
    auto self = std::dynamic_pointer_cast<kvor::NPRINT>(a[0].object());
    const rt::Value price = prices().get(2);
    const std::string gross = rt::TRANSFORM(rt::Value(price.num() * 1.23, 2), "99999.99");
    self->ADDLINE(rt::Value(rt::PADR(field(0), 7) + rt::PADR(field(1), 21) +
                            rt::TRANSFORM(price, "99999.99") + "  " + gross + "  " +
                            rt::PADR("Opis: " + field(1) + " z dostawy krajowej", 40) +
                            rt::PADR("Uwagi: cena " + field(0), 21) + "|"));
    return rt::Value();
  })));
  report->NAME("Cennik szeroki");
  report->RHEADER(rt::Value(rt::utf8ToCp852("Cennik w pasach")));
  report->ADDPHEADER(
      rt::Value(rt::PADR("Kod    Nazwa                    netto     brutto  Opis", 119) + "|"));
  report->DBEXECUTE();
  kvor::VIEWFILE("PASY.PRN");
}

// Prices with the page sum, the sum brought forward and the sum carried forward on every page.
void sumReport() {
  printInto("SUMY.PRN", 13);
  auto report = kvor::SPRINTSUM();
  report->NAME("Cennik z sumami");
  report->ISPAGESUM(true);
  report->RHEADER(
      rt::arrayOf({rt::arrayOf({rt::Value(rt::utf8ToCp852("Sumy stron"))}), rt::arrayOf({rt::Value(10)})}));
  report->ADDPHEADER(rt::arrayOf({rt::arrayOf({rt::Value("Kod"), rt::Value("Nazwa"), rt::Value("Cena")}),
                                  rt::arrayOf({rt::Value(6), rt::Value(40), rt::Value(-10)})}));
  const auto column = [](int n) {
    return rt::Value(rt::makeBlock([n](rt::Args&) { return rt::Value(field(n)); }));
  };
  const rt::Value price(rt::makeBlock([](rt::Args&) { return prices().get(2); }));
  report->ADDLINE(rt::arrayOf(
      {rt::arrayOf({column(0), column(1), rt::arrayOf({price, rt::Value("9999999.99"), rt::Value(1)})}),
       rt::arrayOf({rt::Value(6), rt::Value(40), rt::Value(-10)})}));
  report->DBEXECUTE();
  kvor::VIEWFILE("SUMY.PRN");
}

}  // namespace

void runReportObjectsDemo() {
  kvor::GCFGNSSS(rt::Value("Cennik - demo"));
  for (;;) {
    kvor::scr().put(0, 0, rt::utf8ToCp852("Obiekty raportu - demo wydruku"));
    const int choice =
        kvor::MYALERT(rt::Value(rt::utf8ToCp852("Wydruk obiektem raportu")),
                      rt::arrayOf({rt::Value("Pasy"), rt::Value("Sumy stron"), rt::Value("Koniec")}));
    if (choice == 1)
      stripReport();
    else if (choice == 2)
      sumReport();
    else
      return;
  }
}

}  // namespace demo
