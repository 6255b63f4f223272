// The column views of the price list on the head-less terminal over a small price list: field
// selection and the letter search, edits that recompute and write, a pass through every field that
// writes nothing, a record held by another process, the change of order and the view switches; and
// a view opened from the price-list register of the demo installation.
#include "tary/column_views.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/screen/draw.h"
#include "os/files.h"
#include "rt/strings.h"
#include "start_fixture.h"
#include "support/child_holder.h"
#include "tary/calculation_fixture.h"
#include "tary/demo/demo_installation.h"
#include "tary/program.h"
#include "term/keys.h"

namespace tary {
namespace {

using term::K_ENTER;
using term::K_ESC;
using term::K_LEFT;
using term::K_RIGHT;

constexpr int kCtrlY = 25;  // empties a field

testing::Row named(testing::Row row, const char* name) {
  for (auto& [field, value] : row)
    if (std::string_view(field) == "NAZWA") value = rt::Value(name);
  return row;
}

class ColumnViews : public testing::CalculationTest {
 protected:
  void SetUp() override {
    CalculationTest::SetUp();
    registerColumnViewRoutines();
    // Names in another order than the indexes, for the order by name.
    openTables({named(product("A1", "USD", 100, 4, 1.5), "Zeta"),
                named(product("A10", "EUR", 10, 4.5), "Beta"), named(product("B1", "ZLN", 50, 1), "Alfa"),
                named(product("C1", "USD", 20, 4), "Omega")});
    kvor::workAreas().current().goTop();
  }
  // The price list's file as it is on the disk.
  static std::string fileBytes() {
    os::Result<std::string> bytes = os::readFile(kvor::workAreas().tableIn(170)->path(), 1u << 30);
    EXPECT_TRUE(bytes.ok());
    return bytes.value;
  }
  // Types a new value into the field being edited and leaves it by Enter.
  term::HeadlessBackend& retype(const char* text) { return script().key(kCtrlY).text(text).key(K_ENTER); }
  // A view starts with the question of the index group: Enter keeps FGRUPA.
  term::HeadlessBackend& groupAnswered() {
    return script().untilScreenShows("Podaj grupę indeksów").key(K_ENTER);
  }
};

TEST_F(ColumnViews, ArrowsSelectTheFieldsOfThePurchaseView) {
  struct Case {
    std::vector<int> keys;
    const char* prompt;
  };
  const Case cases[] = {
      {{K_RIGHT}, "Wprowadź cenę walutową"},
      {{K_ENTER}, "Wprowadź cenę walutową"},
      {{K_RIGHT, K_RIGHT}, "Wprowadź kod waluty"},
      {{K_LEFT}, "Wprowadź kod kosztów transportu"},
      {{K_LEFT, K_LEFT}, "Wprowadź kod podatku importowego"},
      // Past the last field none is selected; Right then starts again at the first.
      {{K_LEFT, K_RIGHT, K_RIGHT}, "Wprowadź cenę walutową"},
  };
  const std::string before = fileBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prompt);
    groupAnswered();
    for (int key : c.keys) script().key(key);
    // Esc drops the field, the second Esc ends the view.
    script().untilScreenShows(c.prompt).key(K_ESC).key(K_ESC);
    TARY_OBL("CE3");
  }
  // Choosing fields writes nothing.
  EXPECT_EQ(fileBytes(), before);
}

TEST_F(ColumnViews, ALetterSearchesTheIndexAndTheEditWritesTheFoundProduct) {
  groupAnswered().text("B").key(K_RIGHT).key(K_ENTER);
  retype("75").key(K_ESC).key(K_ESC);
  TARY_OBL("CE3");
  EXPECT_DOUBLE_EQ(stored("B1", "CENA_WAL").num(), 75);
  EXPECT_DOUBLE_EQ(stored("B1", "CENA_ZL").num(), 75);
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_WAL").num(), 100);
  // Once a field is selected a letter starts its edit and goes into it.
  groupAnswered().text("C").key(K_RIGHT).key(K_RIGHT).text("EUR").key(K_ENTER).key(K_ESC).key(K_ESC);
  TARY_OBL("CE3");
  EXPECT_EQ(stored("C1", "WALUTA").text(), "EUR");
  EXPECT_DOUBLE_EQ(stored("C1", "CENA_ZL").num(), 90);
}

TEST_F(ColumnViews, ACodeEditedInTheCodesViewRecomputesAndWritesTheCosts) {
  struct Case {
    const char* index;
    int lefts;  // from no field: 7 Left gives the first field
    const char* code;
    const char* field;
    double total, suggested;
  };
  const Case cases[] = {
      // 100 USD x 4 = 400; duty 40, import tax 22, transport 3, other 12: 477; net 596.25 x 1.08.
      {"A1", 2, "08", "K_VAT", 477, 643.95},
      // 20 USD x 4 = 80; duty 8, import tax 4.40, other 2.40: 94.80 with no commission, x 1.23.
      {"C1", 3, "00", "K_MAD", 94.8, 116.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    groupAnswered().text(c.index);
    for (int i = 0; i < c.lefts; ++i) script().key(K_LEFT);
    script().untilScreenShows("Esc kończy").text(c.code).key(K_ENTER).key(K_ESC).key(K_ESC);
    TARY_OBL("CE4");
    EXPECT_EQ(stored(c.index, c.field).text(), c.code);
    EXPECT_DOUBLE_EQ(stored(c.index, "CENAZA").num(), c.total);
    EXPECT_DOUBLE_EQ(stored(c.index, "CENA_SUG").num(), c.suggested);
  }
  EXPECT_DOUBLE_EQ(stored("A1", "CLO").num(), 40);
  EXPECT_DOUBLE_EQ(stored("B1", "CENAZA").num(), 0);
}

TEST_F(ColumnViews, AnArrowLeavesAFieldOnlyPastItsCheck) {
  // The commission code of A1 (three Left from no field).
  groupAnswered().key(K_LEFT).key(K_LEFT).key(K_LEFT).untilScreenShows("prowizji detalicznej");
  // Refused, the cursor stays in the field: what is typed next still goes into A1's code.
  script().text("99").key(term::K_DOWN).untilScreenShows("Prowizja musi być mniejsza niż 100%").key(K_ENTER);
  // Accepted, Down leaves the field and moves the list; Esc drops the field and ends the view.
  script().text("00").key(term::K_DOWN).key(K_ESC).key(K_ESC);
  TARY_OBL("CE4");
  EXPECT_EQ(stored("A1", "K_MAD").text(), "00");
  EXPECT_EQ(stored("A10", "K_MAD").text(), "20");
  // No commission: the total cost 477 with VAT.
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_SUG").num(), 586.71);
}

TEST_F(ColumnViews, ACommissionOfAHundredPercentLetThroughByTheFormIsNotWritten) {
  const std::string before = fileBytes();
  groupAnswered().key(K_LEFT).key(K_LEFT).key(K_LEFT).untilScreenShows("prowizji detalicznej");
  // The second Enter lets the field go without its check; the view refuses the write.
  script().text("99").key(K_ENTER).untilScreenShows("Prowizja musi być mniejsza niż 100%").key(K_ENTER);
  script().key(K_ENTER).untilScreenShows("Prowizja musi być mniejsza niż 100%").key(K_ENTER);
  script().key(K_ESC).key(K_ESC);
  TARY_OBL("CE4");
  EXPECT_EQ(fileBytes(), before);
  EXPECT_EQ(stored("A1", "K_MAD").text(), "20");
}

TEST_F(ColumnViews, AnUnknownCurrencyLetThroughByTheFormIsNotWritten) {
  const std::string before = fileBytes();
  // The currency of A1 (the second field).
  groupAnswered().key(K_RIGHT).key(K_RIGHT).untilScreenShows("kod waluty");
  script().text("GBP").key(K_ENTER).untilScreenShows("Brak waluty GBP").key(K_ENTER);
  script().key(K_ENTER).untilScreenShows("Brak waluty GBP").key(K_ENTER);
  script().key(K_ESC).key(K_ESC);
  TARY_OBL("CE3");
  EXPECT_EQ(fileBytes(), before);
  EXPECT_EQ(stored("A1", "WALUTA").text(), "USD");
}

TEST_F(ColumnViews, TheSalePriceEditedInTheSalesViewBringsTheOtherPriceOfThePair) {
  struct Case {
    const char* index;
    bool retail, gross;
    const char* typed;
    const char* edited;
    const char* follower;
    double follows;
  };
  const Case cases[] = {
      {"A1", true, true, "1230", "CENAD", "CENADB", 1000},
      {"B1", true, false, "1000", "CENADB", "CENAD", 1230},
      {"C1", false, true, "1230", "CENAH", "CENAHB", 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    rt::Variables::assign("MEMCZYD", rt::Value(c.retail));
    rt::Variables::assign("MEMCZYP", rt::Value(c.gross));
    groupAnswered().text(c.index).key(K_RIGHT).key(K_RIGHT);
    script().untilScreenShows(c.gross ? "z podatkiem" : "bez podatku").key(K_ENTER);
    retype(c.typed).key(K_ESC);
    TARY_OBL("CE5");
    EXPECT_DOUBLE_EQ(stored(c.index, c.edited).num(), std::stod(c.typed));
    EXPECT_DOUBLE_EQ(stored(c.index, c.follower).num(), c.follows);
  }
}

TEST_F(ColumnViews, PassingThroughEveryFieldWritesNothing) {
  struct Case {
    const char* code;
    int fields;
  };
  const Case cases[] = {{"CE3", 5}, {"CE4", 7}, {"CE5", 2}, {"CE6", 2}};
  // Costs typed on the sheet, not the ones the codes give: a recalculation would change them.
  db::Table& t = kvor::workAreas().current();
  t.goTop();
  ASSERT_TRUE(t.lockRecord(t.recNo()));
  t.put(t.fieldIndex("CLO"), rt::Value(99.0, 2));
  t.put(t.fieldIndex("CENAZA"), rt::Value(536.0, 2));
  t.unlock(t.recNo());
  t.commit();
  const std::string before = fileBytes();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Each Enter starts the edit of the selected field and the next leaves it for the next field.
    groupAnswered().key(K_RIGHT);
    for (int i = 0; i < c.fields; ++i) script().key(K_ENTER).key(K_ENTER);
    script().key(K_ESC);
    TARY_OBL(c.code);
    EXPECT_EQ(fileBytes(), before);
  }
}

TEST_F(ColumnViews, ARecordHeldByAnotherProcessIsNotWritten) {
  const std::string before = fileBytes();
  kvor_test::Holder other = holdRecord(1);
  ASSERT_TRUE(other.taken());
  groupAnswered().key(K_RIGHT).key(K_ENTER);
  retype("55").untilScreenShows("Rekord zajęty przez inne stanowisko").key(K_ENTER);
  script().key(K_ESC).key(K_ESC);
  TARY_OBL("CE3");
  other.release();
  EXPECT_EQ(fileBytes(), before);
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_WAL").num(), 100);
}

TEST_F(ColumnViews, AnEditKeepsWhatAnotherWorkstationWroteSinceTheRowWasDrawn) {
  // Another workstation renames A1 and gives it a new currency price and duty code while its VAT
  // code is being typed here (a key of the edit stands for the moment).
  const std::string path = kvor::workAreas().tableIn(170)->path();
  kvor::keys().hotKeys().set(term::K_ALT_A, rt::makeBlock([path](rt::Args&) {
                               std::unique_ptr<db::Table> other = db::Table::open(path);
                               EXPECT_TRUE(other && other->lockRecord(1));
                               other->goTo(1);
                               other->put(other->fieldIndex("NAZWA"), rt::Value("Zmieniona"));
                               other->put(other->fieldIndex("CENA_WAL"), rt::Value(200.0, 2));
                               other->put(other->fieldIndex("K_CLO"), rt::Value("  "));
                               other->unlock(1);
                               other->commit();
                               return rt::Value();
                             }));
  groupAnswered().key(K_LEFT).key(K_LEFT).untilScreenShows("podatku VAT");
  script().text("08").key(term::K_ALT_A).key(K_ENTER).key(K_ESC).key(K_ESC);
  TARY_OBL("CE4");
  kvor::keys().hotKeys().set(term::K_ALT_A, nullptr);
  EXPECT_EQ(rt::TRIM(stored("A1", "NAZWA").text()), "Zmieniona");
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_WAL").num(), 200);
  EXPECT_EQ(stored("A1", "K_CLO").text(), "  ");
  EXPECT_EQ(stored("A1", "K_VAT").text(), "08");
  // 200 USD x 4 = 800; no duty, import tax 40, transport 3, other 24: 867; net 1083.75 x 1.08.
  EXPECT_DOUBLE_EQ(stored("A1", "CLO").num(), 0);
  EXPECT_DOUBLE_EQ(stored("A1", "CENAZA").num(), 867);
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_SUG").num(), 1170.45);
}

TEST_F(ColumnViews, ShiftTabTwiceGoesByNameOverEveryProductAndBackByIndexWithNoGroup) {
  rt::Variables::assign("FGRUPA", rt::Value("A"));
  // By name: "ALF" finds Alfa, which is B1, outside the group A.
  groupAnswered().key(term::K_SH_TAB).text("ALF").key(K_RIGHT).key(K_ENTER);
  retype("11").key(K_ESC);
  // By index again, over every product: C1 is found.
  script().key(term::K_SH_TAB).text("C1").key(K_RIGHT).key(K_ENTER);
  retype("22").key(K_ESC).key(K_ESC);
  TARY_OBL("CE3");
  EXPECT_DOUBLE_EQ(stored("B1", "CENA_WAL").num(), 11);
  EXPECT_DOUBLE_EQ(stored("C1", "CENA_WAL").num(), 22);
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_WAL").num(), 100);
  EXPECT_EQ(rt::Variables::get("FGRUPA").text(), "");
}

TEST_F(ColumnViews, FunctionKeysSwitchTheViewsAndTheEditFollowsTheView) {
  struct Case {
    int key;
    const char* heading;
    const char* title;
  };
  const Case cases[] = {{term::K_F3, "Cena sprz.", "Ceny sprzedaży"},
                        {term::K_F4, "Zaokr.", "Definiowanie kodów dla indeksu"},
                        {term::K_F2, "Cena zak", "Ceny zakupu"},
                        {term::K_F3, "Cena sprz.", "Ceny sprzedaży"}};
  groupAnswered();
  for (const Case& c : cases) script().key(c.key).untilScreenShows(c.heading).untilScreenShows(c.title);
  // In the sales view the second field is the sale price; past it no field is selected.
  script().key(K_RIGHT).key(K_RIGHT).key(K_ENTER);
  retype("999").key(K_ESC);
  TARY_OBL("CE4");
  EXPECT_DOUBLE_EQ(stored("A1", "CENAD").num(), 999);
  EXPECT_EQ(stored("A1", "K_MAD").text(), "20");
}

// The price-list register of the demo opens the purchase view by F2; the edit is in the file.
class ColumnViewFromRegister : public testing::StartTest {};

TEST_F(ColumnViewFromRegister, F2OpensThePurchaseViewAndTheEditReachesTheFile) {
  startAsAdmin()
      .untilScreenShows("0 Zakończenie pracy modułu")
      .key('1')
      .untilScreenShows("Zakończ")
      .key(term::K_F2)
      .untilScreenShows("Podaj grupę indeksów")
      .key(K_ENTER)
      .untilScreenShows("Ceny zakupu")
      .key(K_RIGHT)
      .key(K_ENTER)
      .key(kCtrlY)
      .text("50")
      .key(K_ENTER)
      .key(K_ESC)
      .key(K_ESC)
      .untilScreenShows("Zakończ")
      .key('Z')
      .untilScreenShows("0 Zakończenie pracy modułu")
      .key(K_ESC)
      .untilScreenShows("Koniec pracy modułu TARVIK ?")
      .key('T');
  EXPECT_EQ(runProgram(rt::Value()), 0);
  auto prices = db::Table::open(std::string(kDemoPriceDir) + "CE.DBF");
  ASSERT_TRUE(prices);
  prices->goTo(1);
  EXPECT_EQ(rt::TRIM(prices->get(prices->fieldIndex("SWW")).text()), "A001");
  EXPECT_DOUBLE_EQ(prices->get(prices->fieldIndex("CENA_WAL")).num(), 50);
}

}  // namespace
}  // namespace tary
