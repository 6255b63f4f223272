/*
 * Runs the MYALERT dialogs with keys queued on script() before each call, then compares the
 * result, the last key and the steps left over. The second argument picks the dialog: nothing
 * gives a message, a number a timed one, texts give buttons and ui::Get objects a form. A number
 * as the fifth option turns the array into a list; a text turns it into a list with marks, and the
 * selection is written back into that text. The box's geometry is checked apart, through
 * layoutAlertBox with no window open.
 */
#include "kvor/screen/alert.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "kvor/screen/alert_box.h"
#include "kvor/screen/alert_items.h"
#include "kvor/screen/screen_routines.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "term/keys.h"
#include "ui/get.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using namespace term;
using AlertTest = testing::DialogTest;

AlertBoxRequest req(std::string text, bool choices = false, bool form = false, int rows = 0, int width = 0,
                    std::string footer = "", bool trim = true, int alignment = 0) {
  AlertBoxRequest r;
  r.text = rt::Value(std::move(text));
  r.hasChoices = choices;
  r.form = form;
  r.contentRows = rows;
  r.contentWidth = width;
  r.footer = std::move(footer);
  r.trim = trim;
  r.alignment = alignment;
  return r;
}

// The last column is the widest of text and content plus 4, and the last row is the content's
// bottom plus 1. Unless aligned left, content starts at half of what the box width leaves over.
// Its right is left plus width minus 1, so a width of 0 puts the right one below the left.
TEST(AlertBoxLayout, Geometry) {
  struct Case {
    const char *name;
    AlertBoxRequest request;
    int lastRow, lastColumn, contentTop, contentLeft, contentBottom, contentRight;
  };
  const std::string longWord(100, 'x');
  // Two buttons: 13 characters of text give last column 17; 18 columns less 8 of content leave 10,
  // so the left is 5 and the right 5 + 8 - 1 = 12. The 100 letters wrap into 71 and 29, hence last
  // column 75 and content one row lower than under "Hello".
  const Case cases[] = {
      {"timed message", req("Hello"), 3, 9, 2, 5, 2, 4},
      {"two buttons under a longer text", req("Koniec pracy?", true, false, 1, 8), 5, 17, 3, 5, 4, 12},
      {"list under three lines, one empty", req("A;;B", true, false, 3, 10), 9, 14, 5, 2, 8, 11},
      {"a footer widens the gap", req("A", true, false, 2, 6, "Stopka"), 7, 10, 4, 2, 6, 7},
      {"text wider than the limit wraps at 71", req(longWord), 4, 75, 3, 38, 3, 37},
      {"list cut to the height left", req("A", true, false, 40, 4), 23, 8, 3, 2, 22, 5},
      {"form cut to the form height", req("A", false, true, 25, 20), 22, 24, 3, 2, 21, 21},
      {"left alignment puts the content at 2", req("Tekst dłuższy"_cp852, true, false, 1, 3, "", true, 2), 5,
       17, 3, 2, 4, 4},
      {"untrimmed lines keep their width", req("   ab   ", true, false, 1, 2, "", false), 5, 12, 3, 5, 4, 6},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    AlertBoxLayout box = layoutAlertBox(c.request, 25, 80, 24);
    EXPECT_EQ(box.lastRow, c.lastRow);
    EXPECT_EQ(box.lastColumn, c.lastColumn);
    EXPECT_EQ(box.contentTop, c.contentTop);
    EXPECT_EQ(box.contentLeft, c.contentLeft);
    EXPECT_EQ(box.contentBottom, c.contentBottom);
    EXPECT_EQ(box.contentRight, c.contentRight);
  }
}

// Records the current window whenever F12 is pressed inside a dialog.
struct WindowProbe {
  int rows = 0, cols = 0, top = 0, left = 0;
  std::string tag;
  // The block keeps a pointer to this probe, so the probe must outlive any dialog in which F12 may
  // still be pressed, and a copy would not receive the values.
  explicit WindowProbe(Keyboard &k) {
    k.hotKeys().set(K_F12, rt::makeBlock([this](rt::Args &) {
                      const Window &w = term::terminal().windows().at(term::terminal().windows().depth() - 1);
                      rows = w.rows(), cols = w.cols(), top = w.top, left = w.left, tag = w.tag;
                      return rt::Value();
                    }));
  }
};

TEST_F(AlertTest, ButtonsWindowIsSizedAndPlaced) {
  WindowProbe probe(keys());
  script().key(K_F12).key(K_ENTER);
  AlertOptions options;
  options.row = 4;
  options.column = 6;
  EXPECT_EQ(MYALERT("Koniec pracy?", rt::arrayOf({"Tak", "Nie"}), options), 1);
  // Last row 5 and last column 17: six rows and eighteen columns at the cell
  // asked for, under a title bar.
  EXPECT_EQ(probe.rows, 6);
  EXPECT_EQ(probe.cols, 18);
  EXPECT_EQ(probe.top, 5);
  EXPECT_EQ(probe.left, 6);
  EXPECT_EQ(probe.tag, "ID_W_DLG");
  EXPECT_EQ(term::terminal().windows().depth(), 1u);
}

TEST_F(AlertTest, KindsAndResults) {
  struct Case {
    const char *name;
    rt::Value choice;
    std::vector<int> keys;
    int expected;
  };
  // Results are positions in the array passed in, not numbers of the buttons shown: "Tak", "",
  // "Nie" make two buttons, and the second gives 3. An array item lends its first element as the
  // caption, even when nested, and a false beside it does not block a button. A caption block
  // receives its own item, so at(2) is "Ok" and the letter is o.
  const Case cases[] = {
      {"message: Enter", {}, {K_ENTER}, 1},
      {"message: Esc", {}, {K_ESC}, 0},
      {"buttons: empty caption skipped, position kept",
       rt::arrayOf({"Tak", "", "Nie"}),
       {K_RIGHT, K_ENTER},
       3},
      {"buttons: first letter", rt::arrayOf({"Tak", "", "Nie"}), {'n'}, 3},
      {"buttons: Esc", rt::arrayOf({"Tak", "Nie"}), {K_ESC}, 0},
      {"buttons: items that are no texts",
       rt::arrayOf({{}, 5, rt::arrayOf({"Zapis"}), rt::arrayOf({rt::arrayOf({"Druk"}), false})}),
       {K_RIGHT, K_ENTER},
       4},
      {"buttons: caption from a block",
       rt::arrayOf({rt::arrayOf(
           {rt::Value(rt::makeBlock([](rt::Args &a) { return rt::Value(a[0].array()->at(2).text() + "!"); })),
            "Ok"})}),
       {'o'},
       1},
  };
  // A letter closes the buttons without Enter, so 'n' is also the last key. A step left over here
  // would reach the next case.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (int k : c.keys) script().key(k);
    EXPECT_EQ(MYALERT("Pytanie", c.choice), c.expected);
    EXPECT_EQ(keys().lastKey(),
              c.keys.back());  // the key that closed the dialog
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
  // Nothing to show: no window and 0.
  EXPECT_EQ(MYALERT("Pytanie", rt::arrayOf({"", {}})), 0);
}

TEST_F(AlertTest, FourthHighlightsAButton) {
  AlertOptions options;
  options.fourth = rt::Value(2);
  script().key(K_ENTER);
  EXPECT_EQ(MYALERT("Pytanie", rt::arrayOf({"Tak", "", "Nie"}), options), 3);
}

// Buttons wider together than a dialog may be (the destination menu's seven) go on as many rows as
// they need, each caption whole inside the window; the keys still go from the first to the last.
TEST_F(AlertTest, ButtonsTooWideForOneRowGoOnSeveralRows) {
  std::vector<std::string> rows;
  keys().hotKeys().set(K_F12, rt::makeBlock([&](rt::Args &) {
                         for (int r = 0; r < kScreenRows; ++r) rows.push_back(script().rowText(r));
                         return rt::Value();
                       }));
  // The captions are kept twice because MYALERT takes code page 852 while rowText gives UTF-8; the
  // two differ at ó and ł.
  const char *shown[] = {
      "Ekran", "Drukarka", "Zbiór", "Zbiór XML", "Excel", "Drukarki...", "Obsługa zbiorów wydrukowych"};
  const rt::Value captions = rt::arrayOf({"Ekran", "Drukarka", "Zbiór"_cp852, "Zbiór XML"_cp852, "Excel",
                                          "Drukarki...", "Obsługa zbiorów wydrukowych"_cp852});
  script().key(K_F12).key(K_END).key(K_ENTER);
  EXPECT_EQ(MYALERT("Drukarka", captions), 7);
  ASSERT_EQ(rows.size(), size_t(kScreenRows));
  std::string all;
  for (const std::string &r : rows) all += r + "\n";
  int buttonRows = 0;
  for (const std::string &r : rows)
    buttonRows += r.find("Ekran") != std::string::npos || r.find("wydrukowych") != std::string::npos;
  for (const char *caption : shown) EXPECT_NE(all.find(std::string(caption) + " "), std::string::npos) << all;
  EXPECT_EQ(buttonRows, 2) << all;
}

TEST_F(AlertTest, TimedMessage) {
  // With no key queued the clock runs on by the full 3 seconds. The 'x' queued next is taken by
  // the wait, yet the result is 0 again, so it does not tell a key from a timeout.
  double start = clock_->monotonic();
  EXPECT_EQ(MYALERT("Czekaj", rt::Value(3)), 0);
  EXPECT_DOUBLE_EQ(clock_->monotonic() - start, 3);  // waited its time for a key
  script().key('x');
  EXPECT_EQ(MYALERT("Czekaj", rt::Value(3)), 0);
  EXPECT_EQ(script().pendingSteps(), 0u);
  script().key('y');
  EXPECT_EQ(MYALERT("Czekaj", rt::Value(-1)),
            0);  // shown and closed without waiting
  EXPECT_EQ(script().pendingSteps(), 1u);
  EXPECT_EQ(term::terminal().windows().depth(), 1u);
  EXPECT_EQ(term::terminal().keyboard().inkey(0), 'y');  // the key is still there for the next wait
}

TEST_F(AlertTest, ChoiceList) {
  struct Case {
    const char *name;
    rt::Value choice;
    std::vector<int> keys;
    int start;
    int expected;
  };
  // Down passes over nothing and the empty text: from Alfa at 1 to Beta at 3, then to Gamma at 5.
  // Unlike on buttons, a letter just moves the highlight and Enter must follow. With the marks
  // false, true, false, Beta is the one entry Enter can choose.
  const Case cases[] = {
      {"non-texts skipped, positions kept",
       rt::arrayOf({"Alfa", {}, "Beta", "", "Gamma"}),
       {K_DOWN, K_DOWN, K_ENTER},
       1,
       5},
      {"starts on the fifth argument", rt::arrayOf({"Alfa", "Beta", "Gamma"}), {K_ENTER}, 2, 2},
      {"Esc", rt::arrayOf({"Alfa", "Beta"}), {K_ESC}, 1, 0},
      {"letter moves, Enter chooses", rt::arrayOf({"Alfa", "Beta", "Gamma"}), {'g', K_ENTER}, 1, 3},
      {"marks decide what can be chosen",
       rt::arrayOf(
           {rt::arrayOf({"Alfa", false}), rt::arrayOf({"Beta", true}), rt::arrayOf({"Gamma", false})}),
       {K_DOWN, K_ENTER},
       1,
       2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (int k : c.keys) script().key(k);
    AlertOptions options;
    // The number makes the array a list instead of buttons and also sets the first highlight, so 2
    // with a lone Enter gives 2.
    options.fifth = rt::Value(c.start);
    EXPECT_EQ(MYALERT("Wybierz", c.choice, options), c.expected);
    EXPECT_EQ(keys().lastKey(), c.keys.back());
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
  AlertOptions none;
  none.fifth = rt::Value(1);
  EXPECT_EQ(MYALERT("Wybierz", rt::arrayOf({rt::arrayOf({"Alfa", false})}), none), 0);
}

// Forty entries exceed the 25 screen rows, so the list has to scroll; the result 40 shows that End
// goes to the last entry of all, not the last one visible.
TEST_F(AlertTest, LongListShowsAScrollBar) {
  rt::ArrayRef items = rt::Array::make();
  for (int i = 1; i <= 40; ++i) items->add(rt::Value("Pozycja " + std::to_string(i)));
  AlertOptions options;
  options.fifth = rt::Value(1);
  script().untilScreenShows("»").key(K_END).key(K_ENTER);
  EXPECT_EQ(MYALERT("", rt::Value(items), options), 40);
}

// The block stores when given an argument and reads when given none. It refers to the caller's
// variable, which must outlive the field. Row and column may be 0 here because the form sets them
// itself.
ui::GetRef textField(std::string &variable, const std::string &name) {
  return std::make_shared<ui::Get>(0, 0, rt::makeBlock([&variable](rt::Args &a) {
                                     if (a.count() > 0) variable = a[0].text();
                                     return rt::Value(variable);
                                   }),
                                   name);
}

TEST_F(AlertTest, FormLaysFieldsOutAndGivesOneUnlessEsc) {
  std::string first = "aaa", second = "bbb";
  rt::Value fields = rt::arrayOf({rt::Value(textField(first, "A")), rt::Value(textField(second, "B"))});
  script().text("x").key(K_ENTER).text("y").key(K_ENTER);
  EXPECT_EQ(MYALERT("Dane", fields), 1);
  EXPECT_EQ(first, "xaa");
  EXPECT_EQ(second, "ybb");
  // Laid out one per row at column 0 of the content area.
  auto *a = dynamic_cast<ui::Get *>(fields.array()->at(1).object().get());
  // MYALERT places the caller's own field objects, not copies, so the new rows can be read from
  // the array that was passed in.
  auto *b = dynamic_cast<ui::Get *>(fields.array()->at(2).object().get());
  EXPECT_EQ(a->row, 0);
  EXPECT_EQ(b->row, 1);
  EXPECT_EQ(b->col, 0);

  script().key(K_ESC);
  EXPECT_EQ(MYALERT("Dane", fields), 0);
  EXPECT_EQ(keys().lastKey(), K_ESC);
}

TEST_F(AlertTest, FormLeavesOutFieldsBelowTheWindow) {
  // Sized once at its full 30: the fields refer to the elements, and growing the vector later
  // could leave those references dangling.
  std::vector<std::string> values(30, "v");
  rt::ArrayRef fields = rt::Array::make();
  for (size_t i = 0; i < values.size(); ++i) fields->add(rt::Value(textField(values[i], "F")));
  // Twenty fields fit (18 content rows, the window's last row is row 19 of the
  // content); Enter on the last of them ends the form.
  for (int i = 0; i < 20; ++i) script().key(K_ENTER);
  EXPECT_EQ(MYALERT("", rt::Value(fields)), 1);
  EXPECT_EQ(script().pendingSteps(), 0u);
}

TEST_F(AlertTest, MultiChoiceSelection) {
  rt::Value items = rt::arrayOf({MYALCHADD("Jeden", 1), MYALCHADD("Dwa", 2), MYALCHADD("Trzy", 3)});
  AlertOptions narrow;
  narrow.fifth = rt::Value("1 3 ");
  // The second item's mark would make "1 2 3", longer than 4: refused with a
  // message (a key ends it).
  script()
      .untilScreenShows(">")
      .key(K_DOWN)
      .key(' ')
      .untilScreenShows("Zbyt dużo wybranych!")
      .key('z')
      .key(K_ENTER);
  EXPECT_EQ(MYALERT("Wybierz", items, narrow), 2);
  EXPECT_EQ(narrow.fifth.text(), "1 3 ");

  AlertOptions wide;
  wide.fifth = rt::Value("1 3  ");
  script().key(K_DOWN).key(' ').key(K_ENTER);
  // Three entries are marked, yet the result is 2, the entry highlighted on Enter. The new value
  // goes in list order between 1 and 3 and is not appended.
  EXPECT_EQ(MYALERT("Wybierz", items, wide), 2);
  EXPECT_EQ(wide.fifth.text(), "1 2 3");

  AlertOptions escaped;
  escaped.fifth = rt::Value("1    ");
  script().key(' ').key(K_ESC);
  EXPECT_EQ(MYALERT("Wybierz", items, escaped), 0);
  EXPECT_EQ(escaped.fifth.text(), "1    ");
}

TEST_F(AlertTest, MultiChoiceAllEntry) {
  rt::Value items = rt::arrayOf({MYALCHADD("Jeden", "01"), MYALCHADD("Dwa", "02")});
  script().key(' ').key(K_ENTER);
  // Space without a move marks the entry for all, where the highlight starts. The selection
  // becomes the three-character marker padded to the ten blanks passed in, and then even "77",
  // which is not on the list, counts as chosen.
  std::string all = CHOOSER("          ", items, "Oddziały"_cp852, "x");
  EXPECT_EQ(all.substr(0, 3), std::string(kAllMarker));
  EXPECT_EQ(all.size(), 10u);
  EXPECT_TRUE(CHOOSED(rt::Value(all), rt::Value("77")));
  EXPECT_FALSE(CHOOSED(rt::Value(all), {}));
}

TEST(Selection, Choosed) {
  struct Case {
    const char *name;
    rt::Value selection, value;
    bool expected;
  };
  // A value must equal a whole word of the selection: 12 is found in "1 12 3", but 1 is not found
  // in "12 3". Julian day 2460341 is 31 January 2024, hence the word 20240131.
  const Case cases[] = {
      {"number among texts", rt::Value("1 12 3  "), rt::Value(12), true},
      {"prefix is not a match", rt::Value("12 3"), rt::Value(1), false},
      {"text trimmed", rt::Value("AB CD"), rt::Value(" CD "), true},
      {"date as YYYYMMDD", rt::Value("20240131"), rt::Value(rt::Date{2460341}), true},
      {"nothing is never chosen", rt::Value("1"), {}, false},
      {"all marker", rt::Value(std::string(kAllMarker) + " 5"), rt::Value(9), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CHOOSED(c.selection, c.value), c.expected);
  }
}

TEST_F(AlertTest, RegisteredDialogWritesTheSelectionBack) {
  registerScreenRoutines();
  rt::Value selection("    ");
  rt::Args args;
  args.push("Wybierz");
  args.push(rt::arrayOf({MYALCHADD("Jeden", 1), MYALCHADD("Dwa", 2)}));
  args.push({});
  args.push({});
  // The selection is the fifth argument and goes by reference, so that the routine can write into
  // the local variable. Its four blanks also fix the width: the value 2 comes back with three
  // blanks behind it.
  args.pushRef(selection);
  script().key(K_DOWN).key(' ').key(K_ENTER);
  EXPECT_EQ(rt::callRoutine("MYALERT", args).num(), 2);
  EXPECT_EQ(selection.text(), "2   ");
  rt::Args test{selection, rt::Value(2)};
  EXPECT_TRUE(rt::callRoutine("CHOOSED", test).logical());
}

}  // namespace
}  // namespace kvor
