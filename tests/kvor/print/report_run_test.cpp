/*
 * Runs the report printing routines on small tables and compares what they emit, byte by byte
 * where a print file is the target. The fixture supplies the table, the scripted keys, the printed
 * bytes in printed_ and, in calls_, a trace of the report's callbacks. Settings and variables such
 * as NT, LS and LW go in before a call, because the routines find them by name rather than as
 * arguments. Besides whole runs, the tests call page breaking, the page heading, printer
 * questions, column layouts and index restoring on their own. The last test sends a run to a PDF
 * and reads its text back.
 */
#include <gtest/gtest.h>
#include <stdio.h>

#include "db/index_create.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/print/column_layout.h"
#include "kvor/print/page_printer.h"
#include "os/files.h"
#include "report_fixture.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using testing::ReportTest;

// The virtual clock stands at midnight of 1 January 2000 and no user has logged in.
const std::string kDone = "KONIEC ZESTAWIENIA   DATA: 00.01.01 GODZ:00:00:00  WYKONAŁ: "_cp852;
const std::string kBroken = "***** WYDRUK PRZERWANY !!! ***** GODZ:00:00:00  WYKONAŁ: "_cp852;

// Gives "A01", "A02" and so on. The zero is fixed, so n must stay below 10 for three-character
// codes: the tenth would be "A010". With n = 0 the list is empty, which makes an empty table.
std::vector<std::string> codes(int n) {
  std::vector<std::string> c;
  for (int i = 1; i <= n; ++i) c.push_back("A0" + std::to_string(i));
  return c;
}

TEST_F(ReportTest, PrintedRunIntoAPrintFile) {
  struct Case {
    const char* name;
    int records;
    int pageLength;
    bool paperFeed;
    std::function<void()> script;  // keys and variables before the run
    std::string bytes;
    // Expected callbacks in order, without the closing "ENDWYDR", which the loop checks and
    // strips. In "WNAG 4/2" the numbers are the variables LP and LS at the call, here record 4 and
    // page 2.
    std::vector<std::string> calls;
  };
  const auto none = [] {};
  const Case cases[] = {
      {"an empty table still has its heading and closing line",
       0,
       66,
       true,
       none,
       "\r\nNAG 1\r\n" + kDone,
       {"WNAG -/-"}},
      {"the page breaks before the record that passes its length",
       4,
       4,
       true,
       none,
       "\r\nNAG 1\r\nA01\r\nA02\r\nA03\f\rNAG 2\r\nA04\r\n" + kDone,
       {"WNAG -/-", "WLIN A01", "WLIN A02", "WLIN A03", "WNAG 4/2", "WLIN A04"}},
      {"no closing line when NIEDRUKKOM exists",
       1,
       66,
       true,
       [] { rt::Variables::assign("NIEDRUKKOM", rt::Value(true)); },
       "\r\nNAG 1\r\nA01",
       {"WNAG -/-", "WLIN A01"}},
      {"Esc answered Tak interrupts before the next record",
       2,
       66,
       true,
       [this] { script_->key(term::K_ESC).key('t'); },
       "\r\nNAG 1\r\n" + kBroken,
       {"WNAG -/-"}},
      {"Esc answered Nie goes on",
       2,
       66,
       true,
       [this] { script_->key(term::K_ESC).key('n'); },
       "\r\nNAG 1\r\nA01\r\nA02\r\n" + kDone,
       {"WNAG -/-", "WLIN A01", "WLIN A02"}},
      {"paper refused at the start: nothing is printed",
       2,
       66,
       false,
       [this] { script_->untilScreenShows("Proszę założyć papier").key('r'); },
       "",
       {}},
      {"paper refused at a page break interrupts",
       3,
       3,
       false,
       [this] {
         // The first question comes before anything is printed and the second at the page break,
         // after the heading and two records have filled the three lines. The expected bytes have
         // the form feed ahead of the interruption line, so the page is already ejected when the
         // answer arrives.
         script_->untilScreenShows("Proszę założyć papier").key('k');
         script_->untilScreenShows("Proszę założyć papier").key('r');
       },
       "\r\nNAG 1\r\nA01\r\nA02\f\r" + kBroken,
       {"WNAG -/-", "WLIN A01", "WLIN A02"}},
      {"a print file that refuses a write stops the run after that record, with a message",
       3,
       66,
       true,
       [this] {
         // The write after "A01" fails, yet "WLIN A02" is still expected: the callback of the
         // second record has run by the time the run stops. No closing line follows in the bytes.
         refuseAfter_ = "A01";
         script_->untilScreenShows("Błąd zapisu wydruku do zbioru").key(term::K_ENTER);
       },
       "\r\nNAG 1\r\nA01",
       {"WNAG -/-", "WLIN A01", "WLIN A02"}},
      {"the start hook cancels with the Esc character: no output, no end hook",
       2,
       66,
       true,
       [this] {
         define("STARTWYDR", [](rt::Args&) {
           rt::Variables::assign("TWYB", rt::Value("\x1b"));
           return rt::Value();
         });
       },
       "",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    refuseAfter_.clear();
    installTarget();
    // The mere existence of this variable suppresses the closing line, so one left over from an
    // earlier case would take kDone or kBroken away from the cases after it.
    rt::Variables::releaseGlobal("NIEDRUKKOM");
    openList(codes(c.records));
    // With a second argument PRNCONFGET stores a setting: entry 3 is the page length and entry 5
    // tells whether paper feeds by itself.
    PRNCONFGET(3, rt::Value(c.pageLength));
    PRNCONFGET(5, rt::Value(c.paperFeed));
    defineReport("X");
    define("ENDWYDR", [this](rt::Args&) {
      calls_.push_back("ENDWYDR");
      return rt::Value();
    });
    // Must come after the resets above, which would otherwise wipe out what a script sets, such as
    // refuseAfter_ or NIEDRUKKOM.
    c.script();
    rt::Scope scope;
    // NT carries the suffix of the report's callbacks: "C" in the cargo test below leads to WLINC
    // and WKONC.
    scope.declare("NT", rt::Value("X"));
    WYDRUK0();
    // The cancelling case is the one that defines STARTWYDR. In the others ENDWYDR must be the
    // last call, even when paper was refused and nothing was printed.
    if (!rt::routineExists("STARTWYDR")) {
      EXPECT_EQ(calls_.empty() ? "" : calls_.back(), "ENDWYDR");
    }
    if (!calls_.empty() && calls_.back() == "ENDWYDR") calls_.pop_back();
    EXPECT_EQ(printed_, c.bytes);
    EXPECT_EQ(calls_, c.calls);
    EXPECT_EQ(outputDevice(), "SCREEN");
    // A step left over means that a question the script waited for never appeared or a key was not
    // read.
    EXPECT_EQ(script_->pendingSteps(), 0u) << script_->dump();
    // The check on ENDWYDR above depends on whether this routine exists, so it must not outlive
    // its case.
    rt::removeRoutine("STARTWYDR");
  }
}

TEST_F(ReportTest, CargoGoesByReferenceAndIsPutBackAfterTheRun) {
  openList(codes(2));
  std::vector<double> seen;
  define("WLINC", [&seen](rt::Args& a) {
    seen.push_back(a[0].num());
    a.set(0, rt::Value(a[0].num() + 1, 0));
    return rt::Value();
  });
  // The sign is turned to tell the closing call from the record calls. With cargo 5 the two
  // records see 5 and 6, each adding 1, and the closing call sees 7, noted as -7.
  define("WKONC", [&seen](rt::Args& a) {
    seen.push_back(-a[0].num());
    return rt::Value();
  });
  // The result is the cargo as it was before the call: nil now, since none was set, and 5 on the
  // next call.
  EXPECT_TRUE(SETCARGODR(rt::Value(5)).isNil());
  EXPECT_EQ(SETCARGODR().num(), 5);  // nothing given: unchanged
  rt::Scope scope;
  scope.declare("NT", rt::Value("C"));
  WYDRUK0();
  EXPECT_EQ(seen, (std::vector<double>{5, 6, -7}));
  EXPECT_EQ(printCargo().num(), 5);
  // Without a cargo the closing callback is not called.
  printCargo() = {};
  seen.clear();
  // Replaces the counting callback, so that an entry in seen could come only from WKONC, which is
  // still defined.
  define("WLINC", [](rt::Args&) { return rt::Value(); });
  WYDRUK0();
  EXPECT_TRUE(seen.empty());
}

TEST_F(ReportTest, PageCheckKeepsLinesTogether) {
  openList({});
  struct Case {
    const char* name;
    int line;
    int needed;
    int pageLength;
    bool newPage;
  };
  // A new page starts when line + needed exceeds the page length: 63 + 5 = 68 and 67 + 0 = 67 pass
  // 66, 63 + 3 = 66 does not, and 4 + 1 = 5 passes 4.
  const Case cases[] = {
      {"five lines from line 63 of 66 start a new page", 63, 5, 66, true},
      {"three lines from line 63 end on line 66", 63, 3, 66, false},
      {"a line past 66 starts a new page", 67, 0, 66, true},
      {"a short page", 4, 1, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calls_.clear();
    printed_.clear();
    PRNCONFGET(3, rt::Value(c.pageLength));
    rt::Scope scope;
    // No run surrounds this call, so the test declares the variables itself: NZ for the callback
    // suffix, LW for the line, LS for the page, and LP, whose 7 returns in "WNAG 7/2".
    scope.declare("NZ", rt::Value("X"));
    scope.declare("LW", rt::Value(c.line));
    scope.declare("LS", rt::Value(1));
    scope.declare("LP", rt::Value(7));
    defineReport("X");
    SETDEVICE("PRINTER");
    // The result is true with or without a break, so the break has to be read from LS, LW and the
    // output.
    EXPECT_TRUE(SPR_STRONY(c.needed));
    SETDEVICE("SCREEN");
    EXPECT_EQ(runNumber("LS"), c.newPage ? 2 : 1);
    EXPECT_EQ(runNumber("LW"), c.newPage ? 2 : c.line);  // the heading wrote its line
    EXPECT_EQ(calls_, c.newPage ? std::vector<std::string>{"WNAG 7/2"} : std::vector<std::string>{});
    EXPECT_EQ(printed_, c.newPage ? "\f\rNAG 2" : "");
  }
}

TEST_F(ReportTest, StandardPageHeading) {
  openList({});
  rt::ArrayRef descriptor = emptyDescriptor();
  // The outer blanks must be trimmed before centring; the expected line centres plain "Firma" in
  // 35 columns.
  descriptor->at(7) = rt::Value("  Firma ");
  descriptor->at(8) = rt::Value("Ulica 1");
  descriptor->at(9) = rt::Value("Miasto");
  SETDRVRNEW(rt::Value(descriptor));
  struct Case {
    const char* name;
    int width;
    rt::Value title;
    int page;
    rt::Value filter;
    std::vector<std::string> lines;
  };
  // The title box needs 38 columns beside the title: 35 for the company and 3 bars. So 70 + 38 =
  // 108 exceeds the given 96 and becomes the width, even on page 2, where no box is drawn. At
  // width 50 the title gets 50 - 38 = 12 columns.
  const std::string t70(70, 'T');
  const Case cases[] = {
      {"a 70-character title widens 96 to 108",
       96,
       rt::Value(t70),
       2,
       {},
       {"DATA 00.01.01 " + std::string(87, ' ') + " Str. 2", std::string(108, '-')}},
      {"the first page has the title box with the company lines",
       50,
       rt::Value("Lista"),
       1,
       {},
       {"DATA 00.01.01 " + std::string(29, ' ') + " Str. 1", std::string(50, '='),
        "|" + rt::PADC("Lista", 12) + "|" + rt::PADC("Firma", 35) + "|",
        "|" + std::string(12, ' ') + "|" + rt::PADC("Ulica 1", 35) + "|",
        "|" + std::string(12, ' ') + "|" + rt::PADC("Miasto", 35) + "|", std::string(50, '-')}},
      {"a filter description follows the titles, company lines beside",
       60,
       rt::Value("Lista"),
       1,
       rt::arrayOf({"Grupa A", "Cena > 0", "Bez VAT"}),
       {"DATA 00.01.01 " + std::string(39, ' ') + " Str. 1", std::string(60, '='),
        "|" + rt::PADC("Lista", 22) + "|" + rt::PADC("Firma", 35) + "|",
        "|" + rt::PADC("Grupa A", 22) + "|" + rt::PADC("Ulica 1", 35) + "|",
        "|" + rt::PADC("Cena > 0", 22) + "|" + rt::PADC("Miasto", 35) + "|",
        "|" + rt::PADC("Bez VAT", 22) + "|" + std::string(35, ' ') + "|", std::string(60, '-')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JAKIFILTR(c.filter.isArray() ? c.filter : rt::Value(false));
    rt::Scope scope;
    scope.declare("LW", rt::Value(0));
    scope.declare("LS", rt::Value(c.page));
    SETDEVICE("PRINTER");
    WINSETPRC(0, 0);
    // Cleared after the position is reset, so that only what N_POCZ writes is compared.
    printed_.clear();
    N_POCZ(c.width, c.title);
    SETDEVICE("SCREEN");
    std::vector<std::string> lines;
    // The bound is <= so that text ending in a line break yields a final empty line. The expected
    // lists have none, hence the heading must leave its last line open.
    for (size_t at = 0; at <= printed_.size();) {
      const size_t end = printed_.find("\r\n", at);
      lines.push_back(printed_.substr(at, end == std::string::npos ? std::string::npos : end - at));
      if (end == std::string::npos) break;
      at = end + 2;
    }
    EXPECT_EQ(lines, c.lines);
    // LW started at 0, so it must equal the number of lines the heading wrote.
    EXPECT_EQ(runNumber("LW"), static_cast<int>(c.lines.size()));
  }
}

TEST_F(ReportTest, PrintingMessageAndPrinterQuestions) {
  struct Case {
    const char* name;
    std::function<bool()> act;
    std::vector<int> keys;
    bool result;
    std::string shown;
  };
  // The port reports "not ready" this many times before it is ready.
  int notReady = 1000;
  int portChecks = 0;
  // Ready only once the count of checks passes notReady: 1000 keeps the port unready throughout
  // the table, while 1 gives false on the first check and true on the second.
  setPortReadyCheck([&](std::string_view) { return ++portChecks > notReady; });
  const Case cases[] = {
      {"paper feed: no question",
       [] {
         PRNCONFGET(5, rt::Value(true));
         return PAPIER();
       },
       {},
       true,
       ""},
      {"no paper feed: Kontynuacja",
       [] {
         // The two PAPIER cases after this one set nothing themselves and rely on this setting, so
         // the order of the table matters.
         PRNCONFGET(5, rt::Value(false));
         return PAPIER();
       },
       {'k'},
       true,
       "Proszę założyć papier na drukarkę"},
      {"no paper feed: Rezygnacja",
       [] { return PAPIER(); },
       {'r'},
       false,
       "Proszę założyć papier na drukarkę"},
      {"no paper feed: Esc is no refusal", [] { return PAPIER(); }, {term::K_ESC}, true, ""},
      {"a port other than LPT1 is not asked", [] { return PRNREADY("com1"); }, {}, true, ""},
      {"LPT1 not ready: Rezygnacja",
       [] { return PRNREADY(" lpt1: "); },
       {'r'},
       false,
       "Proszę przygotować drukarkę"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Queued ahead of the keys, so that they are held back until the question is on screen.
    if (!c.shown.empty()) script_->untilScreenShows(c.shown);
    for (int k : c.keys) script_->key(k);
    EXPECT_EQ(c.act(), c.result);
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
  // Not ready once, then ready after Kontynuacja: the port is asked again.
  portChecks = 0;
  notReady = 1;
  script_->untilScreenShows("Proszę przygotować drukarkę").key('k');
  EXPECT_TRUE(PRNREADY("LPT1"));
  EXPECT_EQ(portChecks, 2);
  // The check holds references to locals of this test and must be gone before they are.
  setPortReadyCheck(nullptr);

  struct Message {
    const char* name;
    rt::Value page;
    bool withoutNumber;
    std::string text;
  };
  const Message messages[] = {
      {"with the page number", rt::Value(3), false,
       "Trwa wydruk - klawisz Esc przerywa drukowanie,  strona: 3"},
      {"czynrstr leaves it out", rt::Value(3), true, "Trwa wydruk - klawisz Esc przerywa drukowanie"},
      {"no number, no page", rt::Value("x"), false, "Trwa wydruk - klawisz Esc przerywa drukowanie"},
  };
  for (const Message& m : messages) {
    SCOPED_TRACE(m.name);
    // A fresh scope for each message drops czynrstr again; otherwise the third message would lose
    // its number because of that variable and not because LS is text.
    rt::Scope scope;
    scope.declare("LS", m.page);
    if (m.withoutNumber) scope.declare("czynrstr", rt::Value(true));
    KOMESC();
    EXPECT_EQ(rt::ALLTRIM(script_->rowText(24)), m.text);
  }
}

TEST_F(ReportTest, ColumnLayouts) {
  struct Case {
    const char* name;
    rt::Value widths;
    int total;
    rt::Value values;
    rt::Value separator;
    std::string line;
  };
  const Case cases[] = {
      {"left 12 and right 10",
       rt::arrayOf({12, -10}),
       23,
       rt::arrayOf({"abcdefghijklmno", "42"}),
       {},
       "abcdefghijkl " + std::string(8, ' ') + "42"},
      {"a value that is no text fills its column with the separator", rt::arrayOf({3, -4}), 8,
       rt::arrayOf({5, "xyz"}), rt::Value("|"), "|||| xyz"},
      {"pairs {width, 1} are right-aligned, width 0 skipped with its separator",
       rt::arrayOf({rt::arrayOf({4, 1}), 0, rt::arrayOf({3, 0})}), 9, rt::arrayOf({"ab", "zz", "cdef"}),
       rt::Value(";x"), "  ab;cde"},
      {"a right column takes the last characters", rt::arrayOf({-3}), 3, rt::arrayOf({"12345"}), {}, "345"},
      {"missing values fill with the separator", rt::arrayOf({2, 2}), 5, rt::arrayOf({"a"}), rt::Value("-"),
       "a ---"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Called with true, OUTLINE stores the widths for the next call and returns the total with
    // separators: 12 + 1 + 10 = 23. A zero width still counts its separator here, 4 + 0 + 3 + 2 =
    // 9, although the line built from it has 8 characters.
    EXPECT_EQ(OUTLINE(c.widths, rt::Value(true)).num(), c.total);
    // Uses the layout stored just before. Only the first character of the separator counts: ";x"
    // puts ";" between the columns.
    EXPECT_EQ(OUTLINE(c.values, {}, c.separator).textOr(), c.line);
  }
  OUTLINE(rt::arrayOf({5, -2}), rt::Value(true));
  // The fourth argument asks for the stored layout, one {width, right-aligned} pair per column, so
  // -2 comes back as {2, 1}.
  const rt::Value layout = OUTLINE({}, {}, {}, rt::Value(true));
  ASSERT_TRUE(layout.isArray());
  EXPECT_EQ(layout.array()->size(), 2u);
  EXPECT_EQ(layout.array()->get(2).array()->get(1).num(), 2);
  EXPECT_EQ(layout.array()->get(2).array()->get(2).num(), 1);
  EXPECT_EQ(XOUTLINE(rt::arrayOf({"999", "@!"}), rt::arrayOf({rt::Value(7), "ab"}), {}), "  7 AB");
  // A value with no picture of its own is still printed, here as a number ten places wide.
  EXPECT_EQ(XOUTLINE(rt::arrayOf({"99"}), rt::arrayOf({rt::Value(1), rt::Value(2)}), rt::Value("|")),
            " 1|         2");
}

TEST_F(ReportTest, KeptIndexStateComesBackAndTheTemporaryIndexGoes) {
  openList({"B01", "A02", "C03"});
  // Without an argument the current area and its index state are noted; with true they are put
  // back and the temporary index is closed and its file deleted.
  KTOREIND();
  // A report's start hook orders the table by a temporary index of its own in another area.
  db::IndexSpec byName;
  byName.path = "TMPfhs.NTX";
  byName.keyText = "NAZWA";
  db::createIndex(workAreas().orders(), byName);
  // Makes the temporary index the active one, so that the restore has to bring back both the
  // number of indexes and the order.
  workAreas().orders().setOrder(2);
  ASSERT_EQ(workAreas().orders().count(), 2u);
  ASSERT_TRUE(os::exists("TMPfhs.NTX"));
  workAreas().select(7);
  KTOREIND(true);
  EXPECT_EQ(workAreas().selected(), 50);
  EXPECT_EQ(workAreas().orders().count(), 1u);
  EXPECT_EQ(workAreas().orders().order(), 1u);
  EXPECT_FALSE(os::exists("TMPfhs.NTX"));
  // Forgotten once put back: a second restore leaves everything alone.
  os::writeFile("TMPfhs.NTX", "x");
  // Another area and a file of the temporary name serve as witnesses: a second restore that still
  // acted would change one of them.
  workAreas().select(7);
  KTOREIND(true);
  EXPECT_EQ(workAreas().selected(), 7);
  EXPECT_TRUE(os::exists("TMPfhs.NTX"));
}

// The text of each page of a PDF, as a reader lays it out.
std::vector<std::string> pdfPages(const std::string& file) {
  std::string out;
  // Error output is discarded, so if the tool fails the result is simply no pages, and the
  // caller's check on the page count reports it.
  if (FILE* pipe = popen(("pdftotext -layout '" + file + "' - 2>/dev/null").c_str(), "r")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    pclose(pipe);
  }
  std::vector<std::string> pages;
  // pdftotext ends each page with a form feed. After the last one, at equals the size and the loop
  // stops, so no empty page is added.
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find('\f', at);
    pages.push_back(out.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return pages;
}

std::vector<std::string> words(const std::string& text) {
  std::vector<std::string> w;
  std::string word;
  // The added blank flushes the last word, which would otherwise be lost when the text ends
  // without a separator.
  for (char ch : text + " ") {
    if (ch == ' ' || ch == '\n') {
      if (!word.empty()) w.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  return w;
}

// Same table and page length as the page break case for the print file, so the records must split
// alike: three on the first page, A04 on the second.
TEST_F(ReportTest, PrintedRunOnThePagePrinter) {
  openList(codes(4));
  PRNCONFGET(3, rt::Value(4));
  defineReport("X");
  const std::string pdf = dir_ + "/raport.pdf";
  PrinterSettings settings;
  settings.fontSize = 12;
  Win_StdPrn printer(pdf, settings);
  ASSERT_TRUE(printer.Create()) << printer.failure();
  ASSERT_TRUE(printer.StartDoc("Raport"));
  SETLOCALPRINTER(&printer);
  {
    rt::Scope scope;
    scope.declare("NT", rt::Value("X"));
    WYDRUK0();
  }
  // Detached before the assertion below, which leaves the test on failure and would otherwise let
  // the pointer outlive the local printer.
  SETLOCALPRINTER(nullptr);
  ASSERT_TRUE(printer.EndDoc()) << printer.failure();
  const std::vector<std::string> pages = pdfPages(pdf);
  // Has to be an assertion that stops the test, because pages[0] and pages[1] are read next.
  ASSERT_GE(pages.size(), 2u);
  // Compared word by word because the spacing in the extracted text depends on the page layout.
  EXPECT_EQ(words(pages[0]), (std::vector<std::string>{"NAG", "1", "A01", "A02", "A03"}));
  EXPECT_EQ(words(pages[1]), (std::vector<std::string>{"NAG", "2", "A04", "KONIEC", "ZESTAWIENIA",
                                                       "DATA:", "00.01.01", "GODZ:00:00:00", "WYKONAŁ:"}));
  EXPECT_TRUE(printed_.empty());  // nothing went to the print target
}

}  // namespace
}  // namespace kvor
