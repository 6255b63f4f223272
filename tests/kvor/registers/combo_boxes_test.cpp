// Drop-down lists over an index range and combo boxes over the price table and over an array of
// rows, on the head-less terminal: what they show, how they position the table, and how a form
// reads them (typing, the pick lists, a text that is not on the list).
#include "kvor/registers/combo_boxes.h"

#include <gtest/gtest.h>

#include "kvor/screen/bget.h"
#include "kvor/screen/buttons.h"
#include "kvor/screen/forms.h"
#include "register_fixture.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using term::K_DOWN;
using term::K_END;
using term::K_ENTER;
using term::K_ESC;
using term::K_HOME;
using term::K_PGDN;
using term::K_TAB;
using term::K_UP;
inline constexpr int kCtrlY = 25;

class ComboTest : public testing::RegisterTest {
 protected:
  static rt::Value column(size_t n) {
    return rt::Value(rt::makeBlock([n](rt::Args&) { return workAreas().current().get(n); }));
  }
  static rt::BlockRef getSet(rt::Value& value) {
    return rt::makeBlock([&value](rt::Args& a) {
      if (a.count() > 0) value = a[0];
      return value;
    });
  }
  // The code after the prefix (the key of a drop-down over one group of codes).
  static rt::Value codeAfter(size_t prefixLength) {
    return rt::Value(rt::makeBlock([prefixLength](rt::Args&) {
      return rt::Value(workAreas().current().get(0).text().substr(prefixLength));
    }));
  }
  static std::string sep() { return "»"_cp852; }

  // Codes typed and shown, names as the description; a code must be in the table.
  static TableCombo prices(rt::Value& value) {
    TableCombo c;
    c.valueBlock = rt::Value(getSet(value));
    c.keyBlock = c.textBlock = column(0);
    c.order = c.secondOrder = rt::Value(1);
    c.descriptionBlock = column(1);
    c.fieldName = rt::Value("KOMBO");
    c.browseColumns = rt::arrayOf({rt::arrayOf({rt::Value("Kod"), rt::Value("SWW")}),
                                   rt::arrayOf({rt::Value("Nazwa"), rt::Value("NAZWA")})});
    c.mustExist = true;
    return c;
  }
  static ArrayCombo cities(rt::Value& value) {
    ArrayCombo c;
    c.valueBlock = rt::Value(getSet(value));
    c.rows = rt::arrayOf({rt::arrayOf({rt::Value("K1"), rt::Value("Krakow")}),
                          rt::arrayOf({rt::Value("W2"), rt::Value("Warszawa")}),
                          rt::arrayOf({rt::Value("G3"), rt::Value("Gdansk")})});
    c.valueColumn = rt::Value(1);
    c.textColumn = rt::Value(2);
    c.fieldName = rt::Value("KOMBO");
    c.browseColumns = rt::arrayOf({rt::arrayOf({rt::Value("Miasto"), rt::Value("2")})});
    c.mustExist = true;
    return c;
  }
  template <typename Combo, typename Display, typename Edit>
  static BGetRef comboButton(const Combo& combo, Display display, Edit edit, const rt::Value& picture) {
    return BUTTONNEW(
        rt::Value(rt::makeBlock([combo, display](rt::Args&) { return rt::Value(display(combo)); })),
        rt::Value(rt::makeBlock([combo, edit](rt::Args& a) {
          return rt::Value(edit(*std::dynamic_pointer_cast<ui::Get>(a[0].object()), combo));
        })),
        rt::Value("KOMBO"), 1, 0, kButtonCombo, nullptr, nullptr, {}, {}, picture);
  }
  BGetRef textField(std::string& variable) {
    return GETNEW(3, 0, rt::makeBlock([&variable](rt::Args& a) {
                    if (a.count() > 0) variable = a[0].text();
                    return rt::Value(variable);
                  }),
                  "T");
  }
  void goToCode(const std::string& c) { ASSERT_TRUE(workAreas().orders().seek(rt::Value(c), false)); }
};

TEST_F(ComboTest, TableDropDownShowsTheValuesRecordOrTheFirstOfThePrefixOrNothing) {
  openPrices(defaultRows_, true);
  struct Case {
    const char* value;
    const char* prefix;
    int secondOrder;
    const char* shown;
    const char* after;  // the value afterwards
    const char* code;   // the record the table is left on ("" the empty one)
  };
  const Case cases[] = {
      {"03", "B", 1, "[Nazwa B03     ]v", "03", "B03"},
      {"99", "B", 1, "[Nazwa B01     ]v", "01   ", "B01"},  // the first record of the prefix
      {"99", "B", 2, "[              ]v", "     ", ""},     // no name begins with B
      {"1", "X", 1, "[              ]v", "     ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.prefix + " " + std::to_string(c.secondOrder));
    workAreas().orders().setOrder(1);
    goToCode("A05");
    rt::Value value(c.value);
    EXPECT_EQ(DDDBDISPLAY(rt::Value(getSet(value)), codeAfter(1), column(1), rt::Value(1),
                          rt::Value(c.secondOrder), rt::Value(c.prefix)),
              c.shown);
    EXPECT_EQ(value.text(), c.after);
    EXPECT_EQ(code(), c.code);
    EXPECT_EQ(workAreas().orders().order(), 1u);
  }
}

TEST_F(ComboTest, TableDropDownListsThePrefixFromTheCurrentValue) {
  struct Case {
    const char* value;
    const char* prefix;
    std::vector<int> keys;  // after the list shows the current record
    const char* after;
    size_t tones;
  };
  const Case cases[] = {
      {"03", "B", {K_DOWN, K_DOWN, K_ENTER}, "05   ", 0},
      {"03", "B", {K_END, K_ENTER}, "15   ", 0},         // the last of the prefix, not C01
      {"03", "B", {K_HOME, K_UP, K_ENTER}, "01   ", 0},  // Up at the top stays on B01, not A10
      {"03", "B", {K_ESC}, "03", 0},
      {"08", "B", {K_ENTER}, "08   ", 0},  // opens half-way down on the current record
      {"15", "B", {K_ENTER}, "15   ", 0},  // the last: lower down, so that the window is full
      {"99", "B", {}, "99", 1},            // the current value has no record
      {"1", "X", {}, "1", 1},              // the prefix has no record
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " " + c.prefix);
    goToCode("A05");
    rt::Value value(c.value);
    BGetRef field = GETNEW(2, 5, getSet(value), "D");
    const size_t tonesBefore = clock_->tones().size();
    if (!c.keys.empty()) script_->untilScreenShows(std::string("Nazwa ") + c.prefix + c.value);
    if (std::string(c.value) == "08") script_->untilScreenShows("Nazwa B04").untilScreenShows("Nazwa B12");
    if (std::string(c.value) == "15") script_->untilScreenShows("Nazwa B07");
    for (int k : c.keys) script_->key(k);
    DDDBEDIT(*field, rt::Value(getSet(value)), codeAfter(1), column(1), rt::Value(1), rt::Value(1),
             rt::Value(c.prefix));
    EXPECT_EQ(value.text(), c.after);
    EXPECT_EQ(clock_->tones().size() - tonesBefore, c.tones);
    if (c.tones == 0) {
      EXPECT_TRUE(cargoSlot(*field, kSlotButtonValue).identical(value));
    }
    EXPECT_EQ(workAreas().orders().order(), 1u);
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

TEST_F(ComboTest, TableComboShowsTheTextAndDescriptionOfTheValue) {
  struct Case {
    const char* value;
    const char* prefix;
    bool takeFirst;
    std::string shown;
    const char* after;
  };
  const std::string noDescription(14, ' ');
  const Case cases[] = {
      {"B03   ", "", false, "B03   " + sep() + " Nazwa B03     ", "B03   "},
      {"      ", "", false, "      " + sep() + " " + noDescription, "      "},  // empty: blanks
      {"Q1", "", false, "Q1" + sep() + " " + noDescription, "Q1"},              // shown as itself
      {"Q1", "C", true, "C01   " + sep() + " Nazwa C01     ", "C01   "},        // the prefix's first
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    goToCode("A05");
    rt::Value value(c.value);
    TableCombo combo = prices(value);
    combo.prefix = rt::Value(c.prefix);
    combo.takeFirst = c.takeFirst;
    EXPECT_EQ(CBDBDISPLAY(combo), c.shown);
    EXPECT_EQ(value.text(), c.after);
    EXPECT_EQ(code(), "A05") << "the work area's position is kept";
  }
}

TEST_F(ComboTest, TableComboSeeksTheTypedTextByIndexOrByScanningTheTexts) {
  struct Case {
    const char* typed;
    bool byIndex;  // else the text block (the name) is scanned from the top
    bool mustExist;
    bool result;
    const char* value;  // afterwards
    const rt::Value slot;
    const char* head;  // the text before the separator afterwards
  };
  const Case cases[] = {
      {"C04", true, true, true, "C04   ", rt::Value("C04   "), "C04   "},
      {"Nazwa B1", false, true, true, "B10   ", rt::Value("B10   "), "Nazwa B10     "},
      {"Q", true, false, true, "A01   ", rt::Value("Q"), "Q"},   // kept as typed
      {"Q", true, true, false, "A01   ", rt::Value(), "Q"},      // refused
      {"   ", true, true, false, "A01   ", rt::Value(), "   "},  // nothing typed is never found
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    goToCode("A05");
    rt::Value value("A01   ");
    TableCombo combo = prices(value);
    combo.mustExist = c.mustExist;
    if (!c.byIndex) {
      combo.order = rt::Value();
      combo.textBlock = column(1);
    }
    const std::string text = std::string(c.typed) + sep() + " opis";
    BGetRef field = GETNEW(1, 0, rt::makeBlock([text](rt::Args&) { return rt::Value(text); }), "KOMBO");
    field->setFocus();
    field->exitState = ui::kExitEnter;
    if (!c.result) script_->untilScreenShows("Wartość spoza listy").key(K_ENTER);
    EXPECT_EQ(CBDBEDIT(*field, combo), c.result);
    EXPECT_EQ(value.text(), c.value);
    EXPECT_TRUE(cargoSlot(*field, kSlotButtonValue).identical(c.slot));
    EXPECT_EQ(field->buffer(), c.head + sep() + " opis");
    EXPECT_EQ(code(), "A05");
    field->killFocus();
  }
}

TEST_F(ComboTest, TableComboRefusesATextNotInTheTableThenTakesATypedCode) {
  rt::Value value("B03   ");
  std::string other = "aaa";
  BGetRef combo = comboButton(prices(value), CBDBDISPLAY, CBDBEDIT, rt::Value("@!"));
  script_->untilScreenShows("B03").key(kCtrlY).text("Z9").key(K_ENTER);
  script_->untilScreenShows("Wartość spoza listy").key(K_ENTER);
  // The box stays with the typed text; Home, the text cleared, a code typed in lower case.
  script_->untilScreenShows("Z9").key(K_HOME).key(kCtrlY).text("c02").key(K_ENTER);
  script_->text("x").key(K_PGDN);
  READMODAL({combo, textField(other)});
  EXPECT_EQ(value.text(), "C02   ");
  EXPECT_TRUE(cargoSlot(*combo, kSlotButtonValue).identical(rt::Value("C02   ")));
  EXPECT_EQ(combo->picture(), "@!X");
  EXPECT_EQ(other, "xaa");
  // The box's own picture applies to the whole text it shows.
  EXPECT_EQ(cells(1, 0, 17), "C02   » NAZWA C02");
}

TEST_F(ComboTest, TableComboPicksFromTheListOnTab) {
  rt::Value value("B03   ");
  std::string other = "aaa";
  BGetRef combo = comboButton(prices(value), CBDBDISPLAY, CBDBEDIT, rt::Value("@!"));
  script_->key(K_TAB).untilScreenShows("Kod").key(K_DOWN).key(K_ENTER);
  script_->untilScreenShows("B04   » NAZWA B04").key(K_ENTER).key(K_PGDN);
  READMODAL({combo, textField(other)});
  EXPECT_EQ(value.text(), "B04   ");
  EXPECT_EQ(code(), "A01") << "the table is back where it was";
}

TEST_F(ComboTest, ArrayComboShowsTheRowOfTheValue) {
  struct Case {
    const char* value;
    bool blankWhenMissing;
    std::string shown;
  };
  const Case cases[] = {
      {"W2", false, "Warszawa" + sep() + " "},
      {"W", false, "Warszawa" + sep() + " "},  // the first value beginning with it
      {"X9", true, "  " + sep() + " "},
      {"X9", false, "X9" + sep() + " "},
      {"", false, sep() + " "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    rt::Value value(c.value);
    ArrayCombo combo = cities(value);
    combo.blankWhenMissing = c.blankWhenMissing;
    EXPECT_EQ(CBARDISPLAY(combo), c.shown);
  }
}

TEST_F(ComboTest, ArrayComboPicksBelowTheFieldAndChecksTheTypedText) {
  rt::Value value("W2");
  std::string other = "aaa";
  BGetRef combo = comboButton(cities(value), CBARDISPLAY, CBAREDIT, {});
  // A text on no row is refused; Tab opens the rows on the row the typed text begins; Down and Enter
  // take the next row, which Enter then leaves with.
  script_->untilScreenShows("Warszawa").key(kCtrlY).text("Zz").key(K_ENTER);
  script_->untilScreenShows("Wartość spoza listy").key(K_ENTER);
  script_->key(K_HOME).key(kCtrlY).text("W").key(K_TAB).untilScreenShows("Miasto");
  script_->key(K_DOWN).key(K_ENTER).untilScreenShows("Gdansk").key(K_ENTER).key(K_PGDN);
  READMODAL({combo, textField(other)});
  EXPECT_EQ(value.text(), "G3");
  EXPECT_TRUE(cargoSlot(*combo, kSlotButtonValue).identical(rt::Value("G3")));
}

}  // namespace
}  // namespace kvor
