/*
 * Puts buttons and text fields into forms run by READMODAL, with the keys queued beforehand, and
 * reads the effect from counters, captured variables and screen rows. A button is built from a
 * caption, an action and a type, and caption and action may be blocks evaluated while the form
 * runs. A drop-down's two blocks share one list and one get/set block: DDARDISPLAY reads the value
 * through it to make the caption, and DDAREDIT opens the list and stores the choice.
 * untilScreenShows holds back the next key until the form has redrawn.
 */
#include "kvor/screen/buttons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/drop_down.h"
#include "kvor/screen/forms.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using namespace term;

class Buttons : public testing::DialogTest {
 protected:
  BGetRef textField(std::string& variable, int row, int col) {
    return GETNEW(row, col, rt::makeBlock([&variable](rt::Args& a) {
                    if (a.count() > 0) variable = a[0].text();
                    return rt::Value(variable);
                  }),
                  "F");
  }
  // A drop-down button over the number `value`.
  BGetRef dropDown(const rt::Value& list, rt::Value& value, int row, int col) {
    // The value is captured by reference and must outlive the button. The list and this block are
    // captured by copy below, because the button's blocks run after this function has returned and
    // the list may be a temporary, as in the test of the empty drop-down.
    rt::BlockRef getSet = rt::makeBlock([&value](rt::Args& a) {
      if (a.count() > 0) value = a[0];
      return value;
    });
    return BUTTONNEW(
        rt::Value(rt::makeBlock([list, getSet](rt::Args&) { return rt::Value(DDARDISPLAY(list, getSet)); })),
        rt::Value(rt::makeBlock([list, getSet](rt::Args& a) {
          DDAREDIT(*std::dynamic_pointer_cast<ui::Get>(a[0].object()), list, getSet);
          return rt::Value();
        })),
        rt::Value("LISTA"), row, col, kButtonDropDown);
  }
  // The texts are 1, 2 and 3 characters long, so that padding to the longest shows in the
  // captions, as in "[BB ]v".
  static rt::Value letters() {
    rt::Value list = DDARNEW();
    DDARADD(list, rt::Value("A"), rt::Value(1));
    DDARADD(list, rt::Value("BB"), rt::Value(2));
    DDARADD(list, rt::Value("CCC"), rt::Value(3));
    return list;
  }
};

// Two toggles bring the box back to off, so the counter of 2 actions is what proves that both
// Space and the click worked. The "xaa" proves that Tab went on to the text field, where typing
// replaces the first character.
TEST_F(Buttons, CheckBoxTogglesBySpaceAndClickButNotByEnterOrTab) {
  bool on = false;
  int actions = 0, checks = 0;
  auto box = BUTTONNEW(rt::Value(rt::makeBlock([&on](rt::Args&) { return rt::Value(on ? "[X]" : "[ ]"); })),
                       rt::Value(rt::makeBlock([&](rt::Args&) {
                         ++actions;
                         on = !on;
                         return rt::Value();
                       })),
                       rt::Value("CHK"), 1, 0, kButtonCheck, nullptr, rt::makeBlock([&checks](rt::Args&) {
                         ++checks;
                         return rt::Value(true);
                       }));
  std::string a = "aaa";
  // Space toggles on; Enter moves on; Up comes back; a click toggles off; Tab moves on.
  script().key(K_SPACE).untilScreenShows("[X]").key(K_ENTER).key(K_UP).mouse(K_LBUTTONDOWN, 1, 1);
  script().untilScreenShows("[ ]").key(K_TAB).text("x").key(K_PGDN);
  READMODAL({box, textField(a, 2, 0)});
  EXPECT_FALSE(on);
  EXPECT_EQ(actions, 2);
  EXPECT_EQ(a, "xaa");
  // Each press checks with false; the check runs again with true only when the box is left by a key
  // that did not check it.
  EXPECT_EQ(checks, 4);
  EXPECT_EQ(script().pendingSteps(), 0u);
}

TEST_F(Buttons, RadioButtonsChooseOneOption) {
  int chosen = 1;
  // The buttons know nothing of each other. Each compares its own option, captured by copy, with
  // the shared variable whenever its caption is made, so choosing 2 also clears the mark of 1.
  auto radio = [&chosen](int option, int row) {
    return BUTTONNEW(rt::Value(rt::makeBlock([&chosen, option](rt::Args&) {
                       return rt::Value(chosen == option ? "(■)"_cp852 : "( )");
                     })),
                     rt::Value(rt::makeBlock([&chosen, option](rt::Args&) {
                       chosen = option;
                       return rt::Value();
                     })),
                     {}, row, 0, kButtonRadio);
  };
  script().key(K_DOWN).key(K_SPACE).key(K_PGDN);
  READMODAL({radio(1, 1), radio(2, 2)});
  EXPECT_EQ(chosen, 2);
  // Five bytes are three characters here: in UTF-8 the square takes three and each bracket one.
  EXPECT_EQ(script().rowText(2).substr(0, 5), "(■)");
}

TEST_F(Buttons, DropDownShowsTheCurrentTextOrTheDefault) {
  struct Case {
    const char* name;
    rt::Value value;
    rt::Value defaultPosition;
    const char* shown;
    rt::Value after;
  };
  const Case cases[] = {
      {"a listed value shows its text", rt::Value(2), {}, "[BB ]v", rt::Value(2)},
      {"an unlisted value takes the default entry", rt::Value(7), rt::Value(3), "[CCC]v", rt::Value(3)},
      {"without a default the value stays", rt::Value(7), {}, "[???]v", rt::Value(7)},
      {"a default beyond the list is not taken", rt::Value(7), rt::Value(4), "[???]v", rt::Value(7)},
      {"values compare by type too", rt::Value("2"), {}, "[???]v", rt::Value("2")},
  };
  for (const Case& c : cases) {
    rt::Value list = letters();
    DDARDEFAULT(list, c.defaultPosition);
    rt::Value value = c.value;
    rt::BlockRef getSet = rt::makeBlock([&value](rt::Args& a) {
      if (a.count() > 0) value = a[0];
      return value;
    });
    EXPECT_EQ(DDARDISPLAY(list, getSet), c.shown) << c.name;
    EXPECT_TRUE(value.identical(c.after)) << c.name;
  }
  // The text is padded to the longest entry, 3, with one blank before and two behind, six
  // characters in all. Positions count from 1, and 0 means that the value is not listed.
  EXPECT_EQ(DDARDESC(letters(), rt::Value(2)), " BB   ");
  EXPECT_EQ(DDARDESC(letters(), rt::Value(9)), " ???  ");
  EXPECT_EQ(DDARPOSITION(rt::Value(3), letters()), 3);
  EXPECT_EQ(DDARPOSITION(rt::Value(), letters()), 0);
}

TEST_F(Buttons, DropDownOpensOnTabAndChoosesAValue) {
  rt::Value value(1);
  std::string a = "aaa";
  auto list = dropDown(letters(), value, 1, 0);
  // Stays -1 if the hot key does not run while the list is open. The search starts at row 2 to
  // leave out the button's own row.
  int lastEntryRow = -1;
  keys().hotKeys().set(K_F10, rt::makeBlock([&](rt::Args&) {
                         for (int r = 2; r < 25; ++r)
                           if (script().rowText(r).find("CCC") != std::string::npos) lastEntryRow = r;
                         return rt::Value();
                       }));
  // Tab opens the list instead of moving on; Esc in the list changes nothing; Space opens it again.
  script().key(K_TAB).untilScreenShows("CCC").key(K_F10).key(K_DOWN).key(K_ESC);
  // The list opens on the current value, still 1 after the Esc, so two moves down reach 3. On the
  // closed button Enter moves on to the text field, whereas Tab had opened the list.
  script().key(K_SPACE).untilScreenShows("CCC").key(K_DOWN).key(K_DOWN).key(K_ENTER);
  script().untilScreenShows("[CCC]v").key(K_ENTER).text("x").key(K_PGDN);
  READMODAL({list, textField(a, 2, 0)});
  EXPECT_TRUE(value.identical(rt::Value(3)));
  EXPECT_TRUE(cargoSlot(*list, kSlotButtonValue).identical(rt::Value(3)));
  EXPECT_EQ(a, "xaa");
  // Below the field: title bar on row 2, cells from row 3, the entries from row 4.
  EXPECT_EQ(lastEntryRow, 6);
  EXPECT_EQ(script().rowText(1).substr(0, 6), "[CCC]v");
  EXPECT_EQ(script().pendingSteps(), 0u);
}

TEST_F(Buttons, LongDropDownNearTheBottomOpensAboveWithTenRows) {
  rt::Value list = DDARNEW();
  // The zero in E01 to E09 keeps a search for one entry from matching inside another, as "E1"
  // would in "E10".
  for (int i = 1; i <= 12; ++i)
    DDARADD(list, rt::Value(i < 10 ? "E0" + std::to_string(i) : "E" + std::to_string(i)), rt::Value(i));
  rt::Value value(1);
  auto button = dropDown(list, value, 22, 5);
  std::vector<int> rowsShown;
  keys().hotKeys().set(K_F10, rt::makeBlock([&](rt::Args&) {
                         for (int r = 0; r < 22; ++r)  // the button itself shows E01 on row 22
                           for (int i = 1; i <= 12; ++i) {
                             std::string text = i < 10 ? "E0" + std::to_string(i) : "E" + std::to_string(i);
                             if (script().rowText(r).find(text) != std::string::npos) rowsShown.push_back(r);
                           }
                         return rt::Value();
                       }));
  // The first Esc closes the list and the second leaves the form.
  script().key(K_TAB).untilScreenShows("E01").key(K_F10).key(K_ESC).key(K_ESC);
  READMODAL({button});
  // The window ends on row 21, above the field: title bar 8, cells 9 to 21, the list on 10 to 19.
  ASSERT_EQ(rowsShown.size(), 10u);
  EXPECT_EQ(rowsShown.front(), 10);
  EXPECT_EQ(rowsShown.back(), 19);
}

// With no entries there is no list to open: Space gives one tone and the value stays, and the
// single Esc goes to the form and ends it.
TEST_F(Buttons, EmptyDropDownBeeps) {
  rt::Value value(1);
  auto button = dropDown(DDARNEW(), value, 1, 0);
  script().key(K_SPACE).key(K_ESC);
  READMODAL({button});
  EXPECT_EQ(clock_->tones().size(), 1u);
  EXPECT_TRUE(value.identical(rt::Value(1)));
}

TEST_F(Buttons, ActionButtonRunsAndStaysCancelEndsAsEsc) {
  int runs = 0, cancels = 0;
  auto action = BUTTONNEW(rt::Value("Licz"), rt::Value(rt::makeBlock([&runs](rt::Args&) {
                            ++runs;
                            return rt::Value();
                          })),
                          {}, 1, 0);
  auto cancel = BUTTONCANCEL(rt::Value(rt::makeBlock([&cancels](rt::Args&) {
                               ++cancels;
                               return rt::Value();
                             })),
                             {}, 1, 10);
  // Enter and Space run the action and stay; an unknown key beeps; Right goes to the Cancel button.
  script().untilScreenShows("[Licz]").key(K_ENTER).key(K_SPACE).key('q').key(K_RIGHT).key(K_ENTER);
  // Enter was the key pressed on the Cancel button, yet the form gives false and the last key
  // reads as Esc, so a caller can treat both ways of giving up alike. The one tone comes from 'q'.
  EXPECT_FALSE(READMODAL({action, cancel}));
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(keys().lastKey(), K_ESC);
  EXPECT_EQ(clock_->tones().size(), 1u);
  EXPECT_NE(script().rowText(1).find("[Przerwij]"), std::string::npos);
}

// Ins is the insert mode's key on a button as in every field; only Ctrl+V, which shares its code, pastes.
TEST_F(Buttons, InsOnAButtonTogglesTheInsertModeAndPastesNothing) {
  int runs = 0;
  auto action = BUTTONNEW(rt::Value("Licz"), rt::Value(rt::makeBlock([&runs](rt::Args&) {
                            ++runs;
                            return rt::Value();
                          })),
                          {}, 1, 0);
  std::string a = "aaa";
  keys().setClipboard("XYZ");
  // The insert mode outlasts the form, so it is saved here and put back at the end; otherwise the
  // toggle would carry over into later forms.
  const bool insert = READINSERT();
  script().untilScreenShows("[Licz]").key(K_INS).key(K_ENTER).key(K_DOWN).key(K_ENTER);
  READMODAL({action, textField(a, 2, 0)});
  EXPECT_EQ(READINSERT(), !insert);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(script().rowText(1).substr(0, 6), "[Licz]");
  EXPECT_EQ(a, "aaa");
  EXPECT_TRUE(clock_->tones().empty());
  READINSERT(insert);
}

TEST_F(Buttons, LabelIsShownInTheFormColourAndNeverEntered) {
  int counter = 42;
  auto label = BUTTONNEW(rt::Value(rt::makeBlock([&counter](rt::Args&) {
                           return rt::Value("Ilość: "_cp852 + std::to_string(counter));
                         })),
                         {}, {}, 1, 0, kButtonLabel);
  std::string a = "aaa";
  scr().setColour("GR+/B");
  // A reference cell in the current colour: the label's own colour is "N/N", yet its text must
  // come out in the same colour as this z.
  scr().put(5, 0, "z");
  script().text("x").key(K_ENTER);
  READMODAL({label, textField(a, 2, 0)});
  EXPECT_EQ(a, "xaa");
  EXPECT_EQ(script().rowText(1).substr(0, 11), "Ilość: 42");
  EXPECT_EQ(script().colourAt(1, 0), script().colourAt(5, 0));
  EXPECT_EQ(label->colour(), "N/N");
  // A plain value comes back with its type kept, the number 5 and not a text; a block is evaluated
  // and its result comes back.
  EXPECT_TRUE(WRITEDISPLAY(rt::Value(5)).identical(rt::Value(5)));
  EXPECT_TRUE(WRITEDISPLAY(rt::Value(rt::makeBlock([](rt::Args&) {
                return rt::Value("b");
              }))).identical(rt::Value("b")));
}

TEST_F(Buttons, CaptionsAndTheNotInListMessage) {
  EXPECT_EQ(BUTTONNEW(rt::Value("Drukuj"))->varGet().text(), "[Drukuj]");
  EXPECT_EQ(BUTTONNEW(rt::Value())->varGet().text(), "[UNKNOWN]");
  EXPECT_EQ(BUTTONOK()->varGet().text(), "[OK]");
  EXPECT_EQ(buttonType(*BUTTONOK()), kButtonOk);
  // The message waits for a key, so Enter has to be queued before the call.
  script().untilScreenShows("Wartość spoza listy").key(K_ENTER);
  EXPECT_FALSE(NOTINLIST());
}

}  // namespace
}  // namespace kvor
