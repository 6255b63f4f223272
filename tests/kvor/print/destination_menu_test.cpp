/*
 * Drives the menu that asks where a report goes, and the reports started from it, by scripted keys
 * on a test screen. The printer hand-offs are replaced by lambdas that log into calls_, the
 * printed text gathers in printed_, and Alt+Z copies the screen into shots_. Keys are queued
 * before the menu or report is started, because that call returns only when the script has left
 * the menu. The menu comes back after a run, so a script ends with one more step, photographMenu,
 * which leaves it by Esc.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>

#include "kvor/screen/draw.h"
#include "os/directory.h"
#include "os/files.h"
#include "report_fixture.h"
#include "rt/cp852_literal.h"
#include "support/child_wait.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

// The first byte of a keep-together line; the next one counts the lines kept together.
constexpr char kNoBreak = rt::cp852_detail::cp852Byte(U'\u00A0');

namespace kvor {
namespace {

using testing::ReportTest;

// The virtual clock stands at midnight of 1 January 2000 and no user has logged in.
const std::string kDone = "KONIEC ZESTAWIENIA   DATA: 00.01.01 GODZ:00:00:00  WYKONAŁ: "_cp852;

// Adds a screen camera and a recording printer to the report fixture. The blocks and hand-offs
// capture this object, so they may be called only while the test lives.
class DestinationMenuTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // Alt+Z photographs the screen wherever the program waits for a key.
    keys().hotKeys().set(term::K_ALT_Z, rt::makeBlock([this](rt::Args&) {
                           // Rows 0 to 24 become one string, so a search finds a text on whichever
                           // row it stands, but not one broken across two rows.
                           std::string screen;
                           for (int r = 0; r <= 24; ++r) screen += script_->rowText(r) + "\n";
                           shots_.push_back(screen);
                           return rt::Value();
                         }));
    PrinterHandOff& h = printerHandOff();
    h.choosePrinter = [this] {
      calls_.push_back("choose");
      return 1;
    };
    // The answer is read when the printer is opened, so a test can still change printerOpens_
    // after SetUp.
    h.openPrinter = [this] {
      calls_.push_back("open");
      return printerOpens_;
    };
    h.closePrinter = [this] { calls_.push_back("close"); };
    h.askPrintFile = [this] {
      calls_.push_back("file");
      return true;
    };
    // The quiet flag goes into the logged text, so comparing calls_ also checks how the target was
    // selected.
    h.selectTarget = [this](const std::string& name, bool quiet) {
      calls_.push_back("target " + name + (quiet ? " quiet" : ""));
      return true;
    };
  }
  void TearDown() override {
    // The block captures this test, so it goes before the base fixture is torn down.
    keys().hotKeys().remove(term::K_ALT_Z);
    ReportTest::TearDown();
  }
  void menu(const rt::Value& exportBlock = {}, const rt::Value& caption = {}) {
    rt::Scope scope;
    // NT lives only for this call. Its "X" matches the name the tests give to defineReport and the
    // ending of ELINX.
    scope.declare("NT", rt::Value("X"));
    WYDRUK(exportBlock, caption, rt::Value("Raport"));
  }
  // The shown menu: photographed, then left by Esc.
  void photographMenu() { script_->untilScreenShows("Drukarki...").key(term::K_ALT_Z).key(term::K_ESC); }

  // One text for each Alt+Z, in the order taken.
  std::vector<std::string> shots_;
  bool printerOpens_ = true;
};

bool has(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

TEST_F(DestinationMenuTest, ItemsOfTheDestinationMenu) {
  openList({"A01"});
  struct Case {
    const char* name;
    std::vector<const char*> variables;
    bool printFile;
    rt::Value exportBlock;
    rt::Value caption;
    std::vector<std::string> shown, absent;
  };
  const rt::Value block(rt::makeBlock([](rt::Args&) { return rt::Value(); }));
  const Case cases[] = {
      {"all but the print files without *.PRN here",
       {},
       false,
       {},
       {},
       {"Ekran", "Drukarka", "Zbiór", "Zbiór XML", "Excel", "Drukarki..."},
       {"Obsługa", "Eksport"}},
      {"print files and an export with its caption",
       {},
       true,
       block,
       rt::Value("Do faktur"),
       {"Obsługa", "Do faktur"},
       {"Eksport"}},
      {"an export without a caption", {}, false, block, {}, {"Eksport"}, {}},
      {"CZY_EXCEL takes away both exports",
       {"CZY_EXCEL"},
       false,
       {},
       {},
       {"Ekran", "Zbiór"},
       {"XML", "Excel"}},
      {"CZY_EKR, CZY_ZB and CZY_PRN",
       {"CZY_EKR", "CZY_ZB", "CZY_PRN"},
       true,
       {},
       {},
       {"Drukarka", "Zbiór XML"},
       {"Ekran", "Obsługa"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shots_.clear();
    // A file matching *.PRN is what brings up "Obsługa". It is erased at the end of the round, or
    // the next case would show the item too.
    if (c.printFile) os::writeFile("STARY.PRN", "x");
    rt::Scope scope;
    // The scope ends with the round, so one case's variables do not reach the next.
    for (const char* v : c.variables) scope.declare(v, rt::Value(true));
    photographMenu();
    menu(c.exportBlock, c.caption);
    ASSERT_EQ(shots_.size(), 1u);
    for (const std::string& text : c.shown) EXPECT_TRUE(has(shots_[0], text)) << text << "\n" << shots_[0];
    for (const std::string& text : c.absent) EXPECT_FALSE(has(shots_[0], text)) << text << "\n" << shots_[0];
    // Only the last case has three variables, CZY_ZB among them. "Zbiór" cannot stand in its
    // absent list, because "Zbiór XML" stays on the screen and contains it; the two spaces after
    // the word single out the plain item.
    if (c.variables.size() == 3) {
      EXPECT_FALSE(has(shots_[0], " Zbiór  ")) << shots_[0];
    }
    os::eraseFile("STARY.PRN");
  }
}

TEST_F(DestinationMenuTest, PrintFileRunThenTheMenuAgain) {
  openList({"A01", "A02"});
  defineReport("X");
  // With a second argument PRNCONFGET stores the setting. This is the target the run has to select
  // again when it is done.
  PRNCONFGET(1, rt::Value("LPT2"));
  // Ekran, Drukarka, Zbiór: the third.
  script_->untilScreenShows("Drukarki...").key(term::K_RIGHT).key(term::K_RIGHT).key(term::K_ENTER);
  photographMenu();
  menu();
  EXPECT_EQ(printed_, "\r\nNAG 1\r\nA01\r\nA02\r\n" + kDone);
  // The printer is opened and closed again before the heading and lines are made, and "choose" is
  // missing because a print file needs no choice of printer. The last call goes back to LPT2.
  EXPECT_EQ(calls_, (std::vector<std::string>{"open", "file", "close", "WNAG -/-", "WLIN A01", "WLIN A02",
                                              "target LPT2 quiet"}));
  EXPECT_EQ(PRNCONFGET(1).textOr(), "LPT2");
  EXPECT_FALSE(PRNCONFGET(17).logical());
}

// A filter a report's conditions set holds for every later destination of the same menu; leaving
// the menu puts back the filter the table had before it, or none.
TEST_F(DestinationMenuTest, AReportsFilterHoldsUntilTheMenuEnds) {
  struct Case {
    const char* name;
    // Empty for no filter, which filterText() must then also give after the menu.
    std::string before;
    std::vector<std::string> visibleAfter;
  };
  const Case cases[] = {
      {"no filter before the menu", "", {"A01", "A02", "B01", "C01"}},
      {"the table's own filter", "KOD<'C'", {"A01", "A02", "B01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    openList({"A01", "A02", "B01", "C01"});
    defineReport("X");
    workAreas().setFilter(c.before);
    int starts = 0;
    // Only the first report sets its conditions; the second one prints under what they left.
    define("STARTWYDR", [&starts](rt::Args&) {
      // The comparison goes by the length of the shorter text, so KOD='A' takes both A01 and A02.
      if (starts++ == 0) workAreas().setFilter("KOD='A'");
      return rt::Value();
    });
    script_->untilScreenShows("Drukarki...").key(term::K_RIGHT).key(term::K_RIGHT).key(term::K_ENTER);
    script_->untilScreenShows("Drukarki...").key(term::K_ENTER);  // "Zbiór" again, chosen last
    photographMenu();
    menu();
    std::vector<std::string> lines;
    for (const std::string& call : calls_)
      if (call.starts_with("WLIN ")) lines.push_back(call.substr(5));
    // Two runs of two lines each: the second run set no filter of its own, yet B01 and C01 stay
    // out of it.
    EXPECT_EQ(lines, (std::vector<std::string>{"A01", "A02", "A01", "A02"}));
    EXPECT_EQ(workAreas().filterText(), c.before);
    // Walking the table shows that the restored filter is really in force, beyond its text being
    // back.
    std::vector<std::string> visible;
    db::Table& t = workAreas().current();
    for (t.goTop(); !t.eof(); t.skip(1)) visible.push_back(rt::TRIM(t.get(0).text()));
    EXPECT_EQ(visible, c.visibleAfter);
  }
}

TEST_F(DestinationMenuTest, PrinterThatCannotOpenRunsNothing) {
  openList({"A01"});
  defineReport("X");
  printerOpens_ = false;
  script_->untilScreenShows("Drukarki...").key(term::K_RIGHT).key(term::K_ENTER);
  script_->untilScreenShows("Drukarki...")
      .key(term::K_RIGHT)
      .key(term::K_ENTER);  // from "Drukarka", chosen last
  photographMenu();
  menu();
  EXPECT_EQ(printed_, "");
  // The first run, to the printer, asks which printer and then opens it; the second, to a print
  // file, opens at once. After a failed open nothing more is called: no file name is asked for,
  // nothing is closed and no line is made.
  EXPECT_EQ(calls_, (std::vector<std::string>{"choose", "open", "open"}));
}

TEST_F(DestinationMenuTest, ScreenPreviewAndTheTableAsItWas) {
  openList({"A01", "A02", "A03"});
  // The preview passes the screen row as the first argument, and the block has to draw the line
  // there itself. The log shows which records were asked for and in what order.
  define("ELINX", [this](rt::Args& a) {
    const std::string kod = rt::TRIM(workAreas().current().get(0).text());
    scr().put(static_cast<int>(a[0].num()), 2, kod);
    calls_.push_back("ELIN " + kod);
    return rt::Value();
  });
  db::Table& t = workAreas().current();
  // Starts from the second record. The preview goes through all three, so the record number can
  // match at the end only if the position is put back.
  workAreas().orders().seek(rt::Value("A02"));
  const uint32_t record = t.recNo();
  script_->untilScreenShows("Drukarki...").key(term::K_ENTER);
  script_->untilScreenShows("Zakończ_przeglądanie").key(term::K_ALT_Z).key(term::K_ESC);
  photographMenu();
  menu();
  EXPECT_EQ(calls_, (std::vector<std::string>{"ELIN A01", "ELIN A02", "ELIN A03"}));
  // The first photograph is of the preview, the second of the menu after it.
  ASSERT_EQ(shots_.size(), 2u);
  EXPECT_TRUE(has(shots_[0], "  A03")) << shots_[0];
  EXPECT_FALSE(has(shots_[1], "A03")) << shots_[1];  // the menu came back over the screen it kept
  EXPECT_EQ(workAreas().selected(), 50);
  EXPECT_EQ(t.recNo(), record);
}

TEST_F(DestinationMenuTest, TemporaryReportKeepsLinesTogetherAndPrintsIntoItsFile) {
  PRNCONFGET(3, rt::Value(12));
  const auto fill = [] {
    rt::Variables::assign("TMPHEAD", rt::arrayOf({"Raport", "Podtytul", "Kolumny"}));
    TMPADDLINE("Linia 1");
    TMPADDLINE("Linia 2");
    // Two bytes stand before the text: the mark and the count, here 5. Neither is printed, as the
    // expected text has "Razem" alone.
    TMPADDLINE(std::string{kNoBreak, char(5)} + "Razem");
    return rt::Value(true);
  };
  photographMenu();
  // Given a file name, TMPREPORT prints before it shows a menu, so the photograph queued above is
  // of the menu that follows the printing.
  TMPREPORT(fill, {}, "RAPORT.PRN");
  const std::string blank35(35, ' ');
  // Nine lines stand on page 1 when "Razem" asks for five to be kept together. With setting 3 at
  // 12 they no longer fit, so a new page starts first. The second page repeats the date, a rule
  // and the column line, but not the title box.
  const std::string expected = "DATA 00.01.01 " + std::string(59, ' ') + " Str. 1\r\n" +
                               std::string(80, '=') + "\r\n|" + rt::PADC("Raport", 42) + "|" + blank35 +
                               "|\r\n|" + rt::PADC("Podtytul", 42) + "|" + blank35 + "|\r\n|" +
                               std::string(42, ' ') + "|" + blank35 + "|\r\n" + std::string(80, '-') +
                               "\r\nKolumny\r\nLinia 1\r\nLinia 2\f\rDATA 00.01.01 " + std::string(59, ' ') +
                               " Str. 2\r\n" + std::string(80, '-') + "\r\nKolumny\r\nRazem\r\n" + kDone;
  EXPECT_EQ(printed_, expected);
  EXPECT_EQ(calls_, (std::vector<std::string>{"target RAPORT.PRN quiet", "target  quiet"}));
  // The menu after the file offers no second print file.
  ASSERT_EQ(shots_.size(), 1u);
  EXPECT_FALSE(has(shots_[0], " Zbiór  ")) << shots_[0];
  EXPECT_TRUE(has(shots_[0], "Zbiór XML")) << shots_[0];
  // The temporary table is closed and erased.
  EXPECT_FALSE(workAreas().used(251));
  const auto left = os::listDirectory("$*.DBF");
  EXPECT_TRUE(left.ok() && left.value.empty());
}

// A run killed while it fills its table leaves the table; the next run removes it, as it removes
// every temporary file whose owner is gone.
TEST_F(DestinationMenuTest, TheTableOfAKilledTemporaryReportGoesWithTheNextRun) {
  // Takes every name that begins with $, not just tables, so other files left beside the table
  // count as well.
  const auto temporaries = [] {
    const auto listed = os::listDirectory("$*");
    std::vector<std::string> names;
    if (listed.ok())
      for (const auto& e : listed.value) names.push_back(e.name);
    return names;
  };
  // The run needs a process of its own, since SIGKILL cannot be caught and ends it before any
  // clean-up code can run.
  pid_t child = fork();
  if (child == 0) {
    TMPREPORT([] {
      TMPADDLINE("Linia 1");
      raise(SIGKILL);
      return rt::Value(true);
    });
    // Reached only if TMPREPORT comes back. It ends the child at once, without going on into the
    // rest of this test or running the exit handlers inherited from the parent.
    _exit(0);
  }
  ASSERT_EQ(kvor_test::waitChild(child), -1);
  const std::vector<std::string> left = temporaries();
  // Without a table left behind, the empty listing at the end would prove nothing.
  ASSERT_TRUE(
      std::any_of(left.begin(), left.end(), [](const std::string& n) { return n.ends_with(".DBF"); }));

  // A fill that answers false shows no menu, so this run needs no keys and leaves only its
  // clean-up to be seen.
  TMPREPORT([] { return rt::Value(false); });
  EXPECT_EQ(temporaries(), std::vector<std::string>{});
}

TEST_F(DestinationMenuTest, TemporaryReportPreviewShowsLinesWithoutTheirPrefix) {
  const auto fill = [] {
    rt::Variables::assign("TMPHEAD", rt::arrayOf({"Raport", "", ""}));
    TMPADDLINE("Linia 1");
    TMPADDLINE(std::string{kNoBreak, char(3)} + "Razem");
    return rt::Value(true);
  };
  script_->untilScreenShows("Drukarki...").key(term::K_ENTER);
  script_->untilScreenShows("Zakończ_przeglądanie").key(term::K_ALT_Z).key(term::K_ESC);
  photographMenu();
  // Without a file name the menu comes first. Enter takes "Ekran", the preview is photographed,
  // and the menu that returns gives the second picture.
  TMPREPORT(fill);
  ASSERT_EQ(shots_.size(), 2u);
  const std::string& preview = shots_[0];
  EXPECT_TRUE(has(preview, "│ Linia 1")) << preview;
  EXPECT_TRUE(has(preview, "│ Razem")) << preview;
  EXPECT_FALSE(has(preview, "Szukaj")) << preview;
  EXPECT_FALSE(has(preview, "Grupa")) << preview;
}

TEST_F(DestinationMenuTest, TemporaryReportLinesThatOnlyLookLikeKeepTogether) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string tail;
  };
  // 0xFF is the CP852 byte of kNoBreak. As a count it must be read as 255; taken as a signed char
  // it would be -1 and would not force a new page. The B is a literal of its own because it is
  // also a hex digit and would otherwise be drawn into the escape before it.
  const Case cases[] = {
      {"a lone prefix byte is an empty line", {"A", "\xFF"}, "\r\nA\r\n\r\n" + kDone},
      {"a prefix with no text after it prints an empty line", {"A", "\xFF\x02"}, "\r\nA\r\n\r\n" + kDone},
      {"255 lines never fit: a new page first",
       {"A",
        "\xFF\xFF"
        "B"},
       "\r\nA\f\rDATA 00.01.01 " + std::string(59, ' ') + " Str. 2\r\n" + std::string(80, '-') + "\r\nB\r\n" +
           kDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printed_.clear();
    photographMenu();
    TMPREPORT(
        [&c] {
          for (const std::string& line : c.lines) TMPADDLINE(line);
          return rt::Value(true);
        },
        {}, "RAPORT.PRN");
    // Only the end is compared, which leaves out the first page's heading. If the output were
    // shorter than the tail, the subtraction below would wrap round and substr would throw.
    ASSERT_GE(printed_.size(), c.tail.size());
    EXPECT_EQ(printed_.substr(printed_.size() - c.tail.size()), c.tail);
  }
}

TEST_F(DestinationMenuTest, TemporaryReportWithNothingToShow) {
  struct Case {
    const char* name;
    std::function<rt::Value()> fill;
  };
  // Either condition alone makes a report empty: the first case adds a line but answers false, the
  // second answers true but adds none.
  const Case cases[] = {
      {"an empty result",
       [] {
         TMPADDLINE("Linia");
         return rt::Value(false);
       }},
      {"no lines", [] { return rt::Value(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMPREPORT(c.fill, {}, "RAPORT.PRN");
    // An empty log shows that not even the target was switched to RAPORT.PRN.
    EXPECT_TRUE(calls_.empty());
    // Work area 251 is where the temporary table is opened, so it must be free again although
    // nothing was printed.
    EXPECT_FALSE(workAreas().used(251));
    const auto left = os::listDirectory("$*.DBF");
    EXPECT_TRUE(left.ok() && left.value.empty());
  }
}

}  // namespace
}  // namespace kvor
