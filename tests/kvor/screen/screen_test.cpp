/*
 * Checks the title lines, warnings, progress window, colour file and saved screen regions by
 * calling the screen routines and reading back the head-less terminal's rows and colours. Time
 * runs on a virtual clock, so waits and tones are measured exactly. Colours follow one path: a
 * colour file fills the roles, and the colour variables used for drawing are composed from the
 * roles. Routines that wait for a key need it queued before the call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kvor/base/module_identity.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/progress.h"
#include "kvor/screen/regions.h"
#include "kvor/screen/title_lines.h"
#include "os/temp_root.h"
#include "os/virtual_clock.h"
#include "rt/variables.h"
#include "support/script_check.h"
#include "term/headless/headless_backend.h"
#include "term/terminal.h"

namespace kvor {
namespace {

// Gives each test a new terminal, clock and set of globals with the default colours in force.
class ScreenTest : public os::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    clock_ = std::make_shared<os::VirtualClock>();
    os::installClock(clock_);
    term::installTerminal(std::make_unique<term::HeadlessBackend>());
    rt::Variables::clearGlobals();
    colourRoles() = defaultColourRoles();
    composeColourVariables(colourRoles());
  }
  void TearDown() override {
    kvor_test::expectScriptPlayedOut();
    os::installClock(nullptr);
    rt::Variables::clearGlobals();
    // The texts set through GCFGNSS and GCFGNSSSS are shared state and would otherwise appear in a
    // later test's title.
    resetModuleIdentity();
    TempRoot::TearDown();
  }
  // Looks the backend up on each call instead of keeping a pointer; the cast throws std::bad_cast
  // if the installed terminal isn't head-less.
  term::HeadlessBackend& screen() { return dynamic_cast<term::HeadlessBackend&>(term::terminal().backend()); }

  std::shared_ptr<os::VirtualClock> clock_;
};

TEST_F(ScreenTest, TitleLines) {
  GCFGNSS("TARVIK");
  // This variable supplies the signature at the right end of the first row. Label and signature
  // take 10 and 4 columns, so 78 - 14 = 64 are left for the title, and "CENNIK" gets 29 blanks on
  // each side.
  rt::Variables::assign("S", "KVOR");
  RAMA0("CENNIK", "Sub");
  // The title is centred in 78 less the label and the signature, with a blank either side.
  EXPECT_EQ(screen().rowText(0),
            "TARVIK Sub " + std::string(29, ' ') + "CENNIK" + std::string(29, ' ') + " KVOR");
  EXPECT_EQ(screen().rowText(1).substr(0, 14), "Zestaw danych:");
  EXPECT_EQ(screen().rowText(1).substr(71), " Oddział:");
  EXPECT_EQ(screen().colourAt(0, 0), "B+/W");  // C_K: the messages role

  rt::Variables::assign("MEMMEMO", true);
  DISPMEMO();
  EXPECT_EQ(screen().rowText(0).substr(76), "  0k");  // same width as the signature
}

// A title one column too wide for the room left by the label with its date: the date gives way, so
// the title is whole.  One that fits keeps the date.
TEST_F(ScreenTest, ATitleTooWideForTheDateTakesItsPlace) {
  GCFGNSS("TARVIK ");
  GCFGNSSSS("26.12.17");
  rt::Variables::assign("S", "Kvor Plus");
  // The label with its date takes 16 columns and the signature 9, which leaves 78 - 25 = 53, one
  // too few. Without the date there are 62, so the title gets four blanks on each side.
  const std::string wide = "Przeniesienie pozycji z Kartoteki Produktow do Cennika";  // 54 columns
  RAMA0(rt::Value(wide));
  EXPECT_EQ(screen().rowText(0),
            "TARVIK  " + std::string(4, ' ') + wide + std::string(4, ' ') + " Kvor Plus");
  RAMA0(rt::Value(wide.substr(1)));
  EXPECT_EQ(screen().rowText(0), "TARVIK  26.12.17 " + wide.substr(1) + " Kvor Plus");
}

TEST_F(ScreenTest, WarningWaitsThenRestoresTheScreen) {
  // The warning time in seconds, used when KOMUWAGA is called without a time of its own.
  rt::Variables::assign("PRNPRZER", 3);
  for (int row = 20; row <= 24; ++row) term::terminal().screen().put(row, 0, "under " + std::to_string(row));
  const double start = clock_->monotonic();
  KOMUWAGA("Uwaga test");
  // The signal (a tone of two ticks and a tick's pause), then the warning time with no key pressed.
  ASSERT_EQ(clock_->tones().size(), 1u);
  EXPECT_EQ(clock_->tones()[0].frequency, 100);
  // A tick is 1/18.2 s, so the three ticks of the signal and the three seconds of waiting make
  // about 3.165 s of virtual time.
  EXPECT_NEAR(clock_->monotonic() - start, 3 / 18.2 + 3, 1e-9);
  for (int row = 20; row <= 24; ++row)
    EXPECT_EQ(screen().rowText(row).substr(0, 8), "under " + std::to_string(row)) << row;
}

TEST_F(ScreenTest, WarningIsDrawnAboveTheBottom) {
  constexpr int kSnapshotKey = 900;
  term::terminal().screen().put(24, 0, "bottom row");
  std::vector<std::string> shown;  // rows 20 to 24 while the warning waits
  // KOMUWAGA returns only after the warning is gone, so a hot key pressed during the wait is the
  // one chance to read the rows. The script waits for the text first, and key 13 then ends the
  // warning.
  term::terminal().keyboard().hotKeys().set(kSnapshotKey, rt::makeBlock([&](rt::Args&) {
                                              for (int row = 20; row <= 24; ++row)
                                                shown.push_back(screen().rowText(row));
                                              return rt::Value();
                                            }));
  screen().untilScreenShows("Uwaga test").key(kSnapshotKey).key(13);
  const double start = clock_->monotonic();
  KOMUWAGA("Uwaga test", 0);
  // No time given: the warning waited for the key however long it took, not the warning time.
  EXPECT_NEAR(clock_->monotonic() - start, 3 / 18.2, 1e-9);
  ASSERT_EQ(shown.size(), 5u);
  // The line character takes several bytes in UTF-8, so the row is built by appending it 80 times;
  // std::string(80, c) takes only a single char.
  std::string line;
  for (int i = 0; i < 80; ++i) line += "─";
  EXPECT_EQ(shown[0], std::string(80, ' '));
  EXPECT_EQ(shown[1], line);
  EXPECT_EQ(shown[2], std::string(34, ' ') + "Uwaga test" + std::string(36, ' '));
  EXPECT_EQ(shown[3], line);
  EXPECT_EQ(shown[4].substr(0, 10), "bottom row");  // the bottom row stays as it was
  EXPECT_EQ(screen().rowText(22), std::string(80, ' '));
}

TEST_F(ScreenTest, ProgressWindow) {
  // 100 of 200 is 50%, and half of the 53-column bar, rounded down, is 26. The colour therefore
  // changes at the bar's first column plus 26.
  ODOMETER1("Indeksowanie", "CE.DBF", 200, 100, true);
  int top = 8, left = 9;
  EXPECT_EQ(screen().rowBytes(top + 1).substr(left + 2, 3), "\xC9\xCD\xCD");
  EXPECT_NE(screen().rowText(top + 2).find("Indeksowanie |"), std::string::npos);
  std::string bar = screen().rowText(top + 5);
  EXPECT_NE(bar.find("50%"), std::string::npos);
  EXPECT_EQ(screen().colourAt(top + 5, left + 4), "W+/N");        // C_I1 standard: the active-field role
  EXPECT_EQ(screen().colourAt(top + 5, left + 4 + 26), "N+/W*");  // the rest in C_S
}

// The percentage starts at index 25 whatever its length. A total of zero gives 0%, and past 100%
// the text goes on rising while the highlight stops at the full 53 columns.
TEST(ProgressBar, PercentAndHighlight) {
  struct Case {
    const char* name;
    double total, done;
    const char* percent;
    int highlighted;
  } cases[] = {
      {"nothing to do", 0, 5, "0%", 0},
      {"half", 10, 5, "50%", 26},
      {"all", 10, 10, "100%", 53},
      {"twice", 10, 20, "200%", 53},
  };
  for (const Case& c : cases) {
    // Starts at a value the function has no reason to return, so an output left unset would show.
    int highlighted = -1;
    std::string bar = progressBar(c.total, c.done, highlighted);
    EXPECT_EQ(bar.size(), 53u) << c.name;
    EXPECT_EQ(bar.substr(25, std::string(c.percent).size()), c.percent) << c.name;
    EXPECT_EQ(highlighted, c.highlighted) << c.name;
  }
}

// A line counts only if it has eight roles: seven or nine still read as Read but change nothing,
// and one damaged pair discards the whole line. An N/W in the third field comes out as W+/W, while
// the same pair elsewhere stays as it is.
TEST_F(ScreenTest, ColourFileParsing) {
  struct Case {
    const char* name;
    const char* content;
    ColourFile result;
    ColourRoles expected;
  } cases[] = {
      {"reading rule",
       "N/W, N/W, N/W, N/W, B+/W, B/GR*, N/W, B+/W, \r\n\x1A",
       ColourFile::Read,
       {"N/W", "N/W", "W+/W", "N/W", "B+/W", "B/GR*", "N/W", "B+/W"}},
      {"seven fields", "N/W, N/W, N/W, N/W, N/W, N/W, N/W\r\n", ColourFile::Read, defaultColourRoles()},
      {"nine fields", "N/W, N/W, N/W, N/W, N/W, N/W, N/W, N/W, N/W\r\n", ColourFile::Read,
       defaultColourRoles()},
      {"empty field keeps the role",
       "W/N,,W/N,W/N,W/N,W/N,W/N,W/N\r\n",
       ColourFile::Read,
       {"W/N", "B+/W*", "W/N", "W/N", "W/N", "W/N", "W/N", "W/N"}},
      {"last line wins",
       "W/N,W/N,W/N,W/N,W/N,W/N,W/N,W/N\r\nR/N,R/N,R/N,R/N,R/N,R/N,R/N,R/N\r\n",
       ColourFile::Read,
       {"R/N", "R/N", "R/N", "R/N", "R/N", "R/N", "R/N", "R/N"}},
      {"damaged pair", "W/N,XX,W/N,W/N,W/N,W/N,W/N,W/N\r\n", ColourFile::Damaged, defaultColourRoles()},
  };
  for (const Case& c : cases) {
    put("COLOR.CFG", c.content);
    // Starting from the defaults makes it visible which roles the file left alone, such as the
    // second one when its field is empty.
    ColourRoles roles = defaultColourRoles();
    EXPECT_EQ(readColourFile("COLOR.CFG", roles), c.result) << c.name;
    EXPECT_EQ(roles, c.expected) << c.name;
  }
  ColourRoles roles = defaultColourRoles();
  EXPECT_EQ(readColourFile("NONE.CFG", roles), ColourFile::Unreadable);
}

TEST_F(ScreenTest, ColourFileWrittenAndDamagedFileFallsBack) {
  ASSERT_TRUE(writeColourFile("COLOR.CFG", defaultColourRoles()));
  EXPECT_EQ(slurp("COLOR.CFG"), "N+/W*, B+/W*, W+/N, N/BG*, B+/W, B/GR*, N/W, B+/W, \r\n\x1A");

  // Changed first, so that finding the defaults afterwards proves they were put back and not
  // merely never touched.
  colourRoles()[0] = "R/N";
  put("COLOR.CFG", "junk,junk,junk,junk,junk,junk,junk,junk\r\n");
  screen().untilScreenShows("COLOR.CFG").key(13);
  UST_KOLORC();
  EXPECT_EQ(screen().pendingSteps(), 0u);  // the message was shown
  EXPECT_EQ(colourRoles(), defaultColourRoles());
  // Composed from the first, third and fourth roles, with N/N in between; C_I below starts with
  // the fourth role and uses the first one twice.
  EXPECT_EQ(rt::Variables::get("C_S").text(), "N+/W*, W+/N, N/N, N/N, N/BG*");
  EXPECT_EQ(rt::Variables::get("C_I").text(), "N/BG*, N+/W*, N/N, N/N, N+/W*");
}

TEST_F(ScreenTest, QuestionOnTheMessageLine) {
  // The x is no answer and is passed over; the t that follows is returned as a capital. Esc counts
  // as a no.
  screen().text("x").text("t");
  EXPECT_EQ(UWAGA("Czy dalej ?", false), "T");
  screen().key(27);
  EXPECT_EQ(UWAGA("Czy dalej ?", false), "N");
}

TEST_F(ScreenTest, SaveRecordRestores) {
  // The row is blank when it is saved, so restoring it must wipe out "changed". A value that isn't
  // a saved region is refused with false.
  rt::Value saved = SSCREEN(5, 0, 5, 79);
  term::terminal().screen().put(5, 0, "changed");
  EXPECT_TRUE(RSCREEN(saved));
  EXPECT_EQ(screen().rowText(5).substr(0, 7), "       ");
  EXPECT_FALSE(RSCREEN(rt::Value("not a record")));
}

}  // namespace
}  // namespace kvor
