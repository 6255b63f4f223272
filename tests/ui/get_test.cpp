/*
 * A Get edits a variable that it reaches through a get/set block. setFocus takes the value into a
 * text buffer under the picture, applyEditKey changes buffer and cursor key by key, and assign
 * converts the buffer back and stores it. The table cases go through these steps in that order;
 * the later tests look at dates, scrolling, colours and a variable changed from outside.
 */
#include "ui/get.h"

#include <string>
#include <vector>

#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "term/keys.h"
#include "ui/get_keys.h"
#include "ui_fixture.h"

namespace {

using namespace term;
using ui::kExitEnter;
using ui::kExitEscape;
using ui::kExitWrite;

// A variable and the get/set block over it.
struct Var {
  rt::Value value;
  rt::BlockRef block() {
    // Called with an argument the block stores it, and either way it returns the current value. It
    // captures this, so the Var must stay in place as long as the block is used.
    return rt::makeBlock([this](rt::Args& a) {
      if (a.count() > 0) value = a[0];
      return value;
    });
  }
};

// The leading letter shows the type, so a number that came back as text would fail the comparison
// even with the same digits.
std::string describe(const rt::Value& v) {
  if (v.isText()) return "C:" + v.text();
  if (v.isNumber()) return "N:" + rt::ALLTRIM(rt::STR(v));
  if (v.isDate()) return "D:" + rt::DTOS(v.date());
  if (v.isLogical()) return v.logical() ? "L:T" : "L:F";
  return "U";
}

rt::Date ymd(const char* s) { return rt::STOD(s); }

struct Case {
  const char* name;
  rt::Value value;
  const char* picture;
  std::vector<int> keys;
  const char* buffer;
  // Counted from 1. Typing into the last position can leave the cursor there, as with 8 for a
  // complete date.
  int pos;
  int exit;
  std::string assigned;
  size_t beeps;
  bool insert = false;
  bool confirm = true;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<int> typed(const char* s) {
  std::vector<int> k;
  for (const char* p = s; *p; ++p) k.push_back(static_cast<unsigned char>(*p));
  return k;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// In a number the first key typed clears the field, and the point moves on to the decimals, so
// 7.25 under 999.99 reads "  7.25". A move first keeps the old digits: 12 stands as "  12", and
// one step right and a 5 give " 512". With @R the dashes stay out of the value (923456); without
// it they are part of it. Month 13 makes no date, so the old one is kept. 21 and 25 are the codes
// of Ctrl+U and Ctrl+Y.
const Case kCases[] = {
    {"overstrike text", "abc  ", "", typed("xy"), "xyc  ", 3, 0, "C:xyc  ", 0},
    {"insert text shifts right", "abc  ", "", typed("x"), "xabc ", 2, 0, "C:xabc ", 0, true},
    {"upper-case function", "abc", "@!", typed("d"), "DBC", 2, 0, "C:DBC", 0},
    {"digit template refuses a letter", "   ", "999", typed("a1"), "1  ", 2, 0, "C:1  ", 0},
    {"R template keeps literals out of the value", "123456", "@R 99-99-99", typed("9"), "92-34-56", 2, 0,
     "C:923456", 0},
    {"literal is skipped while typing", "1234", "99-99", typed("567"), "56-7 ", 5, 0, "C:56-7 ", 0},
    {"number clears on the first key, point jumps to decimals", rt::Value(12.5, 2), "999.99", typed("7.25"),
     "  7.25", 6, 0, "N:7.25", 0},
    {"number edited in place after a move", rt::Value(12, 0), "9999", std::vector<int>{K_RIGHT} + typed("5"),
     " 512", 3, 0, "N:512", 0},
    {"negative number", rt::Value(0, 0), "9999", typed("-5"), "-5  ", 3, 0, "N:-5", 0},
    {"number without picture keeps its width", rt::Value(3.5, 1), "", typed("42.1"), "        42.1", 12, 0,
     "N:42.1", 0},
    {"European decimal comma", rt::Value(1234.5, 2), "@E 9999.99", typed("12,5"), "  12,5 ", 7, 0, "N:12.50",
     0},
    {"date typed in the date format", rt::Value(rt::Date{}), "", typed("240131"), "24.01.31", 8, 0,
     "D:20240131", 0},
    {"bad date is not assigned", rt::Value(ymd("20000101")), "", typed("241331"), "24.13.31", 8, 0,
     "D:20000101", 0},
    {"logical Y/N", rt::Value(false), "Y", typed("t"), "Y", 1, 0, "L:T", 0},
    {"logical refuses other letters", rt::Value(true), "L", typed("x"), "T", 1, 0, "L:T", 0},
    {"full field leaves without confirm and beeps", "ab", "", typed("xy"), "xy", 2, kExitEnter, "C:xy", 1,
     false, false},
    {"Esc undoes", "ab", "", typed("x") + std::vector<int>{K_ESC}, "ab", 2, kExitEscape, "C:ab", 0},
    {"backspace deletes left of the cursor", "abcd", "", std::vector<int>{K_RIGHT, K_RIGHT, K_BS}, "acd ", 2,
     0, "C:acd ", 0},
    {"Ctrl+Y blanks to the end", "abcd", "", std::vector<int>{K_RIGHT, 25}, "a   ", 2, 0, "C:a   ", 0},
    {"Ctrl+U brings the value back", "abcd", "", typed("zz") + std::vector<int>{21}, "abcd", 3, 0, "C:abcd",
     0},
    {"word right", "ab cd", "", std::vector<int>{K_CTRL_RIGHT}, "ab cd", 4, 0, "C:ab cd", 0},
    {"word left", "ab cd", "", std::vector<int>{K_END, K_CTRL_LEFT}, "ab cd", 4, 0, "C:ab cd", 0},
    {"delete word right", "ab cd", "", std::vector<int>{K_CTRL_DEL}, "cd   ", 1, 0, "C:cd   ", 0},
    {"delete word left", "ab cd ", "", std::vector<int>{K_END, K_CTRL_BS}, "ab    ", 4, 0, "C:ab    ", 0},
    {"End goes after the last character", "ab   ", "", std::vector<int>{K_END}, "ab   ", 3, 0, "C:ab   ", 0},
    {"Enter leaves", "ab", "", std::vector<int>{K_ENTER}, "ab", 1, kExitEnter, "C:ab", 0},
    {"PgDn writes the form", "ab", "", std::vector<int>{K_PGDN}, "ab", 1, kExitWrite, "C:ab", 0},
};

class GetKeysTest : public UiTest, public ::testing::WithParamInterface<Case> {};

TEST_P(GetKeysTest, KeysGiveBufferCursorExitAndValue) {
  const Case& c = GetParam();
  rt::sets().insert = c.insert;
  // With confirm off, filling the last position leaves the field as Enter would: xy typed over ab
  // exits on the y.
  rt::sets().confirm = c.confirm;
  rt::sets().bell = true;
  Var var{c.value};
  ui::Get get(2, 5, var.block(), "X", c.picture);
  get.setFocus();
  for (int k : c.keys) {
    if (get.exitState != ui::kExitNone) break;
    EXPECT_TRUE(ui::applyEditKey(get, k)) << k;
  }
  EXPECT_EQ(get.buffer(), c.buffer);
  EXPECT_EQ(get.pos(), c.pos);
  EXPECT_EQ(get.exitState, c.exit);
  // This runs after Esc too; the buffer has been undone by then, so the old value is stored again.
  get.assign();
  EXPECT_EQ(describe(var.value), c.assigned);
  EXPECT_EQ(clock_->tones().size(), c.beeps);
  // What the field shows is its buffer, in place.
  EXPECT_EQ(screen().rowText(2).substr(5, get.buffer().size()), get.buffer());
}

INSTANTIATE_TEST_SUITE_P(Table, GetKeysTest, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n;
  // Spaces and punctuation become underscores, because googletest refuses them in a test name.
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

TEST_F(UiTest, BadDateIsFlaggedAndGoodDateIsNot) {
  Var var{rt::Value(rt::Date{})};
  ui::Get get(0, 0, var.block(), "D");
  get.setFocus();
  EXPECT_FALSE(get.badDate());  // blank is the empty date
  // Only the year is filled in, so the field is neither blank nor a date; 0229 then completes 29
  // February 2024.
  for (int k : typed("24")) ui::applyEditKey(get, k);
  EXPECT_TRUE(get.badDate());  // a part is missing
  for (int k : typed("0229")) ui::applyEditKey(get, k);
  EXPECT_FALSE(get.badDate());  // 2024 is a leap year
}

TEST_F(UiTest, ScrollFunctionShowsAWindowOfTheBuffer) {
  Var var{rt::Value("abcdefghij")};
  ui::Get get(1, 10, var.block(), "S", "@S4");
  EXPECT_EQ(get.displayWidth(), 4);  // unfocused: the value under the picture
  get.setFocus();
  EXPECT_EQ(get.displayWidth(), 4);
  EXPECT_EQ(screen().rowText(1).substr(10, 5), "abcd ");
  // Six steps go from position 1 to 7. Four cells from column 10 end at 13, so the text scrolls by
  // three to bring g into the last one, and home() scrolls it back.
  for (int i = 0; i < 6; ++i) get.right();
  EXPECT_EQ(get.pos(), 7);
  EXPECT_EQ(get.columnOf(7), 13);  // the last shown cell
  EXPECT_EQ(screen().rowText(1).substr(10, 5), "defg ");
  EXPECT_EQ(screen().cursorCol(), 13);
  get.home();
  EXPECT_EQ(get.columnOf(1), 10);
  EXPECT_EQ(screen().rowText(1).substr(10, 4), "abcd");
}

TEST_F(UiTest, FocusColoursAndKillFocusShowsTheVariable) {
  Var var{rt::Value(rt::Value(5, 0))};
  ui::Get get(0, 0, var.block(), "N", "999", "W/B,N/W");
  get.display();
  // Column 2 holds the 5, right-aligned under 999. The first colour pair applies without focus,
  // the second with it.
  EXPECT_EQ(script_->colourAt(0, 2), "W/B");
  get.setFocus();
  EXPECT_EQ(script_->colourAt(0, 2), "N/W");
  for (int k : typed("42")) ui::applyEditKey(get, k);
  get.assign();
  // Losing focus draws the variable again, so assign has to come first for 42 to show.
  get.killFocus();
  EXPECT_EQ(screen().rowText(0).substr(0, 3), " 42");  // right-aligned again under the picture
  EXPECT_EQ(script_->colourAt(0, 2), "W/B");
  EXPECT_FALSE(get.hasFocus());
}

TEST_F(UiTest, UpdateBufferAndResetFollowTheVariable) {
  Var var{rt::Value("abc")};
  ui::Get get(0, 0, var.block(), "C");
  get.setFocus();
  get.right();
  var.value = rt::Value("xyz");
  // Reads the changed variable into the buffer and keeps the cursor at 2, whereas reset() sends it
  // back to 1.
  get.updateBuffer();
  EXPECT_EQ(get.buffer(), "xyz");
  EXPECT_EQ(get.pos(), 2);
  get.reset();
  EXPECT_EQ(get.pos(), 1);
  EXPECT_EQ(get.original().text(), "abc");  // the undo value stays the focus-time value
}

}  // namespace
