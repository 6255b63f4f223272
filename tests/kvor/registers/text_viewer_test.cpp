// The text viewer on the head-less screen: what it shows, its horizontal moves, the search both
// ways with and without case, and the files it cannot open.
#include "kvor/registers/text_viewer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "register_fixture.h"
#include "rt/expression.h"
#include "term/keys.h"

namespace kvor {
namespace {

// The viewer draws this text on the bottom line. The tests also use it as a signal: once it can be
// read again, the message that covered it is gone and the next key reaches the viewer.
constexpr const char* kLegend = "Strzałki,PgUp,PgDn,Home,End, F2-szukaj, F3-ponów, Esc-wyjście";

// Steps are queued in script_ before the viewer is called, because the call returns only when the
// viewer has ended. A script therefore has to finish with the key that closes the viewer or its
// message. The check that pendingSteps() is 0 afterwards proves that the waits were met and the
// keys were taken.
class TextViewer : public testing::RegisterTest {
 protected:
  // 1000 numbered lines, the word "znak" on lines 300 and 700 only, "ZNAK" on line 500; CR LF and
  // LF alone in turn.
  void putNumberedLines() {
    std::string text;
    for (int i = 1; i <= 1000; ++i) {
      std::string n = std::to_string(i);
      // Padding to four digits keeps a number from matching inside another: 7 gives "Linia 0007".
      // A count above 9999 would make 4 - n.size() wrap round, and the string constructor would
      // throw.
      text += "Linia " + std::string(4 - n.size(), '0') + n;
      if (i == 300 || i == 700) text += " znak";
      if (i == 500) text += " ZNAK";
      text += i % 2 ? "\r\n" : "\n";
    }
    put("DATA/V.TXT", text);
  }
  // The caller queues the key that opens the form. Space flips a box, so this relies on the form
  // opening with "forward" ticked and "match case" clear, and presses Space only where the wanted
  // value differs. Enter goes from the text to the first box and then to the second; PgDn accepts
  // the form. The tests type at most one search per viewer, so the boxes still have their starting
  // values.
  void typeSearch(const char* text, bool forward, bool matchCase) {
    script_->untilScreenShows("Szukanie").untilScreenShows("Łańcuch").text(text).key(term::K_ENTER);
    if (!forward) script_->key(term::K_SPACE);
    script_->key(term::K_ENTER);
    if (matchCase) script_->key(term::K_SPACE);
    script_->key(term::K_PGDN);
  }
};

TEST_F(TextViewer, ShowsTheFileUnderItsTitleAndPutsTheScreenBack) {
  putNumberedLines();
  script_->untilScreenShows("Przeglądanie zbioru: \\DATA\\V.TXT")
      .untilScreenShows("│Linia 0001 ")
      .untilScreenShows(kLegend)
      .key(term::K_END)
      .untilScreenShows("│Linia 1000 ")
      .key(term::K_PGUP)
      .key(term::K_PGUP)
      .untilScreenShows("│Linia 0960 ")
      .key(term::K_HOME)
      .untilScreenShows("│Linia 0001 ")
      .key(term::K_ESC);
  VIEWFILE("\\DATA\\V.TXT");
  EXPECT_EQ(script_->pendingSteps(), 0u);
  EXPECT_FALSE(script_->shows("Linia 0001"));
}

TEST_F(TextViewer, TheWheelMovesLineByLine) {
  putNumberedLines();
  script_->untilScreenShows("│Linia 0001 ");
  for (int i = 0; i < 30; ++i) script_->mouse(term::K_MWBACKWARD, 10, 10);
  script_->untilScreenShows("│Linia 0031 ");
  for (int i = 0; i < 30; ++i) script_->mouse(term::K_MWFORWARD, 10, 10);
  script_->untilScreenShows("│Linia 0001 ").key(term::K_ESC);
  VIEWFILE("\\DATA\\V.TXT");
  EXPECT_EQ(script_->pendingSteps(), 0u);
}

TEST_F(TextViewer, RightStopsWithinTenCharactersOfTheLinesEnd) {
  put("DATA/V.TXT", "AAAAAAAAAABBBBBBBBBBCCCCCCCCCC\r\n");
  script_->untilScreenShows("│AAAAAAAAAABBBBBBBBBBCCCCCCCCCC ");
  // A move is ten characters. The first two reach offset 20, where ten of the 30 characters are
  // left, and the other three change nothing. On the way back the third Left likewise finds the
  // view already at offset 0.
  for (int i = 0; i < 5; ++i) script_->key(term::K_RIGHT);
  script_->untilScreenShows("│CCCCCCCCCC ")
      .key(term::K_LEFT)
      .untilScreenShows("│BBBBBBBBBBCCCCCCCCCC ")
      .key(term::K_LEFT)
      .key(term::K_LEFT)
      .untilScreenShows("│AAAAAAAAAABBBBBBBBBBCCCCCCCCCC ")
      .key(term::K_ESC);
  VIEWFILE("\\DATA\\V.TXT");
  EXPECT_EQ(script_->pendingSteps(), 0u);
}

TEST_F(TextViewer, SearchesBothWaysWithAndWithoutCase) {
  struct Search {
    // Null stands for F3, which repeats the last search; the two flags are then not read.
    const char* text;
    bool forward, matchCase;
    const char* shown;  // the line that comes into view, or the message
  };
  struct Case {
    const char* name;
    std::vector<int> keysFirst;
    std::vector<Search> searches;
  };
  const std::vector<Case> cases = {
      {"forward, then F3 goes on",
       {},
       {{"znak", true, true, "│Linia 0300 znak"}, {nullptr, true, true, "│Linia 0700 znak"}}},
      {"without case the upper-case word is found too",
       {},
       {{"znak", true, false, "│Linia 0300 znak"}, {nullptr, true, false, "│Linia 0500 ZNAK"}}},
      {"with case it is passed over", {term::K_END}, {{"ZNAK", false, true, "│Linia 0500 ZNAK"}}},
      {"backward from the end", {term::K_END}, {{"znak", false, true, "│Linia 0700 znak"}}},
      {"backward to a text only in the first line",
       {term::K_END},
       {{"Linia 0001", false, true, "│Linia 0001 "}}},
      {"forward from the last line finds nothing",
       {term::K_END},
       {{"Linia 1000", true, true, "Brak: Linia 1000"}}},
      {"a text nowhere", {}, {{"brak tego", true, false, "Brak: brak tego"}}},
  };
  putNumberedLines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_->untilScreenShows("│Linia 0001 ");
    for (int k : c.keysFirst) script_->key(k);
    for (const Search& s : c.searches) {
      if (s.text == nullptr) {
        script_->key(term::K_F3);
      } else {
        script_->key(term::K_F2);
        typeSearch(s.text, s.forward, s.matchCase);
      }
      // A message waits for a key or its time; the legend is back once it has gone.
      script_->untilScreenShows(s.shown).untilScreenShows(kLegend);
    }
    script_->key(term::K_ESC);
    VIEWFILE("\\DATA\\V.TXT");
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

TEST_F(TextViewer, TheSearchFormCancelledKeepsTheSettingsItHad) {
  putNumberedLines();
  // The box is left showing "[ ]" when Esc is pressed, so the later "[X]" can only come from a new
  // form that took the old setting.
  script_->untilScreenShows("│Linia 0001 ")
      .key(term::K_F2)
      .untilScreenShows("Łańcuch")
      .untilScreenShows("[X] w przód")
      .untilScreenShows("[ ] rozróżniaj małe/duże")
      .text("znak")
      .key(term::K_ENTER)
      .key(term::K_SPACE)
      .untilScreenShows("[ ] w przód")
      .key(term::K_ESC)
      // Nothing was searched, so F3 has no text yet and asks for it, with the boxes as they were.
      .untilScreenShows(kLegend)
      .key(term::K_F3)
      .untilScreenShows("[X] w przód")
      .key(term::K_ESC)
      .untilScreenShows(kLegend)
      .key(term::K_ESC);
  VIEWFILE("\\DATA\\V.TXT");
  EXPECT_EQ(script_->pendingSteps(), 0u);
}

TEST_F(TextViewer, NotFoundLeavesTheViewWhereItWas) {
  putNumberedLines();
  script_->untilScreenShows("│Linia 0001 ")
      .key(term::K_PGDN)
      .key(term::K_PGDN)
      .untilScreenShows("│Linia 0060 ");
  script_->key(term::K_F2);
  typeSearch("nigdzie", true, false);
  // The next page is the one after line 41, not one near where the search ended.
  script_->untilScreenShows("Brak: nigdzie")
      .untilScreenShows(kLegend)
      .key(term::K_PGDN)
      .untilScreenShows("│Linia 0080 ")
      .key(term::K_ESC);
  VIEWFILE("\\DATA\\V.TXT");
  EXPECT_EQ(script_->pendingSteps(), 0u);
}

TEST_F(TextViewer, AFileThatCannotBeOpenedIsReported) {
  struct Case {
    const char* name;
    const char* file;
    const char* shown;
  };
  ASSERT_EQ(os::makeDirectory("\\DATA\\KATALOG"), 0);
  // Nobody writes into the pipe: a viewer that opened it would wait for ever.
  ASSERT_EQ(mkfifo((dir_ + "/DATA/RURA").c_str(), 0600), 0);
  const std::vector<Case> cases = {
      {"missing", "\\DATA\\NIEMA.TXT", "Nie znaleziono zbioru."},
      {"a folder", "\\DATA\\KATALOG", "Zabroniony dostęp"},
      {"a pipe", "\\DATA\\RURA", "Zabroniony dostęp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_->untilScreenShows(std::string("Brak dostępu do zbioru: ") + c.file)
        .untilScreenShows(c.shown)
        .key(term::K_ENTER);
    VIEWFILE(c.file);
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

TEST_F(TextViewer, CalledByNameWithItsArguments) {
  struct Case {
    const char* name;
    const char* call;
    std::vector<std::string> waits;   // each waited for, then Esc (or Enter after a message)
    std::map<int, std::string> rows;  // screen rows once the call has returned (trailing blanks aside)
  };
  const std::string hashes(80, '#');
  // Builds a full 80-column row with the text laid over the hashes. For example, from 10 with
  // width 31 leaves hashes in columns 0 to 9 and 41 to 79. from + width must not exceed 80, or
  // substr throws.
  auto row = [&](int from, const std::string& text, int width) {
    return hashes.substr(0, size_t(from)) + rt::PADR(text, width) + hashes.substr(size_t(from + width));
  };
  // The numbers are top, left, bottom, right, all inclusive: 5, 10, 9, 40 gives five rows of 31
  // columns. Bad values are brought to the nearest edge or to 0, and the bottom stops at row 23
  // because row 24 holds the legend. Unlike VIEWFILE, VIEWTXT leaves its text and legend on the
  // screen.
  const std::vector<Case> cases = {
      {"the whole screen",
       "VIEWFILE('\\DATA\\V.TXT')",
       {"Przeglądanie zbioru: \\DATA\\V.TXT", "│Linia 0001 "},
       {{5, hashes}, {24, hashes}}},
      {"an area",
       "VIEWTXT('\\DATA\\V.TXT', 5, 10, 9, 40)",
       {"Linia 0001"},
       {{4, hashes},
        {5, row(10, "Linia 0001", 31)},
        {9, row(10, "Linia 0005", 31)},
        {10, hashes},
        {24, kLegend}}},
      {"co-ordinates off the screen or not numbers",
       "VIEWTXT('\\DATA\\V.TXT', -5, 'a', 99, 99999)",
       {"Linia 0001"},
       {{0, rt::PADR("Linia 0001", 80)}, {23, rt::PADR("Linia 0024", 80)}, {24, kLegend}}},
      {"an area with no cell", "VIEWTXT('\\DATA\\V.TXT', 9, 0, 5, 79)", {}, {{5, hashes}, {24, hashes}}},
      {"a name that is not text",
       "VIEWFILE(12)",
       {"Brak dostępu do zbioru:", "Błędny parametr."},
       {{5, hashes}}},
  };
  putNumberedLines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Filled again for each case, since an earlier VIEWTXT call leaves its text behind.
    for (int r = 0; r <= scr().maxRow(); ++r) scr().put(r, 0, hashes);
    for (const std::string& w : c.waits) script_->untilScreenShows(w);
    // Only the message case lists a single row, and that picks Enter over Esc; a new viewer case
    // needs at least two rows. With no waits the call returns by itself, and a queued key would
    // stay pending and fail the check.
    if (!c.waits.empty()) script_->key(c.rows.size() == 1 ? term::K_ENTER : term::K_ESC);
    rt::evalText(c.call);
    EXPECT_EQ(script_->pendingSteps(), 0u);
    for (const auto& [r, text] : c.rows) EXPECT_EQ(rt::TRIM(script_->rowText(r)), rt::TRIM(text)) << r;
  }
}

}  // namespace
}  // namespace kvor
