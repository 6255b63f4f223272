// The report options' "Waluta" over the currency service: the currencies table's rows with the
// print currency highlighted, a choice, Esc, and the two złoty units when the table is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/rates.h"
#include "kvor/print/report_options.h"
#include "kvor/screen/dialog_fixture.h"
#include "kvor/screen/draw.h"
#include "rt/codepage852.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {
namespace {

class ReportCurrency : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    resetPrintCurrency();
    registerRateRoutines();
    rt::Variables::assign("T", rt::Value("D"));
    rt::Variables::assign("TTYP", rt::arrayOf({rt::Value("A")}));
    rt::Variables::assign("TOPTYP", rt::arrayOf({rt::Value("Cennik")}));
  }
  void TearDown() override {
    for (const char* name : {"KURS_KURS", "VALKURSKURS", "FRMKURS", "FRMNRTBL", "FRMDATETBL", "NAZWAWALUTY",
                             "WALDOKUMENTU", "WALDOMYSLNA", "WALWYDRUKU", "WALUTYLISTA"})
      rt::removeRoutine(name);
    resetPrintCurrency();
    workAreas().closeAllExcept({});
    ERASECHECKED();
    DialogTest::TearDown();
  }
  // The currencies table holding USD and EUR (listed in code order).
  static void currencies() {
    ASSERT_TRUE(KVOROPEN(15, {}, "AEP"));
    db::Table& t = workAreas().current();
    for (const char* code : {"USD", "EUR"}) {
      ASSERT_TRUE(t.appendBlank());
      t.put(t.fieldIndex("WALUTA"), rt::Value(code));
      t.put(t.fieldIndex("NAZWA"), rt::Value(std::string(code) == "USD" ? "Dolar" : "Euro"));
      t.commit();
    }
    workAreas().close(15);
  }
  // The currency field of the dialog's panel.
  static std::string currencyRow() {
    const std::string row = scr().rowText(20);
    return rt::TRIM(rt::cp852ToUtf8(row.size() > 46 ? row.substr(46, 31) : ""));
  }
};

TEST_F(ReportCurrency, WalutaChoosesThePrintCurrencyFromTheList) {
  const int enter = term::K_ENTER, esc = term::K_ESC;
  struct Case {
    const char* name;
    bool table;
    const char* current;    // the print currency before, nothing for the home currency
    std::vector<int> keys;  // in the currency list
    const char* row;
    const char* after;
  };
  const Case cases[] = {
      {"the second of the table", true, nullptr, {term::K_DOWN, enter}, "Waluta: USD", "USD"},
      {"the current one preselected", true, "USD", {enter}, "Waluta: USD", "USD"},
      {"the first preselected when the current one is not listed",
       true,
       "GBP",
       {enter},
       "Waluta: EUR",
       "EUR"},
      {"cancelled", true, "USD", {term::K_UP, esc}, "Waluta: USD", "USD"},
      {"without a currencies table the two zloty units",
       false,
       nullptr,
       {term::K_UP, enter},
       "Waluta: ZLS",
       "ZLS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    workAreas().closeAllExcept({});
    std::filesystem::remove(dir_ + "/WALUTY.DBF");
    std::filesystem::remove(dir_ + "/WALUTY.NTX");
    if (c.table) currencies();
    resetPrintCurrency();
    if (c.current) WALWYDRUKU(rt::Value(c.current));
    script().untilScreenShows("Rezygnacja").key(term::K_LEFT).key(term::K_LEFT).key(enter);
    if (!c.table) {
      // The opener says why the table is missing before the list falls back.
      script().untilScreenShows("Nie znaleziono zbioru.").key(enter);
    }
    script().untilScreenShows("Wybierz walutę wydruku:");
    script().untilScreenShows(c.table ? "USD Dolar" : "ZLN Nowy złoty");
    for (int k : c.keys) script().key(k);
    script().key(esc);
    OBWYDR("CE");
    EXPECT_EQ(script().pendingSteps(), 0u);
    EXPECT_EQ(currencyRow(), c.row);
    EXPECT_EQ(WALWYDRUKU(), c.after);
  }
}

}  // namespace
}  // namespace kvor
