// The currency service over small currencies and rates tables made in a temporary root: rate look-ups
// by date and kind, the złoty units under each base currency, conversions, the missing-rate dialog and
// a register's hold on the tables' work areas.
#include "kvor/finance/rates.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/dialog_fixture.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/variables.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using Row = std::vector<std::pair<const char*, rt::Value>>;

rt::Value day(const char* yyyymmdd) { return rt::Value(rt::STOD(yyyymmdd)); }

class Rates : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The rate form shows dates in this format, and the scripts wait for texts such as 2009.02.10.
    // The print currency outlives a single test, so it is reset here as well.
    rt::sets().century = true;
    rt::sets().dateFormat = "yyyy.mm.dd";
    resetPrintCurrency();
    fill(15, {{{"WALUTA", rt::Value("USD")},
               {"NAZWA", rt::Value("Dolar")},
               {"SKROT", rt::Value("dolar")},
               {"P_EURO", rt::Value(0.9, 8)}},
              {{"WALUTA", rt::Value("EUR")}, {"NAZWA", rt::Value("Euro")}, {"SKROT", rt::Value("euro")}}});
    // The dates are spaced to leave gaps for the look-ups: USD has the 10th and 20th of January,
    // JPY nothing before February. HUF and JPY are quoted for 100 units, and NUL has rates of 0 to
    // try a division by zero.
    fill(16, {rate("USD", "20090110", 4.0, 4.1, 4.05, 1), rate("USD", "20090120", 3.5, 3.7, 3.6, 1),
              rate("HUF", "20090110", 1.2, 1.3, 12.3456, 100), rate("JPY", "20090210", 3.0, 3.2, 3.1, 100),
              rate("JPY", "20090301", 3.3, 3.5, 3.4, 100), rate("NUL", "20090110", 0, 0, 0, 1)});
  }
  void TearDown() override {
    workAreas().closeAllExcept({});
    ERASECHECKED();
    DialogTest::TearDown();
  }
  // The arguments follow the table's order of purchase, sale, average. A look-up picks purchase
  // for false, sale for true and average when no type is given.
  static Row rate(const char* code, const char* date, double purchase, double sale, double average,
                  int unit) {
    return {{"WALUTA", rt::Value(code)},
            {"DATA", day(date)},
            {"KURS_ZAKUP", rt::Value(purchase, 4)},
            {"KURS_SPRZE", rt::Value(sale, 4)},
            {"KURS_SRED", rt::Value(average, 4)},
            {"JEDNOSTKA", rt::Value(unit)}};
  }
  // Opens the table by its catalogue number, appends the rows and closes the area again, so a test
  // starts with neither table open and can tell whether a look-up left one behind.
  static void fill(int number, const std::vector<Row>& rows) {
    ASSERT_TRUE(KVOROPEN(number, {}, "AEP"));
    db::Table& t = workAreas().current();
    for (const Row& row : rows) {
      ASSERT_TRUE(t.appendBlank());
      for (const auto& [name, value] : row) t.put(t.fieldIndex(name), value);
      t.commit();
    }
    workAreas().close(number);
  }
  // Sets the currency in which the rates are expressed; the look-ups read it from the variable
  // MEMWAL.
  static void base(const char* code) { rt::Variables::assign("MEMWAL", rt::Value(code)); }
};

TEST_F(Rates, LookUpsByDateKindUnitAndBase) {
  struct Case {
    const char* name;
    const char* base;
    const char* code;
    rt::Value date;
    std::optional<bool> type;
    double rate;
  };
  // The latest rate on or before the day is taken, so 15 January gives the 4.05 of the 10th. It is
  // then divided by its unit: HUF 12.3456 / 100 = 0.123456. Under ZLS it is multiplied by 10000,
  // as 3.6 becomes 36000. An empty or blank code counts as ZLS, and the złoty units need no date.
  const Case cases[] = {
      {"exact date", "ZLN", "USD", day("20090120"), std::nullopt, 3.6},
      {"earlier date", "ZLN", "USD", day("20090115"), std::nullopt, 4.05},
      {"sale rate", "ZLN", "USD", day("20090115"), true, 4.1},
      {"purchase rate", "ZLN", "USD", day("20090115"), false, 4.0},
      {"hundred units", "ZLN", "HUF", day("20090115"), std::nullopt, 0.123456},
      {"foreign under old złoty", "ZLS", "USD", day("20090120"), std::nullopt, 36000},
      {"ZLN under new złoty", "ZLN", "ZLN", {}, std::nullopt, 1},
      {"ZLS under new złoty", "ZLN", "ZLS", {}, std::nullopt, 0.0001},
      {"empty under new złoty", "ZLN", "", {}, std::nullopt, 0.0001},
      {"ZLN under old złoty", "ZLS", "ZLN", {}, std::nullopt, 10000},
      {"ZLS under old złoty", "ZLS", "ZLS", {}, true, 1},
      {"empty under old złoty", "ZLS", "   ", {}, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base(c.base);
    // Starts at -1, a value no row expects, so a call that returns true without setting the rate
    // is caught.
    double rate = -1;
    EXPECT_TRUE(KURSPOBIERZ(rate, c.code, c.date, c.type));
    EXPECT_NEAR(rate, c.rate, 1e-9);
  }
  // The złoty units never open the rates table.
  EXPECT_FALSE(workAreas().used(16));
}

TEST_F(Rates, MissingRateAbandonedIsAFailureWithoutARate) {
  base("ZLN");
  script()
      .untilScreenShows("brak kursu waluty: USD")
      .key(term::K_ESC)
      .untilScreenShows("Zaniechaj")
      .key(term::K_RIGHT)
      .key(term::K_ENTER);
  double rate = -1;
  // USD begins on 10 January, so the 5th has no earlier rate and the form appears. Esc leaves it,
  // and the right arrow with Enter picks the abandoning answer. The rate must then be 0, not the
  // -1 it held.
  EXPECT_FALSE(KURSPOBIERZ(rate, "USD", day("20090105")));
  EXPECT_EQ(rate, 0);

  script()
      .untilScreenShows("brak kursu waluty: USD")
      .key(term::K_ESC)
      .untilScreenShows("Zaniechaj")
      .key(term::K_RIGHT)
      .key(term::K_ENTER);
  double result = -1;
  // The conversion needs the same missing rate, so it asks in the same way and passes the failure
  // on with a result of 0.
  EXPECT_FALSE(WALPOLICZ("USD", 100, "ZLN", result, day("20090105")));
  EXPECT_EQ(result, 0);
}

TEST_F(Rates, MissingRateIsStoredOnlyForADayOnOrBeforeTheOneAsked) {
  base("ZLN");
  // The currency's only rates are later: the oldest of them pre-fills the form.  A date after the one
  // asked for is refused; the day asked for is taken.
  script()
      .untilScreenShows("podpowiedz kursów z dnia: 2009.02.10")
      .text("20090120")
      .key(term::K_ENTER)
      .untilScreenShows("Wprowadzono błędne/niepełne dane!")
      .key(term::K_ENTER)
      .text("20090114")
      .key(term::K_ENTER)
      .key(term::K_ENTER)
      .key(term::K_ENTER)
      .key(term::K_ENTER)
      .key(term::K_ENTER);
  double rate = 0;
  EXPECT_TRUE(KURSPOBIERZ(rate, "JPY", day("20090115")));
  // The remaining Enters accept the offered values. They come from 10 February: 3.1 / 100 = 0.031.
  // Had the March rate been offered, this would be 0.034.
  EXPECT_NEAR(rate, 0.031, 1e-9);
  EXPECT_EQ(FRMDATETBL("JPY", day("20090115")).dateOr(), rt::STOD("20090114"));
  // Stored: the next look-up asks nothing.
  EXPECT_NEAR(FRMKURS("JPY", day("20090116")), 0.031, 1e-9);
}

TEST_F(Rates, ConversionsAndTargetRateZero) {
  struct Case {
    const char* name;
    rt::Value amount, rate1, rate2, unit1, unit2;
    double result;
  };
  // The result is amount * rate1 / unit1, divided by rate2 / unit2 and rounded to two decimals at
  // the end: 10 * 12.3456 / 100 gives 1.23. The third row shows that nothing is rounded on the
  // way: 0.125 / 0.1 is 1.25, while a product first rounded to 0.13 would give 1.30. A missing
  // unit or a rate that is not a number counts as 1, and a zero rate or unit gives 0.
  const Case cases[] = {
      {"double", rt::Value(100), rt::Value(4), rt::Value(2), {}, {}, 200.00},
      {"third rounded", rt::Value(10), rt::Value(1), rt::Value(3), {}, {}, 3.33},
      {"half away from zero", rt::Value(1), rt::Value(0.125, 3), rt::Value(0.1, 1), {}, {}, 1.25},
      {"rate not a number", rt::Value(10), rt::Value("x"), rt::Value(2), {}, {}, 5.00},
      {"units", rt::Value(10), rt::Value(12.3456, 4), rt::Value(1), rt::Value(100), {}, 1.23},
      {"target rate zero", rt::Value(10), rt::Value(4), rt::Value(0), {}, {}, 0},
      {"unit zero", rt::Value(10), rt::Value(4), rt::Value(1), rt::Value(0), {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(KURS_KURS(c.amount, c.rate1, c.rate2, c.unit1, c.unit2), c.result);
  }
  // A stored rate of 0 makes a conversion into that currency give 0, not a division failure.
  base("ZLN");
  double result = -1;
  // Unlike a missing rate, a stored rate of 0 is a success, so the call returns true and opens no
  // form.
  EXPECT_TRUE(WALPOLICZ("USD", 100, "NUL", result, day("20090115")));
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(WALPOLICZ("USD", 100, "ZLN", result, day("20090115")));
  EXPECT_DOUBLE_EQ(result, 405.00);
  // The base currency does not change a conversion between two currencies.
  base("ZLS");
  // Under ZLS both rates grow by 10000, USD to 40500 and ZLN to 10000, and their quotient remains
  // 4.05.
  EXPECT_TRUE(WALPOLICZ("USD", 100, "ZLN", result, day("20090115")));
  EXPECT_DOUBLE_EQ(result, 405.00);
}

TEST_F(Rates, DocumentAndPrintCurrencies) {
  // The new złoty begins on 1 January 1995, so the two dates lie on either side of the change.
  EXPECT_EQ(WALDOKUMENTU(day("19941231")), "ZLS");
  EXPECT_EQ(WALDOKUMENTU(day("19950101")), "ZLN");
  EXPECT_EQ(WALDOMYSLNA(), "ZLN");
  EXPECT_EQ(WALWYDRUKU(), "ZLN");
  // A call with a currency sets it and returns the one before, so this line still gives ZLN and
  // the next gives USD.
  EXPECT_EQ(WALWYDRUKU(rt::Value("USD")), "ZLN");
  EXPECT_EQ(WALWYDRUKU(), "USD");
  base("ZLN");
  bool found = false;
  EXPECT_DOUBLE_EQ(WARTDOKUMENTU(72, 3.6, day("20090120"), found), 72);
  EXPECT_TRUE(found);
}

TEST_F(Rates, NamesAndPickList) {
  // A known code gives its SKROT padded to the field's ten characters. An unknown code comes back
  // as it was given, and "US" must not match USD by its beginning.
  EXPECT_EQ(NAZWAWALUTY("USD"), "dolar     ");
  EXPECT_EQ(NAZWAWALUTY("US"), "US");
  EXPECT_EQ(NAZWAWALUTY("GBP"), "GBP");
  EXPECT_DOUBLE_EQ(GETEUROP("USD"), 0.9);
  // The result holds the texts to show, the codes in the same order, and the number of the item to
  // preselect. A code asked for but not in the table is appended after the sorted ones and marked
  // with a question mark, which makes three here.
  rt::Value list = WALUTYLISTA(rt::Value("GBP"));
  const rt::Array& codes = *list.array()->get(2).array();
  ASSERT_EQ(codes.size(), 3u);
  EXPECT_EQ(codes.get(1).text(), "EUR");
  EXPECT_EQ(codes.get(3).text(), "GBP");
  EXPECT_EQ(list.array()->get(1).array()->get(3).text(), "GBP ?");
  // The home currency is not in the table: the first item.
  EXPECT_EQ(list.array()->get(3).num(), 1);
  // The built-in list has the old złoty first and the new one second, so the home currency ZLN is
  // item 2.
  rt::Value builtIn = WALUTYLISTA({}, true);
  EXPECT_EQ(builtIn.array()->get(1).array()->get(1).text(), "ZLS Stary złoty"_cp852);
  EXPECT_EQ(builtIn.array()->get(3).num(), 2);
}

TEST_F(Rates, LookUpsLeaveARegistersTablesWhereTheyWere) {
  db::WorkAreas& areas = workAreas();
  ASSERT_TRUE(KVOROPEN(15, "WA", "OHP"));
  areas.current().goBottom();
  const uint32_t currencyRecord = areas.current().recNo();
  ASSERT_TRUE(KVOROPEN(16, {}, "OHP"));
  areas.orders(16).setOrder(2);
  // Record 3 is the HUF rate. The USD look-ups below land on other records, so a position that was
  // not restored would show.
  areas.current().goTo(3);
  areas.select(40);

  EXPECT_EQ(NAZWAWALUTY("EUR"), "euro      ");
  base("ZLN");
  double rate = 0;
  EXPECT_TRUE(KURSPOBIERZ(rate, "USD", day("20090115")));
  EXPECT_EQ(FRMNRTBL("USD", day("20090115")).textOr(), "     ");

  EXPECT_EQ(areas.selected(), 40);
  EXPECT_EQ(areas.alias(15), "WA");
  EXPECT_EQ(areas.tableIn(15)->recNo(), currencyRecord);
  // Fatal, because the two checks after it read the area's order and table and would have nothing
  // to work on if a look-up had closed it.
  ASSERT_TRUE(areas.used(16));
  EXPECT_EQ(areas.orders(16).order(), 2u);
  EXPECT_EQ(areas.tableIn(16)->recNo(), 3u);
}

TEST_F(Rates, RateDialogForAField) {
  rt::Value held(5.0, 4);
  // The field's block returns the value when called without an argument and stores it when given
  // one. It refers to held, which must therefore outlive the field.
  auto field = GETNEW(0, 0, rt::makeBlock([&held](rt::Args& a) {
                        if (a.count() > 0) held = a[0];
                        return held;
                      }),
                      "KURS", "9999.9999");
  rt::Value value;
  script()
      .untilScreenShows("Po przeliczeniu:")
      .text("100")
      .key(term::K_ENTER)
      .text("12.3456")
      .key(term::K_ENTER);
  EXPECT_TRUE(READKURS(*field, value));
  // The unit 100 is typed first and the rate second: 12.3456 / 100 = 0.123456. It is kept with six
  // decimals although the field's picture shows four.
  EXPECT_DOUBLE_EQ(held.num(), 0.123456);
  EXPECT_DOUBLE_EQ(value.num(), 0.123456);

  // With a currency its rate on the day is offered; Esc changes nothing.
  base("ZLN");
  script().untilScreenShows("4.0500").key(term::K_ESC);
  EXPECT_FALSE(READKURS(*field, value, "USD", day("20090115")));
  // Still the value of the first dialog: neither the offered 4.05 nor anything else was written on
  // Esc.
  EXPECT_DOUBLE_EQ(held.num(), 0.123456);
}

TEST_F(Rates, UnitCheck) {
  // Units are powers of ten from 1 to 10000; 50 lies in that range but is refused with a message.
  for (int unit : {1, 10, 100, 1000, 10000}) EXPECT_TRUE(SPRAWDZJ(rt::Value(unit)));
  script().untilScreenShows("Wprowadzono złą jednostkę!").key(term::K_ENTER);
  EXPECT_FALSE(SPRAWDZJ(rt::Value(50)));
}

}  // namespace
}  // namespace kvor
