// Amounts in words: the spelt whole part with the grosze over 100, the złoty and grosz declension and
// the line of printed forms in new złoty and in a foreign currency.
#include "kvor/finance/amounts_in_words.h"

#include <gtest/gtest.h>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/rates.h"
#include "kvor/screen/dialog_fixture.h"
#include "rt/cp852_literal.h"
#include "rt/expression.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

// Compares the spellings of an amount with exact strings, blanks included. SLOWNIE writes the
// whole part in words and the grosze as digits over 100, DEKLIZLGR writes both parts in words with
// declined currency names, and FORM_SLOWNIE sets a caption before one of these spellings, chosen
// by the currency code. The first two tests need no table, while the form test first stores a
// currency's short name in table 15.
TEST(AmountsInWords, Spelt) {
  struct Case {
    double amount;
    const char* words;
  } cases[] = {
      {0, "zero  00/100"},
      {0.5, "zero  50/100"},
      {1, "jeden    00/100"},
      {12, "dwanaście    00/100"_cp852},
      {15, "piętnaście    00/100"_cp852},
      {22, "dwadzieścia dwa    00/100"_cp852},
      {216, "dwieście szesnaście    00/100"_cp852},
      {314, "trzysta czternaście    00/100"_cp852},
      {480, "czterysta osiemdziesiąt    00/100"_cp852},
      {567, "pięćset sześćdziesiąt siedem    00/100"_cp852},
      {1001, "jeden tysiąc jeden    00/100"_cp852},
      {1119, "jeden tysiąc sto dziewiętnaście    00/100"_cp852},
      {1234.56, "jeden tysiąc dwieście trzydzieści cztery    56/100"_cp852},
      {1000000, "jeden milion     00/100"},
      {2005000, "dwa miliony pięć tysięcy    00/100"_cp852},
      {3011000, "trzy miliony jedenaście tysięcy    00/100"_cp852},
      {9999999999.99,
       "dziewięć miliardów dziewięćset dziewięćdziesiąt dziewięć milionów dziewięćset dziewięćdziesiąt "
       "dziewięć tysięcy dziewięćset dziewięćdziesiąt dziewięć    99/100"_cp852},
  };
  for (const Case& c : cases) EXPECT_EQ(SLOWNIE(rt::Value::number(c.amount)), c.words) << c.amount;
  // Text and nil are no amounts and give a bare "0", unlike the number 0, which gives "zero
  // 00/100". Text that looks like a number is not converted.
  EXPECT_EQ(SLOWNIE(rt::Value("12")), "0");
  EXPECT_EQ(SLOWNIE(rt::Value()), "0");
}

TEST(AmountsInWords, ZlotyAndGroszDeclined) {
  struct Case {
    double amount;
    const char* words;
  } cases[] = {
      {0, "zero złotych zero groszy"_cp852},
      {1, "jeden złoty zero groszy"_cp852},
      {12, "dwanaście złotych zero groszy"_cp852},
      {22, "dwadzieścia dwa złote zero groszy"_cp852},
      {1001, "jeden tysiąc jeden złotych zero groszy"_cp852},
      {0.01, "zero złotych jeden grosz"_cp852},
      {3.23, "trzy złote dwadzieścia trzy grosze"_cp852},
      {1234.56, "jeden tysiąc dwieście trzydzieści cztery złote pięćdziesiąt sześć groszy"_cp852},
  };
  // The form follows the whole number, not just its last word: 1 takes "złoty" and 22 takes
  // "złote", but 1001 takes "złotych" although it ends in "jeden". For grosze, 1 gives "grosz", 23
  // "grosze" and 56 "groszy".
  for (const Case& c : cases) EXPECT_EQ(DEKLIZLGR(c.amount), c.words) << c.amount;
}

class FormAmounts : public testing::DialogTest {
 protected:
  void TearDown() override {
    workAreas().closeAllExcept({});
    ERASECHECKED();
    DialogTest::TearDown();
  }
};

TEST_F(FormAmounts, NewZlotyDeclinedOtherCurrenciesByShortName) {
  ASSERT_TRUE(KVOROPEN(15, {}, "AEP"));
  db::Table& t = workAreas().current();
  ASSERT_TRUE(t.appendBlank());
  t.put(t.fieldIndex("WALUTA"), rt::Value("USD"));
  t.put(t.fieldIndex("SKROT"), rt::Value("dolar"));
  t.commit();
  // Closed again, so that finding "dolar" below cannot lean on a work area this test left open.
  workAreas().close(15);

  EXPECT_EQ(FORM_SLOWNIE(rt::Value(1234.56, 2), "ZLN", "Słownie"_cp852),
            "Słownie: jeden tysiąc dwieście trzydzieści cztery złote pięćdziesiąt sześć groszy"_cp852);
  // A blank after the code still means new złoty, and the whole number 2 takes "złote".
  EXPECT_EQ(FORM_SLOWNIE(rt::Value(2, 0), "ZLN ", "Kwota"), "Kwota: dwa złote zero groszy"_cp852);
  // Any code but the new złoty's puts the short name after the caption and keeps the grosze as
  // digits: 15.5 ends in "50/100".
  EXPECT_EQ(FORM_SLOWNIE(rt::Value(15.5, 2), "USD", "Słownie"_cp852),
            "Słownie dolar: piętnaście    50/100"_cp852);

  // Form files call the routines by name, the prefix defaulting to "Słownie".
  registerAmountInWordsRoutines();
  for (const auto& [expression, expected] :
       {std::pair{"FORM_SLOWNIE(1, \"ZLN\")", "Słownie: jeden złoty zero groszy"_cp852},
        std::pair{"SLOWNIE(216)", "dwieście szesnaście    00/100"_cp852}}) {
    rt::ErrorRef error;
    rt::ExpressionRef e = rt::compileExpression(expression, rt::ExprMode::Restricted, &error);
    ASSERT_TRUE(e) << expression;
    EXPECT_EQ(e->eval().textOr(), expected) << expression;
  }
}

}  // namespace
}  // namespace kvor
