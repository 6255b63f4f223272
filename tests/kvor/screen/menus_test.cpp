#include "kvor/screen/menus.h"

#include <gtest/gtest.h>

#include <vector>

#include "dialog_fixture.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using namespace term;
using MenuTest = testing::DialogTest;

// Items as a menu routine builds them: an item whose level the user lacks is
// blanked but keeps its index (level 0 is the highest; the user has
// `userLevel`).
rt::Value menuFor(int userLevel) {
  struct Entry {
    const char *text;
    int level;
  };
  const Entry entries[] = {{"0 Powrót"_cp852, 9}, {"1 Cennik", 5}, {"2 Przeniesienie", 2}, {"3 Pobranie", 2},
                           {"4 Definiowanie", 5}, {"5 Zestaw", 5}, {"A Administracja", 5}};
  rt::ArrayRef items = rt::Array::make();
  for (const Entry &e : entries) items->add(userLevel <= e.level ? rt::Value(e.text) : rt::Value(""));
  return rt::Value(items);
}

TEST_F(MenuTest, VerticalMenuGivesTheCallersIndex) {
  struct Case {
    const char *name;
    int userLevel;
    std::vector<int> keys;
    rt::Value current;
    int expected;
  };
  const Case cases[] = {
      {"Esc gives 0", 0, {K_ESC}, {}, 0},
      {"Enter on the first shown item", 0, {K_ENTER}, {}, 1},
      {"highlight starts on the caller's index", 0, {K_ENTER}, rt::Value(4), 4},
      {"an index not shown starts on the first", 3, {K_ENTER}, rt::Value(3), 1},
      {"fourth shown item skips the blanked ones", 3, {K_DOWN, K_DOWN, K_DOWN, K_ENTER}, {}, 6},
      {"up from the first wraps to the last", 3, {K_UP, K_ENTER}, {}, 7},
      {"a letter chooses at once", 3, {'a'}, {}, 7},
      {"a letter of a blanked item is ignored", 3, {'2', K_END, K_ENTER}, {}, 7},
      {"End and Home", 0, {K_END, K_HOME, K_ENTER}, {}, 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (int k : c.keys) script().key(k);
    EXPECT_EQ(VACHOICE(3, 2, menuFor(c.userLevel), c.current, "Menu"), c.expected);
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

TEST_F(MenuTest, VerticalMenuIsDrawnPackedAndLeftOnScreen) {
  rt::Value items = rt::arrayOf({"1 Jeden", "", "3 Trzy", {}, "5 Pięć"_cp852});
  script().key(K_DOWN).key(K_ENTER);
  EXPECT_EQ(VACHOICE(5, 10, items, {}, "Tytuł"_cp852), 3);
  // Three shown items between the frame lines, padded to the longest; the
  // chosen one in C_I.
  EXPECT_EQ(script().rowBytes(5).substr(10, 11), "┌─ Tytuł ─┐"_cp852);
  EXPECT_EQ(script().rowBytes(6).substr(10, 11), "\xB3 1 Jeden \xB3");
  EXPECT_EQ(script().rowBytes(7).substr(10, 11), "\xB3 3 Trzy  \xB3");
  EXPECT_EQ(script().rowBytes(8).substr(10, 11), "│ 5 Pięć  │"_cp852);
  EXPECT_EQ(script().rowBytes(9).substr(10, 11), "\xC0" + std::string(9, '\xC4') + "\xD9");
  EXPECT_EQ(script().colourAt(7, 12), "N/BG*");  // C_I: other input fields' role
  EXPECT_EQ(script().colourAt(6, 12), "B+/W");   // C_R: inactive menu
}

TEST_F(MenuTest, LetterOfTwoItemsChoosesTheUpperOne) {
  script().key('p');
  EXPECT_EQ(VACHOICE(1, 1, rt::arrayOf({"Zapis", "Pierwszy", "Poprawka"})), 2);
}

TEST_F(MenuTest, HotKeyGetsThePositionAmongShownItems) {
  int seen = 0;
  keys().hotKeys().set(K_F2, rt::makeBlock([&](rt::Args &a) {
                         seen = static_cast<int>(a[0].numOr());
                         return rt::Value();
                       }));
  script().key(K_DOWN).key(K_F2).key(K_ENTER);
  EXPECT_EQ(VACHOICE(1, 1, rt::arrayOf({"", "A", "", "B"})), 4);
  EXPECT_EQ(seen, 2);  // B is the second shown item, the caller's fourth
}

TEST_F(MenuTest, KeybKeysGoOnePerMenu) {
  rt::Value items = rt::arrayOf({"0 Koniec", "1 Cennik", "2 Grupy"});
  SETKBUFFER(rt::Value(std::string("21")));
  SETKBUFFER(rt::Value(5));  // not a text: the keys stay
  EXPECT_EQ(VACHOICE(3, 2, items), 3);
  EXPECT_EQ(keyBuffer(), "1");
  EXPECT_EQ(VACHOICE(3, 2, items), 2);
  EXPECT_EQ(keyBuffer(), "");
  // With the keys used up the menu waits for the keyboard again.
  script().key(K_ESC);
  EXPECT_EQ(VACHOICE(3, 2, items), 0);
  // The menu bar takes no "KEYB=" keys.
  SETKBUFFER(rt::Value(std::string("2")));
  script().key(K_ENTER);
  EXPECT_EQ(HACHOICE(2, 0, {}, items), 1);
  EXPECT_EQ(keyBuffer(), "2");
  SETKBUFFER(rt::Value(std::string()));
}

TEST_F(MenuTest, MenuBarSkipsItemsPastTheEdge) {
  std::string wide(70, 'W');
  rt::Value items = rt::arrayOf({"Szukaj", rt::Value(wide), "", "Zakończ"_cp852, "Xyz"});
  // From column 10 there are 71 columns: "Szukaj " takes 7, the wide item would
  // pass the edge and is skipped, the later short ones still fit.
  script().key(K_RIGHT).key(K_RIGHT).key(K_ENTER);
  EXPECT_EQ(HACHOICE(2, 10, {}, items), 5);
  EXPECT_EQ(script().rowBytes(2).substr(10, 19), "Szukaj Zakończ Xyz "_cp852);
  script().key(K_ESC);
  EXPECT_EQ(HACHOICE(2, 10, rt::Value(3), items), 0);
  EXPECT_EQ(script().rowBytes(2).substr(10, 25), "Szukaj   Zakończ   Xyz   "_cp852);
}

TEST_F(MenuTest, MouseMovesAndChooses) {
  rt::Value items = rt::arrayOf({"Pierwszy", "Drugi", "Trzeci"});
  // A click on the third item's row moves there; a double click inside chooses
  // it.
  script().mouse(K_LBUTTONDOWN, 4, 8).mouse(K_LDBLCLK, 4, 8);
  EXPECT_EQ(VACHOICE(1, 5, items), 3);
  // A click on the frame row leaves the highlight; the reverse double click is
  // Esc.
  script().mouse(K_LBUTTONDOWN, 1, 8).key(K_ENTER);
  EXPECT_EQ(VACHOICE(1, 5, items), 1);
  script().mouse(K_RDBLCLK, 2, 8);
  EXPECT_EQ(VACHOICE(1, 5, items), 0);
  EXPECT_EQ(keys().lastKey(), K_ESC);
}

}  // namespace
}  // namespace kvor
