// The pick lists: a table browse limited by a scope or a condition, an empty one, the array browse
// with its search, the window layout and the key names.
#include "kvor/registers/pick_lists.h"

#include <gtest/gtest.h>

#include "kvor/registers/register_groups.h"
#include "register_fixture.h"
#include "term/keys.h"

namespace kvor {
namespace {

// Each browse is driven by queued input: a test first puts key and mouse steps on the head-less
// terminal's script, then makes the browse call, which uses them up and returns the number of the
// chosen record or array row, or 0 when nothing is chosen. Expected record numbers follow from the
// order in which the fixture's rows are listed: A01..A10 are 1 to 10, B01..B15 are 11 to 25 and
// C01..C05 are 26 to 30. Cases of one test share the script and the work area, so steps left over
// from one would reach the next. The window layout and key name tests queue nothing and check
// returned values directly.
class PickLists : public testing::RegisterTest {
 protected:
  static rt::Value columns() {
    // Each column is a heading, the expression that gives its cells, and a picture; the "@!" on
    // the code column is what turns typed letters to upper case in a search.
    return rt::Value(rt::Array::of({rt::Value(rt::Array::of({"Kod", "CE->SWW", "@!"})),
                                    rt::Value(rt::Array::of({"Nazwa", "CE->NAZWA", ""}))}));
  }
  // The third element turns the search on and the fourth is the scope's value; an empty scope
  // leaves the whole table listed.
  static rt::Value seek(const rt::Value& scope) { return rt::Value(rt::Array::of({"", "", 1, scope})); }
  static rt::Value block(std::function<rt::Value()> fn) {
    return rt::Value(std::make_shared<rt::NativeBlock>([fn](rt::Args&) { return fn(); }));
  }
  // The first four arguments are the window's top, left, bottom and right; left empty here, so the
  // browse places its own window.
  int browse(const rt::Value& seekColumns, const rt::Value& condition = {}) {
    return KVORBROWSE({}, {}, {}, {}, columns(), seekColumns, rt::Value("Ceny"), {}, {}, condition);
  }
};

TEST_F(PickLists, TableBrowseByScopeConditionAndEmpty) {
  struct Case {
    const char* name;
    rt::Value scope;
    std::function<rt::Value()> condition;
    std::vector<int> keys;
    int chosen;
  };
  // Reads the current record each time it is called, so its answer depends on where the browse has
  // moved the work area.
  auto startsWithB = [] { return rt::Value(workAreas().current().get(0).text()[0] == 'B'); };
  auto nothing = [] { return rt::Value(false); };
  // For scope "B", typing 1 and 2 looks for B12, which is record 10 + 12 = 22. Without a scope the
  // letter must be typed too: b, 0, 7 reaches B07, record 17.
  const std::vector<Case> cases = {
      {"Enter on the scope's first record", "C", nullptr, {term::K_ENTER}, 26},
      {"Ctrl+PgDn goes to the scope's last record", "C", nullptr, {term::K_CTRL_PGDN, term::K_ENTER}, 30},
      {"PgDn at the scope's end stays in it",
       "C",
       nullptr,
       {term::K_CTRL_PGDN, term::K_PGDN, term::K_DOWN, term::K_ENTER},
       30},
      {"typing follows the scope's value", "B", nullptr, {'1', '2', term::K_ENTER}, 22},
      {"lower case is turned upper by the picture", rt::Value(), nullptr, {'b', '0', '7', term::K_ENTER}, 17},
      {"Backspace takes a letter back",
       rt::Value(),
       nullptr,
       {'c', '0', '4', term::K_BS, '2', term::K_ENTER},
       27},
      {"a condition lists only what holds", rt::Value(), startsWithB, {term::K_CTRL_PGDN, term::K_ENTER}, 25},
      {"a condition's first record", rt::Value(), startsWithB, {term::K_UP, term::K_ENTER}, 11},
      {"a scope with no record returns 0", "X", nullptr, {term::K_ENTER}, 0},
      {"a condition that never holds returns 0", rt::Value(), nothing, {term::K_ENTER}, 0},
      {"Esc returns 0", "C", nullptr, {term::K_DOWN, term::K_ESC}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k : c.keys) script_->key(k);
    // The previous case left the work area on some other record; every case starts from the top.
    workAreas().current().goTop();
    EXPECT_EQ(browse(seek(c.scope), c.condition ? block(c.condition) : rt::Value()), c.chosen);
    // Holds for the empty lists as well: their queued Enter must be consumed although there is
    // nothing to choose.
    EXPECT_EQ(script_->pendingSteps(), 0u);
    EXPECT_EQ(browseDepth(), 0);
  }
}

TEST_F(PickLists, TheBrowseShowsTheScopesRowsUnderItsTitle) {
  // Each step waits until the screen shows the text; a browse that drew nothing leaves them waiting.
  script_->untilScreenShows(" Ceny ").untilScreenShows("C05    Nazwa C05").key(term::K_ESC);
  EXPECT_EQ(browse(seek("C")), 0);
  EXPECT_EQ(script_->pendingSteps(), 0u);
  EXPECT_FALSE(script_->shows("Nazwa C05"));  // the screen under the window came back
}

TEST_F(PickLists, ArrayBrowseSearchesTextCellsOnly) {
  // The result is the row's position, and the second cells hold the same numbers 1 to 4 to make
  // the expected values easy to read.
  rt::Value rows = rt::Value(rt::Array::of(
      {rt::Value(rt::Array::of({"Alfa", 1})), rt::Value(rt::Array::of({12, 2})),  // not text: never matches
       rt::Value(rt::Array::of({"Beta", 3})), rt::Value(rt::Array::of({"Bezik", 4}))}));
  rt::Value cols = rt::Value(rt::Array::of(
      {rt::Value(rt::Array::of({"Nazwa", "1", ""})), rt::Value(rt::Array::of({"Nr", "2", "99"}))}));
  struct Case {
    const char* name;
    std::vector<int> keys;
    int chosen;
  };
  // B and e stop at Beta, row 3, and z moves on to Bezik, row 4. Ctrl+Enter gives -1 whatever row
  // is highlighted, here the second.
  const std::vector<Case> cases = {
      {"typing finds the first match below", {'B', 'e', 'z', term::K_ENTER}, 4},
      {"the row of a number is skipped", {'1', term::K_ENTER}, 1},
      {"Ctrl+Enter", {term::K_DOWN, term::K_CTRL_ENTER}, -1},
      {"Esc", {term::K_ESC}, 0},
      {"Down twice", {term::K_DOWN, term::K_DOWN, term::K_ENTER}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (int k : c.keys) {
      script_->key(k);
      // A search that finds nothing waits on its message.
      if (c.keys.size() == 2 && k == '1') script_->key(' ');
    }
    rt::Value setup = rt::Value(rt::Array::of({"", "", 1}));
    rt::Value array = rows;
    EXPECT_EQ(KVORABROWSE({}, {}, {}, {}, cols, setup, rt::Value("Lista"), array), c.chosen);
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

// The setup has no third element. Had the B been searched for, the highlight would have moved to
// Beta and the result would be 2.
TEST_F(PickLists, AnArrayBrowseWithoutASearchColumnIgnoresLetters) {
  rt::Value rows =
      rt::Value(rt::Array::of({rt::Value(rt::Array::of({"Alfa"})), rt::Value(rt::Array::of({"Beta"}))}));
  rt::Value cols = rt::Value(rt::Array::of({rt::Value(rt::Array::of({"Nazwa", "1", ""}))}));
  script_->key('B').key(term::K_ENTER);
  rt::Value setup = rt::Value(rt::Array::of({"", ""}));
  EXPECT_EQ(KVORABROWSE({}, {}, {}, {}, cols, setup, rt::Value("Lista"), rows), 1);
}

// Both lists in a window from row 2, column 10 to row 14, column 50: the rows of the list from
// screen row 4 (under the headings on row 3), the scroll marks in column 49 on rows 3 and 12.
TEST_F(PickLists, TheMouseButtonMovesTheHighlightAndADoubleClickChooses) {
  struct Click {
    int code, row, col;
  };
  struct Case {
    const char* name;
    std::vector<Click> clicks;
    std::vector<int> keys;  // after the clicks
    int chosen;             // the record; the array's row is the same number
  };
  const int click = term::K_LBUTTONDOWN, twice = term::K_LDBLCLK;
  // A click's row maps to the list as screen row - 4 + 1: row 6 is item 3, row 8 item 5 and row 12
  // item 9. In the case of two clicks, row 7 highlights item 4 and the upper mark then moves back
  // to item 3.
  const std::vector<Case> cases = {
      {"a click on the third row", {{click, 6, 20}}, {term::K_ENTER}, 3},
      {"a double click chooses the fifth", {{twice, 8, 20}}, {}, 5},
      {"the mark on the last row moves one down", {{click, 12, 49}}, {term::K_ENTER}, 2},
      {"a click on the last row", {{click, 12, 48}}, {term::K_ENTER}, 9},
      {"the mark on the first row moves one up", {{click, 7, 20}, {click, 3, 49}}, {term::K_ENTER}, 3},
      {"a click outside the list moves nothing", {{click, 20, 20}}, {term::K_ENTER}, 1},
  };
  rt::ArrayRef rows = rt::Array::make();
  // Twelve rows, more than the nine that fit on screen rows 4 to 12.
  for (int i = 1; i <= 12; ++i) rows->add(rt::Value(rt::Array::of({"Wiersz " + std::to_string(i)})));
  const rt::Value arrayColumns(rt::Array::of({rt::Value(rt::Array::of({"Nazwa", "1", ""}))}));
  const rt::Value top(2), left(10), bottom(14), right(50);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool array : {false, true}) {
      SCOPED_TRACE(array ? "array" : "table");
      // The ninth item stands on the last visible row, so the clicks wait until the list is drawn
      // down to there.
      script_->untilScreenShows(array ? "Wiersz 9" : "A09");
      for (const Click& k : c.clicks) script_->mouse(k.code, k.row, k.col);
      for (int k : c.keys) script_->key(k);
      workAreas().current().goTop();
      rt::Value setup(rt::Array::of({"", ""})), copy(rows);
      // With no scope the table starts at A01, record 1, so a record number equals its place in
      // the list and one expected value serves both browses.
      EXPECT_EQ(array ? KVORABROWSE(top, left, bottom, right, arrayColumns, setup, rt::Value("Lista"), copy)
                      : KVORBROWSE(top, left, bottom, right, columns(), seek({}), rt::Value("Ceny")),
                c.chosen);
      EXPECT_EQ(script_->pendingSteps(), 0u);
    }
  }
}

TEST_F(PickLists, TheCentredWindowOfFortyRecords) {
  int width = 0;
  bool tooWide = false;
  rt::ArrayRef w = UST_WSP(columns(), 40, width, tooWide);
  EXPECT_EQ(w->get(1).num(), 3);
  // Forty records exceed the limit, so the height comes from 18 + 4 = 22 and the window runs from
  // row 3 to row 25.
  EXPECT_EQ(w->get(3).num() - w->get(1).num(), 22);  // 18 rows at most, plus 4
  EXPECT_FALSE(tooWide);
  int count = 0, longest = 0;
  // Only the semicolon splits lines: "trzy cztery" stays whole and is the longest, 4 + 1 + 6 = 11
  // characters.
  rt::ArrayRef lines = FRMHEAD("jeden;dwa;trzy cztery", count, longest);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(longest, 11);
}

TEST(KeyNames, FunctionKeys) {
  struct Case {
    int code;
    const char* name;
  };
  // F1 stands apart at 28, while F2 to F10 run from -1 to -9. The shifted sets up to F10 follow in
  // tens: Shift from -10, Ctrl from -20, Alt from -30. F11 and F12 have codes of their own from
  // -40 down. Codes without a name, such as 0 or a plain letter, give an empty text.
  const Case cases[] = {{28, "F1"},        {-1, "F2"},        {-9, "F10"},        {-40, "F11"},
                        {-41, "F12"},      {-10, "Shift+F1"}, {-43, "Shift+F12"}, {-20, "Ctrl+F1"},
                        {-45, "Ctrl+F12"}, {-30, "Alt+F1"},   {-39, "Alt+F10"},   {-47, "Alt+F12"},
                        {30, "Ctrl+PgDn"}, {29, "Ctrl+Home"}, {32, "[Spacja]"},   {281, "ALT+P"},
                        {0, ""},           {65, ""}};
  for (const Case& c : cases) EXPECT_EQ(FKEYDESC(rt::Value(c.code)), c.name) << c.code;
  // A text argument is not a key code, even when it spells a key's name.
  EXPECT_EQ(FKEYDESC(rt::Value("F1")), "");
  EXPECT_EQ(FKEYDESC(rt::Value(401)), std::string("Ctrl+") + '\x19');
}

}  // namespace
}  // namespace kvor
