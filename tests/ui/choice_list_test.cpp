/*
 * Keys are queued on the script before run() is called, since run() reads them until an item is
 * chosen or the choice is given up. For the list and the prompt menu alike it returns the number
 * of the chosen item, counted from 1, or 0 for none. The list's user function learns what happened
 * from a ChoiceState and steers the list by its answer; the menu's key handler tells by its result
 * whether it used the key.
 */
#include "ui/choice_list.h"

#include <string>
#include <vector>

#include "rt/cp852_literal.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "term/keys.h"
#include "ui/prompt_menu.h"
#include "ui_fixture.h"

using namespace rt::cp852_literals;

namespace {

using namespace term;
using ui::ChoiceAnswer;
using ui::ChoiceList;
using ui::ChoiceMode;

std::vector<std::string> letters() { return {"Alfa", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"}; }

struct MoveCase {
  const char* name;
  std::vector<int> keys;
  int result;
  // Row of the highlight inside the window, counted from 0, unlike result, which counts items from
  // 1.
  int windowRow;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

// The window has three rows. Three downs go from item 1 to 4 and leave items 2 to 4 on view, the
// highlight on row 2. Page down adds two: 1, 3, 5, then 6 as the last. After End the window holds
// items 4 to 6, so Ctrl+Home gives 4. The search for a after z passes the end and starts over at
// Alfa.
const MoveCase kMoves[] = {
    {"down scrolls the window", {K_DOWN, K_DOWN, K_DOWN, K_ENTER}, 4, 2},
    {"up at the top stays", {K_UP, K_ENTER}, 1, 0},
    {"page down moves a window less one", {K_PGDN, K_ENTER}, 3, 2},
    {"page down at the end goes to the last", {K_PGDN, K_PGDN, K_PGDN, K_ENTER}, 6, 2},
    {"Ctrl+PgDn and Ctrl+PgUp go to the ends", {K_CTRL_PGDN, K_CTRL_PGUP, K_ENTER}, 1, 0},
    {"End then Ctrl+Home goes to the window's first row", {K_END, K_CTRL_HOME, K_ENTER}, 4, 0},
    {"a letter goes to the item, upper-cased", {'d', K_ENTER}, 4, 2},
    {"the letter search goes on from the current item", {'z', 'a', K_ENTER}, 1, 0},
    {"Esc leaves without a choice", {K_DOWN, K_ESC}, 0, 1},
};

class ChoiceMoves : public UiTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ChoiceMoves, KeysMoveAndChoose) {
  const MoveCase& c = GetParam();
  for (int k : c.keys) script_->key(k);
  ChoiceList list(2, 10, 4, 19, letters());
  EXPECT_EQ(list.run(), c.result);
  EXPECT_EQ(list.windowRow(), c.windowRow);
  // The highlighted item is drawn in the enhanced colour on its window row.
  int row = 2 + list.windowRow();
  EXPECT_EQ(script_->colourAt(row, 10), "N/W");
  // current() is used rather than the result, because Esc returns 0 while the highlight stays on
  // its item.
  EXPECT_EQ(screen().rowText(row).substr(10, 10), rt::PADR(letters()[size_t(list.current() - 1)], 10));
}

INSTANTIATE_TEST_SUITE_P(Table, ChoiceMoves, ::testing::ValuesIn(kMoves), [](const auto& info) {
  std::string n;
  // googletest allows only letters, digits and underscores in these names, so other characters are
  // replaced. The cast matters because isalnum is undefined for negative values other than EOF.
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

TEST_F(UiTest, UnselectableItemsAreSkippedAndShownDimmed) {
  // Down goes from Alfa straight to Gamma, b finds nothing, and Enter takes Gamma.
  script_->key(K_DOWN).key('b').key(K_ENTER);
  ChoiceList list(0, 0, 5, 9, letters());
  list.setSelectable({true, false, true});
  EXPECT_EQ(list.run(), 3);  // Beta is neither stepped on nor found by its letter
  EXPECT_EQ(script_->colourAt(1, 0), "W/N");
}

TEST_F(UiTest, PolishLettersFoldForTheFirstLetter) {
  // "Łódź" and "Zakup" in code page 852; the key typed is the small "ł".
  script_->text("ł").key(K_ENTER);
  ChoiceList list(0, 0, 3, 9, {"Zakup", "Łódź"_cp852, "Alfa"});
  EXPECT_EQ(list.run(), 2);
}

TEST_F(UiTest, StartItemAndWindowRow) {
  script_->key(K_ENTER);
  ChoiceList list(0, 0, 2, 9, letters());
  // Item 5 is placed on window row 1, so the window has to begin with item 4.
  list.setStart(5, 1);
  EXPECT_EQ(list.run(), 5);
  EXPECT_EQ(list.windowRow(), 1);
  EXPECT_EQ(screen().rowText(0).substr(0, 5), "Delta");
}

// Records what the user function saw and answers from a script of its own.
struct Recorder {
  std::vector<ChoiceMode> modes;  // idle calls left out
  std::vector<int> keysSeen;
  ChoiceAnswer operator()(ui::ChoiceState& s) {
    if (s.mode == ChoiceMode::Idle) return ChoiceAnswer::Continue;
    modes.push_back(s.mode);
    keysSeen.push_back(s.key);
    if (s.key == K_ENTER) return ChoiceAnswer::Select;
    if (s.key == K_ESC) return ChoiceAnswer::Abort;
    if (s.key == K_F5) {
      s.setCurrent(2);
      return ChoiceAnswer::Continue;
    }
    if (s.key == 'g') return ChoiceAnswer::GoToLetter;
    return ChoiceAnswer::Continue;
  }
};

TEST_F(UiTest, UserFunctionSeesEdgesAndKeysAndItsAnswersAreObeyed) {
  script_->key(K_UP).key(K_END).key(K_DOWN).key('x').key('g').key(K_ENTER);
  Recorder rec;
  ChoiceList list(0, 0, 2, 9, letters());
  // The lambda refers to rec, so the calls are recorded in it and not in a copy held by the list.
  list.setUserFunction([&](ui::ChoiceState& s) { return rec(s); });
  EXPECT_EQ(list.run(), 3);  // "g" went to Gamma, Enter selected it
  // Up on the first item and Down on the last are reported as edges, while End moves and is not
  // reported. The keys x, g and Enter come as key exceptions, and Enter selects through the
  // recorder's answer.
  std::vector<ChoiceMode> want = {ChoiceMode::HitTop, ChoiceMode::HitBottom, ChoiceMode::KeyException,
                                  ChoiceMode::KeyException, ChoiceMode::KeyException};
  EXPECT_EQ(rec.modes, want);
  EXPECT_EQ(rec.keysSeen, (std::vector<int>{K_UP, K_DOWN, 'x', 'g', K_ENTER}));
}

TEST_F(UiTest, UserFunctionSetsTheCurrentItemAndAborts) {
  script_->key(K_F5).key(K_ESC);
  Recorder rec;
  ChoiceList list(0, 0, 2, 9, letters());
  list.setUserFunction([&](ui::ChoiceState& s) { return rec(s); });
  EXPECT_EQ(list.run(), 0);
  EXPECT_EQ(list.current(), 2);
}

TEST_F(UiTest, IdleCallComesBeforeTheFirstWait) {
  ChoiceList list(0, 0, 2, 9, letters());
  int idleCalls = 0;
  // No key is queued, so run() has to return on this first idle call. Select takes the current
  // item, which setCurrent(4) has just changed.
  list.setUserFunction([&](ui::ChoiceState& s) {
    EXPECT_EQ(s.mode, ChoiceMode::Idle);
    ++idleCalls;
    s.setCurrent(4);
    return ChoiceAnswer::Select;
  });
  EXPECT_EQ(list.run(), 4);  // no key was needed
  EXPECT_EQ(idleCalls, 1);
}

TEST_F(UiTest, NoSelectableItemTellsTheUserFunctionAndReturnsZero) {
  ChoiceList list(0, 0, 2, 9, letters());
  list.setAllSelectable(false);
  std::vector<ChoiceMode> modes;
  list.setUserFunction([&](ui::ChoiceState& s) {
    modes.push_back(s.mode);
    return ChoiceAnswer::Select;
  });
  // The function answers Select, but with nothing selectable the result is still 0, after a single
  // call.
  EXPECT_EQ(list.run(), 0);
  EXPECT_EQ(modes, std::vector<ChoiceMode>{ChoiceMode::NoItem});
}

TEST_F(UiTest, HotKeysRunInsideTheWaitAndMouseReachesTheUserFunction) {
  keys().setEventMask(kMaskAll);
  int hotArg = 0;
  // The hot key runs while the list waits: Down has made item 2 current, F2 hands that number to
  // the block, and the wait goes on to the click.
  keys().hotKeys().set(K_F2, rt::makeBlock([&](rt::Args& a) {
                         hotArg = static_cast<int>(a[0].numOr());
                         return rt::Value();
                       }));
  script_->key(K_DOWN).key(K_F2).mouse(K_LBUTTONDOWN, 1, 3);
  ChoiceList list(0, 0, 2, 9, letters());
  int mouseRow = -1;
  list.setUserFunction([&](ui::ChoiceState& s) {
    if (s.mode == ChoiceMode::KeyException && s.key == K_LBUTTONDOWN) {
      mouseRow = s.event.row;
      return ChoiceAnswer::Select;
    }
    return ChoiceAnswer::Continue;
  });
  EXPECT_EQ(list.run(), 2);
  EXPECT_EQ(hotArg, 2);  // the handler got the current item
  EXPECT_EQ(mouseRow, 1);
}

// --- the prompt-line menu ---

struct PromptCase {
  const char* name;
  std::vector<int> keys;
  bool wrap;
  int result;
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

// From prompt 1, three rights give 2, 3 and, with wrap, 1; without wrap the last prompt stays
// current. A matching first letter ends the menu with no Enter.
const PromptCase kPrompts[] = {
    {"right wraps to the first", {K_RIGHT, K_RIGHT, K_RIGHT, K_ENTER}, true, 1},
    {"right stops at the last without wrap", {K_RIGHT, K_RIGHT, K_RIGHT, K_ENTER}, false, 3},
    {"left wraps to the last", {K_LEFT, K_ENTER}, true, 3},
    {"first letter chooses at once", {'n'}, true, 2},
    {"Esc gives zero", {K_RIGHT, K_ESC}, true, 0},
    {"End and Enter", {K_END, K_ENTER}, true, 3},
};

class PromptMenus : public UiTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptMenus, KeysChoose) {
  const PromptCase& c = GetParam();
  rt::sets().wrap = c.wrap;
  for (int k : c.keys) script_->key(k);
  ui::PromptMenu menu({{5, 2, "Tak"}, {5, 8, "Nie"}, {5, 14, "Anuluj"}});
  EXPECT_EQ(menu.run(), c.result);
  EXPECT_EQ(screen().rowText(5).substr(2, 18), "Tak   Nie   Anuluj");
  if (c.result > 0) {
    EXPECT_EQ(script_->colourAt(5, c.result == 1 ? 2 : c.result == 2 ? 8 : 14), "N/W");
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PromptMenus, ::testing::ValuesIn(kPrompts), [](const auto& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

TEST_F(UiTest, PromptMenuKeyHandlerGoesFirst) {
  script_->key(K_F1).key(K_ENTER);
  ui::PromptMenu menu({{0, 0, "Tak"}, {0, 5, "Nie"}});
  int f1 = 0;
  menu.setKeyHandler([&](int key, ui::PromptMenu& m) {
    // Returning false leaves Enter to the menu itself. Returning true for F1 means the key is used
    // up, and the prompt set here is the one Enter then takes.
    if (key != K_F1) return false;
    ++f1;
    m.setCurrent(2);
    return true;
  });
  EXPECT_EQ(menu.run(), 2);
  EXPECT_EQ(f1, 1);
}

}  // namespace
