// The price formulas on the buffers: the worked example to the cent, costs by each code kind, currency
// items under each base currency, price endings and ties, and the commissions of 0 and 100 %.
#include "tary/price_formulas.h"

#include <gtest/gtest.h>

#include "rt/numbers.h"
#include "rt/variables.h"
#include "tary/calculation.h"
#include "tary/calculation_fixture.h"

namespace tary {
namespace {

using testing::CalculationTest;

void set(const char* name, double value, int dec = 2) { rt::Variables::assign(name, rt::Value(value, dec)); }
void setText(const char* name, const char* value) { rt::Variables::assign(name, rt::Value(value)); }

// The formulas take their input from named variables and leave their results in others, so a test
// assigns the R_ and P_ values, calls one routine and reads back with number(). Whatever a test
// does not assign keeps its earlier value.
class Formulas : public CalculationTest {
 protected:
  // The worked example: 100.00 at rate 4, duty 10 %, import tax 5 %, transport 2.00 on weight 1.5,
  // other 3 %, retail commission 20 %, VAT 23 %.
  void workedExample() {
    set("R_CENA_WAL", 100);
    set("R_KURS", 4, 8);
    set("R_WAGA", 1.5, 3);
    set("P_CLO", 10);
    set("P_GPO", 5);
    set("P_TRA", 2);
    set("P_INN", 3);
    set("P_MAD", 20);
    set("P_MAH", 15);
    set("P_VAT", 23);
  }
};

TEST_F(Formulas, WorkedExampleToTheCent) {
  workedExample();
  set("R_CENA_ZL", 400);
  ASSERT_TRUE(OBLC2());
  EXPECT_DOUBLE_EQ(number("ROBCLO"), 40.00);
  // The import tax is taken on the price with the duty added: (400 + 40) × 5 % = 22, not 20.
  EXPECT_DOUBLE_EQ(number("ROBGPO"), 22.00);
  EXPECT_DOUBLE_EQ(number("ROBTRA"), 3.00);
  EXPECT_DOUBLE_EQ(number("ROBINN"), 12.00);
  EXPECT_DOUBLE_EQ(number("ROBCEZA"), 477.00);
  // The commission is a share of the selling price, not a surcharge on the cost: 477 / (1 - 0.20)
  // = 596.25. VAT then goes on top: 596.25 × 1.23 = 733.3875, rounded to 733.39.
  EXPECT_DOUBLE_EQ(number("ROBCEB"), 596.25);
  EXPECT_DOUBLE_EQ(number("ROBCES"), 733.39);
  EXPECT_DOUBLE_EQ(number("R_CENA_SUG"), 733.39);
  // MEMCZYP chooses which of the two prices is suggested: true the gross 733.39, false the net
  // 596.25.
  rt::Variables::assign("MEMCZYP", rt::Value(false));
  ASSERT_TRUE(OBLC2());
  EXPECT_DOUBLE_EQ(number("R_CENA_SUG"), 596.25);
}

TEST_F(Formulas, RecalculationIntoTheActualFields) {
  struct Case {
    const char* name;
    const char* base;
    bool gross;
    bool retail;
    const char* currency;
    double price;
    double total;
    double suggested;
  };
  const Case cases[] = {
      {"worked example, gross retail", "ZLN", true, true, "USD", 100, 477.00, 733.39},
      {"net retail", "ZLN", false, true, "USD", 100, 477.00, 596.25},
      // 477 / 0.85 = 561.176..., gross 690.25
      {"gross wholesale", "ZLN", true, false, "USD", 100, 477.00, 690.25},
      // Old złoty: 33.33 × 4 = 133; duty 13; import tax 7; transport 3; other 4; total 160; net 200.
      {"whole units under old złoty", "ZLS", false, true, "USD", 33.33, 160, 200},
      // A price in the base currency has the rate 1 whatever the record held.
      {"home currency", "ZLN", false, true, "ZLN", 400, 477.00, 596.25},
  };
  // USD at 4 is the one rate in these arrays. The expected 477 needs it: 100 × 4 = 400 plus 77 of
  // costs, while the rate of 9 put into R_KURS below would give another total.
  rt::Variables::assign("TABWAL", rt::arrayOf({rt::Value("USD")}));
  rt::Variables::assign("TABKURS", rt::arrayOf({rt::Value(4.0, 4)}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::Variables::assign("MEMWAL", rt::Value(c.base));
    rt::Variables::assign("MEMCZYP", rt::Value(c.gross));
    rt::Variables::assign("MEMCZYD", rt::Value(c.retail));
    // The base currency changes from case to case, so what was decoded under the previous base has
    // to be dropped before the next calculation.
    resetDecodeCaches();
    workedExample();
    // These assignments must follow workedExample(), which sets R_CENA_WAL and R_KURS itself and
    // would overwrite the case's own price and the deliberately wrong rate.
    setText("R_WALUTA", c.currency);
    set("R_KURS", 9, 8);
    set("R_CENA_WAL", c.price);
    ASSERT_TRUE(OBLP4());
    EXPECT_DOUBLE_EQ(number("R_CENAZA"), c.total);
    EXPECT_DOUBLE_EQ(number("R_CENA_SUG"), c.suggested);
  }
}

TEST_F(Formulas, CommissionOfZeroAndOfAHundredPercent) {
  workedExample();
  set("R_CENA_ZL", 400);
  set("P_MAD", 0);
  ASSERT_TRUE(OBLC2());
  EXPECT_DOUBLE_EQ(number("ROBCEB"), 477.00);
  // Without commission the net price equals the cost, and only VAT is added: 477 × 1.23 = 586.71.
  EXPECT_DOUBLE_EQ(number("R_CENA_SUG"), 586.71);

  // No price has a commission of 100 % of itself: nothing is divided by zero, nothing goes negative,
  // and the recalculation keeps the suggested price it had.
  for (double commission : {100.0, 120.0}) {
    set("P_MAD", commission);
    EXPECT_FALSE(OBLC2());
    EXPECT_EQ(number("R_CENA_SUG"), 0);
    set("R_CENA_SUG", 555);
    setText("R_WALUTA", "ZLN");
    EXPECT_FALSE(OBLP4());
    EXPECT_DOUBLE_EQ(number("R_CENA_SUG"), 555);
  }
  // The other divisors that can reach zero: a commission of 100 % yields no value at all, while a
  // VAT of -100 % and a selling price of 0 both yield 0.
  EXPECT_FALSE(OBLK2(10, 100).has_value());
  EXPECT_EQ(OBLK3(10, -100), 0);
  EXPECT_EQ(OBLP2(10, 0), 0);
}

TEST_F(Formulas, RoundingTiesGoAwayFromZero) {
  EXPECT_DOUBLE_EQ(OBLK1(2.5, 1), 0.03);  // 0.025
  EXPECT_DOUBLE_EQ(OBLK1(-2.5, 1), -0.03);
  EXPECT_DOUBLE_EQ(*OBLK2(1.99, 50), 3.98);  // exact
  EXPECT_DOUBLE_EQ(*OBLK2(0.01, 60), 0.03);  // 0.025
  EXPECT_DOUBLE_EQ(OBLK3(1.23, 23), 1.00);
  // The commission worked back from cost and price: (100 - 75) / 100 = 25 %.
  EXPECT_DOUBLE_EQ(OBLP2(75, 100), 25.0);
  rt::Variables::assign("MEMWAL", rt::Value("ZLS"));
  EXPECT_DOUBLE_EQ(OBLK1(5, 10), 1);  // 0.5
}

TEST_F(Formulas, PriceEndings) {
  struct Case {
    const char* name;
    bool gross;
    double level;
    double price;
    double ending;
    double other;  // the other price of the pair (VAT 23 %)
  };
  // The price moves to the nearer amount with the wanted ending: 12.34 lies 0.35 above 11.99 and
  // 0.65 below 12.99, so it goes down; 12.49 is 0.50 from both and goes up. The other price
  // follows from the moved one: 11.99 / 1.23 = 9.75, and for the net case 7.50 × 1.23 = 9.225,
  // rounded to 9.23.
  const Case cases[] = {
      {"down to .99", true, 0.99, 12.34, 11.99, 9.75},
      {"tie goes up", true, 0.99, 12.49, 12.99, 10.56},
      {"half way", true, 0.99, 12.50, 12.99, 10.56},
      {"not above the level", true, 0.99, 0.50, 0.50, 0},
      {"whole units", true, 1.00, 12.50, 13.00, 10.57},
      {"net price", false, 0.50, 7.20, 7.50, 9.23},
      {"level 0", true, 0, 12.34, 12.34, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::Variables::assign("MEMCZYP", rt::Value(c.gross));
    set("P_VAT", 23);
    set("R_ZAO", c.level);
    set("R_CENAD", c.gross ? c.price : 0);
    set("R_CENADB", c.gross ? 0 : c.price);
    USTZAO();
    EXPECT_DOUBLE_EQ(number(c.gross ? "R_CENAD" : "R_CENADB"), c.ending);
    // Where the price is left as it was, because it is not above the level or the level is 0, the
    // other price is not worked out either and keeps the 0 assigned before the call.
    EXPECT_DOUBLE_EQ(number(c.gross ? "R_CENADB" : "R_CENAD"), c.other);
  }
}

TEST_F(Formulas, CostsByEachCodeKind) {
  openTables({});
  struct Case {
    char kind;
    const char* code;
    double value;
  };
  // The kind is part of the code: 05 exists for G but gives 0 for C, and 20 exists for D but gives
  // 0 for H. A blank code costs nothing.
  const Case cases[] = {{'C', "10", 10},  {'G', "05", 5},  {'T', "02", 2}, {'I', "03", 3},  {'D', "20", 20},
                        {'D', "99", 100}, {'H', "15", 15}, {'V', "08", 8}, {'V', "23", 23}, {'P', "01", 1},
                        {'B', "01", 7},   {'C', "05", 0},  {'H', "20", 0}, {'V', "  ", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kind) + c.code);
    EXPECT_DOUBLE_EQ(DEKODPR(c.kind, c.code), c.value);
    // Asked twice (the second from the cache) the answer is the same.
    EXPECT_DOUBLE_EQ(DEKODPR(c.kind, c.code), c.value);
  }
  EXPECT_TRUE(codeKnown('G', "05"));
  EXPECT_FALSE(codeKnown('G', "10"));
  // A blank code counts as known, so a cost that was left empty is not taken for a wrong code.
  EXPECT_TRUE(codeKnown('G', "  "));
}

TEST_F(Formulas, CurrencyItemsUnderEachBase) {
  openTables({});
  struct Case {
    const char* name;
    const char* base;
    const char* currency;
    double rate;
    bool known;
  };
  // The two złoty units are each other's inverse: the old one is worth 0.0001 under the new base
  // and the new one 10000 under the old. An unknown currency is reported by false but still gets
  // the rate 1.
  const Case cases[] = {
      {"foreign", "ZLN", "USD", 4, true},           {"new złoty after a foreign one", "ZLN", "ZLN", 1, true},
      {"another foreign", "ZLN", "EUR", 4.5, true}, {"empty", "ZLN", "   ", 1, true},
      {"old złoty", "ZLN", "ZLS", 0.0001, true},    {"unknown", "ZLN", "GBP", 1, false},
      {"old złoty base", "ZLS", "ZLS", 1, true},    {"new złoty under old base", "ZLS", "ZLN", 10000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The caches are reset only when the base changes, so under one base each currency is decoded
    // with whatever the earlier ones left cached.
    if (rt::Variables::get("MEMWAL").textOr() != c.base) {
      rt::Variables::assign("MEMWAL", rt::Value(c.base));
      resetDecodeCaches();
    }
    setText("R_WALUTA", c.currency);
    set("R_CENA_WAL", 2);
    EXPECT_EQ(DEKODWAL(), c.known);
    EXPECT_DOUBLE_EQ(number("R_KURS"), c.rate);
    // Under the old złoty the result is a whole number, otherwise it has two decimals: 2 × 4.5 =
    // 9.00, while 2 × 0.0001 rounds to 0.00.
    EXPECT_DOUBLE_EQ(number("R_CENA_ZL"),
                     rt::roundHalfAway(2 * c.rate, std::string_view(c.base) == "ZLS" ? 0 : 2));
  }
}

TEST_F(Formulas, ActualCostsAndTotal) {
  set("R_CENA_ZL", 400);
  set("R_CLO", 40);
  set("R_GPO", 22);
  set("R_TRANSPORT", 3);
  set("R_INNE", 12);
  // 400 + 40 + 22 + 3 + 12 = 477; the next step goes backwards, from a given total to the other
  // costs: 450 - 465 = -15.
  OBLCZ();
  EXPECT_DOUBLE_EQ(number("R_CENAZA"), 477);
  // A total below price and costs makes the other costs negative.
  set("R_CENAZA", 450);
  OBLCI();
  EXPECT_DOUBLE_EQ(number("R_INNE"), -15);
}

}  // namespace
}  // namespace tary
