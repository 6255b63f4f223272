/*
 * Checks the memo text functions and the memo editor at three levels: wrapping one paragraph,
 * splitting and joining whole texts at a width, and driving MemoEditor on the fixture's headless
 * terminal. The text tests compare results directly. The editor tests queue the keys they need,
 * call run(), and afterwards read the text, the cursor or the screen. Insert mode comes from the
 * shared rt::sets(), so the table test sets it before the editor is built.
 */
#include <string>
#include <vector>

#include "rt/cp852_literal.h"
#include "rt/sets.h"
#include "term/keys.h"
#include "ui/memo_editor.h"
#include "ui/memo_text.h"
#include "ui_fixture.h"

using namespace rt::cp852_literals;

namespace {

using namespace term;
using ui::MemoAnswer;
using ui::MemoEditor;
using ui::MemoMode;

// The soft break as stored: byte 141 followed by LF. It marks where wrapping cut a paragraph, in
// contrast to the hard break CR LF that ends one.
const std::string kSoft = "Ź\n"_cp852;

struct WrapCase {
  const char* name;
  const char* paragraph;
  int width;
  std::vector<std::string> lines;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

// Joined together, the lines of a row give back the paragraph, since the blank at a break stays at
// the end of its line: at width 7 "ala ma kota" gives "ala ma " (7 characters) and "kota".
const WrapCase kWraps[] = {
    {"breaks after the last blank that fits", "ala ma kota", 7, {"ala ma ", "kota"}},
    {"a word longer than the line is cut", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
    {"fits exactly", "abcd", 4, {"abcd"}},
    {"empty paragraph is one empty line", "", 5, {""}},
    {"blank right after the width moves the word", "abc defg", 4, {"abc ", "defg"}},
};

class Wraps : public ::testing::TestWithParam<WrapCase> {};

TEST_P(Wraps, Paragraph) {
  EXPECT_EQ(ui::wrapParagraph(GetParam().paragraph, GetParam().width), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Table, Wraps, ::testing::ValuesIn(kWraps), [](const auto& info) {
  std::string n;
  // googletest accepts only letters, digits and underscores in a test name, so other characters
  // become '_'. Row names must stay distinct after this replacement. The cast keeps std::isalnum
  // defined for bytes above 127.
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

TEST(MemoText, SoftBreaksRoundTripAndRewrapAtAnotherWidth) {
  std::string text = "Pierwszy akapit ma sporo slow\r\nDrugi";
  std::string stored = ui::joinMemo(ui::splitMemo(text, 10));
  // Width 10 takes "Pierwszy " (9), "akapit ma " (10) and "sporo slow" (10); the third line needs
  // no soft break because the paragraph ends there.
  EXPECT_EQ(stored, "Pierwszy " + kSoft + "akapit ma " + kSoft + "sporo slow\r\nDrugi");
  EXPECT_EQ(ui::joinMemo(ui::splitMemo(stored, 10)), stored);  // read back at the same width: unchanged
  EXPECT_EQ(ui::joinMemo(ui::splitMemo(stored, 40)), text);    // wider: the soft breaks go
}

TEST(MemoText, OnlyThePairIsASoftBreak) {
  // 141 without LF is an ordinary byte; CR without LF too; a lone LF ends a line.
  std::vector<ui::MemoLine> lines = ui::splitMemo("aŹz\rb\nc"_cp852, 20);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "aŹz\rb"_cp852);
  EXPECT_EQ(lines[1].text, "c");
  // Joining writes the lone LF back as CR LF, while the stray CR stays inside its line as text.
  EXPECT_EQ(ui::joinMemo(lines), "aŹz\rb\r\nc"_cp852);
}

TEST(MemoText, LineCountAndLineAtAWidth) {
  std::string text = "ala ma kota\r\n\r\npies";
  EXPECT_EQ(ui::memoLineCount(text, 7), 4);
  EXPECT_EQ(ui::memoLine(text, 7, 1), "ala ma ");
  EXPECT_EQ(ui::memoLine(text, 7, 2), "kota   ");
  EXPECT_EQ(ui::memoLine(text, 7, 3), "       ");
  EXPECT_EQ(ui::memoLine(text, 7, 4), "pies   ");
  EXPECT_EQ(ui::memoLine(text, 7, 5), "");
  EXPECT_EQ(ui::memoLineCount("", 7), 0);
}

std::vector<int> typed(const char* s) {
  std::vector<int> k;
  for (const char* p = s; *p; ++p) k.push_back(static_cast<unsigned char>(*p));
  return k;
}

struct EditCase {
  const char* name;
  const char* text;
  std::vector<int> keys;  // Ctrl+W is added at the end
  bool insert;
  std::string stored;
  // The cursor expected at the end, counted from 1; col may be one past the last character, as 11
  // is on a full ten-column line.
  int line, col;
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const EditCase kEdits[] = {
    {"typing wraps with a soft break", "", typed("ala ma kota i psa"), true, "ala ma " + kSoft + "kota i psa",
     2, 11},
    {"Enter splits with a hard break", "alamakota", std::vector<int>{K_RIGHT, K_RIGHT, K_RIGHT, K_ENTER},
     true, "ala\r\nmakota", 2, 1},
    {"Backspace at a line start joins the lines", "ala\r\nma", std::vector<int>{K_DOWN, K_BS}, true, "alama",
     1, 4},
    {"Del at a line end joins and rewraps", "ala ma\r\nkotek", std::vector<int>{K_END, K_DEL}, true,
     "ala " + kSoft + "makotek", 2, 3},
    {"overstrike replaces", "abcd", typed("xy"), false, "xycd", 1, 3},
    {"overstrike Enter goes to the next line", "ab\r\ncd", std::vector<int>{K_ENTER} + typed("x"), false,
     "ab\r\nxd", 2, 2},
    {"Ctrl+Y deletes the line", "one\r\ntwo\r\nthree", std::vector<int>{K_DOWN, 25}, true, "one\r\nthree", 2,
     1},
    {"Ctrl+T deletes the word right", "ala ma kota", std::vector<int>{K_CTRL_RIGHT, 20}, true, "ala kota", 1,
     5},
    {"Tab inserts blanks to the next stop", "ab", std::vector<int>{K_RIGHT, K_TAB}, true, "a   b", 1, 5},
    {"Ctrl+PgDn goes to the end of the text", "ab\r\ncd", std::vector<int>{K_CTRL_PGDN} + typed("!"), true,
     "ab\r\ncd!", 2, 4},
    {"Up keeps the column it aimed for", "abcdef\r\nx\r\nabcdef",
     std::vector<int>{K_END, K_DOWN, K_DOWN} + typed("!"), true, "abcdef\r\nx\r\nabcdef!", 3, 8},
};

// WithParamInterface adds just the parameter; TestWithParam would bring in a second
// ::testing::Test base beside the one from UiTest.
class MemoEdits : public UiTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(MemoEdits, KeysEditTheText) {
  const EditCase& c = GetParam();
  rt::sets().insert = c.insert;
  for (int k : c.keys) script_->key(k);
  script_->key(23);                              // Ctrl+W
  MemoEditor editor(2, 5, 6, 14, c.text, true);  // ten columns
  EXPECT_TRUE(editor.run());
  EXPECT_EQ(editor.text(), c.stored);
  EXPECT_EQ(editor.line(), c.line);
  EXPECT_EQ(editor.col(), c.col);
}

INSTANTIATE_TEST_SUITE_P(Table, MemoEdits, ::testing::ValuesIn(kEdits), [](const auto& info) {
  std::string n;
  for (const char* p = info.param.name; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return n;
});

TEST_F(UiTest, MemoEscGivesTheTextBackAndShowsTheLines) {
  script_->text("zz").key(K_ESC);
  MemoEditor editor(1, 0, 3, 9, "ala ma kota", true);
  EXPECT_FALSE(editor.run());
  EXPECT_EQ(editor.text(), "ala ma kota");
  // Esc restores text(), yet changed() still reports the typing and the screen keeps the edited
  // line, so run()'s result tells whether the edit was kept.
  EXPECT_TRUE(editor.changed());
  EXPECT_EQ(screen().rowText(1).substr(0, 10), "zza ma    ");  // overstrike by default
}

TEST_F(UiTest, MemoReadOnlyMovesButDoesNotEdit) {
  script_->key(K_DOWN).text("xyz").key(K_BS).key(K_ENTER).key(23);
  MemoEditor editor(0, 0, 1, 9, "ala ma kota i psa", false);
  EXPECT_TRUE(editor.run());
  EXPECT_EQ(editor.text(), "ala ma kota i psa");
  EXPECT_FALSE(editor.changed());
  EXPECT_EQ(editor.line(), 2);
  EXPECT_EQ(screen().rowText(1).substr(0, 10), "kota i psa");
}

TEST_F(UiTest, MemoUserFunctionIsAskedAndObeyed) {
  // Esc after a change is refused once; F2 is turned into Ctrl+W.
  script_->text("a").key(K_ESC).key(K_F2);
  std::vector<MemoMode> modes;
  std::vector<int> exceptions;
  int escapes = 0;
  MemoEditor editor(0, 0, 1, 9, "", true);
  editor.setUserFunction([&](ui::MemoState& s) {
    modes.push_back(s.mode);
    if (s.mode != MemoMode::KeyException) return MemoAnswer::byDefault();
    exceptions.push_back(s.key);
    // The order of the conditions matters: escapes is counted only for an Esc after a change, so
    // the first such Esc is refused and a later one would get the default.
    if (s.key == K_ESC && s.changed && escapes++ == 0) return MemoAnswer::ignore();
    // The 23 is carried out without being offered to this function again, as the list of
    // exceptions below shows.
    if (s.key == K_F2) return MemoAnswer::act(23);
    return MemoAnswer::byDefault();
  });
  EXPECT_TRUE(editor.run());
  EXPECT_EQ(editor.text(), "a");
  EXPECT_EQ(modes.front(), MemoMode::Start);
  EXPECT_EQ(exceptions, (std::vector<int>{K_ESC, K_F2}));  // typed characters are the editor's own
}

// No keys are scripted, so the idle call is what ends run(): its K_ESC acts like a pressed Esc and
// gives false.
TEST_F(UiTest, MemoIdleCallCanLeaveWithAKeyCode) {
  MemoEditor editor(0, 0, 1, 9, "abc", true);
  int idle = 0;
  editor.setUserFunction([&](ui::MemoState& s) {
    if (s.mode != MemoMode::Idle) return MemoAnswer::byDefault();
    ++idle;
    return MemoAnswer::act(K_ESC);
  });
  EXPECT_FALSE(editor.run());  // no key was needed
  EXPECT_EQ(idle, 1);
}

}  // namespace
