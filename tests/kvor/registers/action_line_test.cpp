// The form engine's action line on the head-less screen: which actions it shows and where, what
// keys, letters and clicks give back, hot-key blocks, and the windowed register's changes to the
// actions.
#include "kvor/registers/action_line.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kvor/registers/form_engine.h"
#include "kvor/registers/form_state.h"
#include "kvor/registers/register_list.h"
#include "register_fixture.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using namespace term;

constexpr int kRow = 2;

rt::Value allActions() {
  return rt::arrayOf({"Szukaj", std::string("Następny"_cp852), "Poprzedni", "Dopisz", "Aktualizuj", "Kasuj",
                      std::string("Różne"_cp852), "Wydrukuj", "F-spec", std::string("Zakończ"_cp852)});
}

rt::Value without(std::initializer_list<int> hidden) {
  rt::Value texts = allActions();
  for (int n : hidden) texts.array()->at(size_t(n)) = rt::Value(0);
  return texts;
}

class ActionLine : public testing::RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    menuChanged() = false;
    // The form's list window: rows 5 to 9, columns 1 to 40, the current record on its third row.
    keptWindow_ = SETXY(rt::arrayOf({rt::Value(5), rt::Value(1), rt::Value(9), rt::Value(40)}));
    keptPosition_ = SETPOSITION(rt::Value(2));
    keptBarRow_ = MW_LINIA();
    // Five records of one line each, as a run of the form sets them.
    form::Part& active = form::activePart();
    keptLines_ = std::exchange(active.lines, 1);
    keptRows_ = std::exchange(active.rows, 5);
  }
  void TearDown() override {
    keys().hotKeys().remove(K_F5);
    SETXY(keptWindow_);
    SETPOSITION(rt::Value(keptPosition_));
    form::activePart().lines = keptLines_;
    form::activePart().rows = keptRows_;
    MW_LINIA(keptBarRow_);
    RegisterTest::TearDown();
  }

  int choose(const rt::Value& texts, const rt::Value& current = rt::Value(1), int column = 0,
             const rt::Value& spacing = {}) {
    return EWCHOICE(kRow, column, spacing, texts, previous_, current, {});
  }
  std::string line(int from = 0, int count = 80) { return cells(kRow, from, count); }
  // The variables of a running form's line: all ten actions, `chosen` the last one chosen, the line
  // from column 0 with one blank between actions.
  static void declareFormsLine(rt::Scope& scope, int chosen) {
    scope.declare("AM_K", allActions());
    scope.declare("MW_K", rt::Value(chosen));
    scope.declare("MW_POCZ", rt::Value(0));
    scope.declare("MW_ODST", rt::Value(1));
  }

  rt::Value previous_ = rt::Value(1);
  rt::Value keptWindow_;
  int keptPosition_ = 0;
  int keptLines_ = 0;
  int keptRows_ = 0;
  int keptBarRow_ = 0;
};

TEST_F(ActionLine, ShowsTheActionsThatHaveTextsAndThoseThatFit) {
  struct Case {
    const char* name;
    rt::Value texts;
    int column;
    rt::Value spacing;
    std::string shown;  // the row from the start column on, trimmed
  };
  std::string wide(62, 'W');
  rt::Value fitting = rt::arrayOf({"Szukaj", rt::Value(wide), "Kasuj", "Koniec"});
  rt::Value tight = rt::arrayOf({rt::Value(std::string(55, 'A')), "Kasuj", "Kon"});
  const Case cases[] = {
      {"all ten with one blank",
       allActions(),
       0,
       {},
       "Szukaj Następny Poprzedni Dopisz Aktualizuj Kasuj Różne Wydrukuj F-spec Zakończ"},
      {"hidden actions leave no gap",
       without({2, 3, 7}),
       0,
       {},
       "Szukaj Dopisz Aktualizuj Kasuj Wydrukuj F-spec Zakończ"},
      {"three blanks apart", without({2, 3, 4, 5, 6, 7, 8, 9}), 0, rt::Value(3), "Szukaj   Zakończ"},
      // From column 12, 69 columns: "Szukaj " takes 7, the wide one would pass the edge, the later
      // short ones still fit.
      {"an item past the edge is left out", fitting, 12, {}, "Szukaj Kasuj Koniec"},
      // From column 20, 61 columns: after the first item 5 are left, enough for "Kasuj" but not for
      // its blank.
      {"the blank after an item counts", tight, 20, {}, std::string(55, 'A') + " Kon"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_->key(K_ENTER);
    EXPECT_EQ(choose(c.texts, rt::Value(1), c.column, c.spacing), 1);
    EXPECT_EQ(rt::TRIM(line(c.column, 80 - c.column)), c.shown);
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

TEST_F(ActionLine, KeysAndLettersGiveActionsAndMoves) {
  struct Case {
    const char* name;
    rt::Value texts;
    std::vector<int> keys;
    rt::Value current;
    int expected;
  };
  const Case cases[] = {
      {"Enter on the current action", allActions(), {K_ENTER}, rt::Value(5), 5},
      {"Esc chooses the current action too", allActions(), {K_ESC}, rt::Value(3), 3},
      {"\"d\" chooses Dopisz at once", allActions(), {'d'}, rt::Value(1), 4},
      {"a capital letter as well", allActions(), {'K'}, rt::Value(1), 6},
      {"\"d\" does nothing while Dopisz is hidden", without({4}), {'d', K_ENTER}, rt::Value(1), 1},
      {"a key of no action is ignored", allActions(), {'x', K_ENTER}, rt::Value(2), 2},
      {"only Zakończ left: Esc chooses it", without({1, 2, 3, 4, 5, 6, 7, 8, 9}), {K_ESC}, rt::Value(1), 10},
      {"Right to the next shown action", without({2}), {K_RIGHT, K_ENTER}, rt::Value(1), 3},
      {"Left from the first goes round to the last", allActions(), {K_LEFT, K_ENTER}, rt::Value(1), 10},
      {"Right from the last goes round to the first", allActions(), {K_RIGHT, K_ENTER}, rt::Value(10), 1},
      {"Up", allActions(), {K_UP}, rt::Value(1), 11},
      {"Down", allActions(), {K_DOWN}, rt::Value(1), 12},
      {"Home", allActions(), {K_HOME}, rt::Value(1), 13},
      {"End", allActions(), {K_END}, rt::Value(1), 14},
      {"PgDn", allActions(), {K_PGDN}, rt::Value(1), 17},
      {"PgUp", allActions(), {K_PGUP}, rt::Value(1), 18},
      {"F2 switches parts", allActions(), {K_F2}, rt::Value(1), 19},
      {"a current action past the texts starts on the previous one",
       allActions(),
       {K_ENTER},
       rt::Value(23),
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    previous_ = rt::Value(7);
    for (int k : c.keys) script_->key(k);
    EXPECT_EQ(choose(c.texts, c.current), c.expected);
    EXPECT_EQ(script_->pendingSteps(), 0u);
    // A chosen action is kept as the previous one; a move leaves it.
    EXPECT_EQ(previous_.numOr(0), c.expected <= 10 ? c.expected : 7);
  }
}

TEST_F(ActionLine, ClicksOnTheFormsWindowGiveMoves) {
  struct Case {
    const char* name;
    int row, col;
    int expected;
    int rows;  // asked for by 20 and 21
  };
  // The window is rows 5 to 9 and columns 1 to 40; its marks are in column 41; the current record
  // is on row 7.
  const Case cases[] = {
      {"the bottom mark", 9, 41, 12, 0},
      {"the top mark", 5, 41, 11, 0},
      {"two rows below the current one", 9, 10, 21, 2},
      {"one row below", 8, 1, 21, 1},
      {"two rows above", 5, 40, 20, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_->mouse(K_LBUTTONDOWN, c.row, c.col);
    EXPECT_EQ(choose(allActions()), c.expected);
    if (c.rows > 0) {
      EXPECT_EQ(ewchoiceRows(), c.rows);
    }
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

TEST_F(ActionLine, ClicksElsewhereMoveAlongTheLine) {
  // On the current record and outside the window the click moves the highlight to the action under
  // it ("Kasuj" from column 44 on), or leaves it where it was.
  script_->mouse(K_LBUTTONDOWN, 7, 10).key(K_ENTER);
  EXPECT_EQ(choose(allActions(), rt::Value(2)), 2);
  script_->mouse(K_LBUTTONDOWN, kRow, 45).key(K_ENTER);
  EXPECT_EQ(choose(allActions()), 6);
  script_->mouse(K_LBUTTONDOWN, 15, 60).key(K_ENTER);
  EXPECT_EQ(choose(allActions(), rt::Value(3)), 3);
  // A double click on an action chooses it.
  script_->mouse(K_LDBLCLK, kRow, 8);
  EXPECT_EQ(choose(allActions()), 2);
  // A single-record part has no rows to click on.
  SETXY(rt::arrayOf({rt::Value(5), rt::Value(1), rt::Value(5), rt::Value(40)}));
  SETPOSITION(rt::Value(0));
  form::activePart().lines = 0;
  form::activePart().rows = 0;
  script_->mouse(K_LBUTTONDOWN, 5, 10).key(K_ENTER);
  EXPECT_EQ(choose(allActions(), rt::Value(4)), 4);
  EXPECT_EQ(script_->pendingSteps(), 0u);
}

TEST_F(ActionLine, AHotKeyBlocksResultIsTheLinesResult) {
  struct Case {
    const char* name;
    std::function<void(rt::Value&)> block;
    int expected;
  };
  const Case cases[] = {
      {"a block that leaves the result: show again", [](rt::Value&) {}, 99},
      {"a block that sets it", [](rt::Value& result) { result = rt::Value(7); }, 7},
      {"a block that sets a move", [](rt::Value& result) { result = rt::Value(12); }, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keys().hotKeys().set(K_F5, rt::makeBlock([&c](rt::Args& a) {
                           rt::Value result = a[0];
                           c.block(result);
                           a.set(0, result);
                           return rt::Value();
                         }));
    previous_ = rt::Value(3);
    script_->key(K_F5);
    EXPECT_EQ(choose(allActions()), c.expected);
    EXPECT_EQ(previous_.numOr(0), 3);
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

TEST_F(ActionLine, AHotKeyThatHidesAnActionRebuildsTheLine) {
  rt::Scope scope;
  declareFormsLine(scope, 5);
  keys().hotKeys().set(K_F5, rt::makeBlock([](rt::Args&) {
                         DELMENU(2);
                         return rt::Value();
                       }));
  script_->key(K_F5);
  EXPECT_EQ(choose(rt::Variables::get("AM_K")), 99);
  EXPECT_FALSE(menuChanged());
  EXPECT_EQ(rt::TRIM(line()), "Szukaj Poprzedni Dopisz Aktualizuj Kasuj Różne Wydrukuj F-spec Zakończ");
  // The rebuilt line answers letters of what it shows now.
  script_->key('n').key(K_ENTER);
  EXPECT_EQ(choose(rt::Variables::get("AM_K")), 1);
  EXPECT_EQ(listInt("MW_K"), 4);
}

TEST_F(ActionLine, HidingGivingBackAndRenamingActions) {
  rt::Scope scope;
  declareFormsLine(scope, 4);
  MW_LINIA(kRow);
  // Hiding an action at or before the highlighted one moves MW_K down with it.
  EXPECT_EQ(DELMENU(4), 3);
  EXPECT_TRUE(menuChanged());
  EXPECT_EQ(rt::TRIM(line()), "Szukaj Następny Poprzedni Aktualizuj Kasuj Różne Wydrukuj F-spec Zakończ");
  EXPECT_EQ(DELMENU(9), 3);
  EXPECT_EQ(rt::TRIM(line()), "Szukaj Następny Poprzedni Aktualizuj Kasuj Różne Wydrukuj Zakończ");
  menuChanged() = false;
  // The renamed action shows from the next drawing on; giving it back puts its own text back.
  EXPECT_EQ(PUTMENU(7, rt::Value("Grupa")).textOr(), "Różne"_cp852);
  EXPECT_FALSE(menuChanged());
  EXPECT_EQ(rt::TRIM(line()), "Szukaj Następny Poprzedni Aktualizuj Kasuj Różne Wydrukuj Zakończ");
  EXPECT_EQ(RESTMENU(4), 3);
  EXPECT_TRUE(menuChanged());
  EXPECT_EQ(rt::TRIM(line()), "Szukaj Następny Poprzedni Dopisz Aktualizuj Kasuj Grupa Wydrukuj Zakończ");
  EXPECT_EQ(RESTMENU(7), 3);
  EXPECT_EQ(rt::Variables::get("AM_K").array()->at(7).textOr(), "Różne"_cp852);
  // Numbers outside the actions change nothing.
  EXPECT_EQ(DELMENU(11), 3);
  EXPECT_TRUE(PUTMENU(0, rt::Value("X")).isNil());
  EXPECT_EQ(rt::Variables::get("AM_K").array()->size(), 10u);
}

}  // namespace
}  // namespace kvor
