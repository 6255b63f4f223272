/*
 * Runs the report objects NPRINT and SPRINT over arrays and table records and compares the
 * resulting print file byte for byte with pages put together by the helpers below. A report gets
 * its line block or line template first, then headers, footers and switches, and AREXECUTE or
 * DBEXECUTE does the printing at the end. Page length, page width and the file's name come from
 * the shared printer record, so a test sets those slots before the run. The virtual clock keeps
 * dates and times in the headings fixed, and answers to dialogs are queued before the call that
 * opens them.
 */
#include "kvor/print/report_objects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/module_identity.h"
#include "os/files.h"
#include "report_fixture.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "support/paced_drawing.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using testing::ReportTest;

// The virtual clock stands at midnight of 1 January 2000.
const std::string kDate = "00.01.01";
const std::string kClosing = "KONIEC WYDRUKU, DATA 00.01.01 GODZ:00:00:00";

// A print file's page: its lines, each ended by the file's new-line code; pages after the first
// begin with the new-page code.
std::string pages(const std::vector<std::vector<std::string>>& list) {
  // No code follows the last page: pages({{"a"}, {"b"}}) gives "a\r\n\f\rb\r\n".
  std::string out;
  for (size_t p = 0; p < list.size(); ++p) {
    if (p > 0) out += "\f\r";
    for (const std::string& line : list[p]) out += line + "\r\n";
  }
  return out;
}

// The left side is taken by value, so a named list used as an operand is left unchanged.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// n must not be negative, since the cast would turn it into a huge size.
std::vector<std::string> blank(int n) { return std::vector<std::string>(size_t(n), ""); }

// A report line of 50 columns.
std::string w50(const std::string& text) { return rt::PADR(text, 50); }

// The heading of a 50-column page, with the title box when asked.
std::vector<std::string> head(int page, bool box, const std::string& title = "Raport") {
  // The title's field shrinks as the page number grows, which keeps the line at 50 columns: 5 + 8
  // + 1 + (30 - digits) + 6 + digits. The box rows add up to the same width, 1 + 12 + 1 + 35 + 1.
  // A heading takes 2 lines without the box and 6 with it, which the page counts in the tests rely
  // on.
  const std::string number = std::to_string(page);
  std::vector<std::string> lines{
      "DATA " + kDate + " " + rt::PADC("Cennik", 29 - long(number.size()) + 1) + " Str. " + number,
      std::string(50, '-')};
  if (!box) return lines;
  return lines + std::vector<std::string>{
                     "|" + rt::PADC(title, 12) + "|" + rt::PADC("Firma Testowa", 35) + "|",
                     "|" + rt::PADC("", 12) + "|" + rt::PADC("ul. Polna 1", 35) + "|",
                     "|" + rt::PADC("", 12) + "|" + rt::PADC("Lublin", 35) + "|", std::string(50, '-')};
}

std::vector<std::string> items(int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(w50("Poz " + std::to_string(i)));
  return out;
}

rt::Value itemList(int n) {
  auto list = rt::Array::make();
  for (const std::string& line : items(1, n)) list->add(rt::Value(line));
  return rt::Value(list);
}

// Gives a null pointer when the value holds some other kind of object, so blocks may use it only
// on the report they receive as their first argument.
std::shared_ptr<NPRINT> self(const rt::Value& object) {
  return std::dynamic_pointer_cast<NPRINT>(object.object());
}

// Sends reports to the file RAPORT.PRN instead of the memory target of the base class, with pages
// of 12 lines, and sets the title and firm that the expected headings show.
class ReportObjectTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // While a print target is installed it receives the output. Without one the run writes to the
    // file named in slot 1.
    setPrintTarget(nullptr);
    PRNCONFGET(1, rt::Value("RAPORT.PRN"));
    PRNCONFGET(3, rt::Value(12));
    // Called without an argument it reads the title, which TearDown puts back because the title is
    // shared beyond this test.
    keptTitle_ = GCFGNSSS();
    GCFGNSSS(rt::Value("Cennik"));
    rt::ArrayRef descriptor = emptyDescriptor();
    descriptor->at(7) = rt::Value("Firma Testowa");
    // The blanks around this text and the next are deliberate: the heading is expected to centre
    // the trimmed text.
    descriptor->at(8) = rt::Value("ul. Polna 1 ");
    descriptor->at(9) = rt::Value("  Lublin");
    SETDRVRNEW(rt::Value(descriptor));
  }
  void TearDown() override {
    GCFGNSSS(keptTitle_);
    SETDRVRNEW(rt::Value(emptyDescriptor()));
    ReportTest::TearDown();
  }

  // An NPRINT whose line block runs `step` for every item (nothing in the closing calls) and then
  // adds the item when it is a text.
  std::shared_ptr<NPRINT> lister(std::function<void(NPRINT&, const rt::Value&)> step = {}) {
    // The block gets the report and the item, or nil instead of an item in a closing call. The
    // step is copied into the block, so it stays valid after this function returns. It runs before
    // the item's line is added, and an item that is not a text adds no line.
    auto report = NPRINTNEW(rt::Value(rt::makeBlock([step](rt::Args& a) {
      NPRINT& r = *self(a[0]);
      if (step && !a[1].isNil()) step(r, a[1]);
      if (a[1].isText()) r.ADDLINE(a[1]);
      return rt::Value();
    })));
    report->NAME("Raport");
    report->RHEADER(rt::Value("Raport"));
    return report;
  }

  std::string printed() { return slurp("RAPORT.PRN"); }

  // The strip files a run leaves in the current folder.
  int stripFilesLeft() {
    int n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename().string().starts_with("$")) ++n;
    return n;
  }

  rt::Value keptTitle_;
};

TEST_F(ReportObjectTest, PagesOfAPlainReport) {
  struct Case {
    const char* name;
    int pageLength;
    int count;
    std::function<void(NPRINT&)> setUp;
    std::function<void(NPRINT&, const rt::Value&)> step;
    std::string expected;
  };
  const auto item = [](const rt::Value& v, int n) {
    return v.isText() && v.text() == w50("Poz " + std::to_string(n));
  };
  // Each expected page adds up to the page length. In the second case page 1 has 6 heading lines,
  // a header, 4 items and a footer, 12 in all; page 2 has 2 heading lines, a header, 6 items, a
  // footer and 2 closing lines, again 12. In the third, page 2 is full with 2 + 8 lines, so the
  // closing lines need a third page.
  const Case cases[] = {
      {"no heading: five lines a page, the last padded",
       5,
       7,
       [](NPRINT& r) { r.ISHEAD(0); },
       {},
       pages({items(1, 5), items(6, 7) + blank(3)})},
      {"heading on every page, title box on page 1, closing lines on the last",
       12,
       10,
       [](NPRINT& r) {
         r.ADDPHEADER(rt::Value("Naglowek"));
         r.ADDPFOOTER(rt::Value("Stopka"));
       },
       {},
       pages({head(1, true) + std::vector<std::string>{"Naglowek"} + items(1, 4) +
                  std::vector<std::string>{"Stopka"},
              head(2, false) + std::vector<std::string>{"Naglowek"} + items(5, 10) +
                  std::vector<std::string>{"Stopka", "", kClosing}})},
      {"closing lines that do not fit go on a page of their own",
       10,
       12,
       [](NPRINT&) {},
       {},
       pages({head(1, true) + items(1, 4), head(2, false) + items(5, 12),
              head(3, false) + blank(6) + std::vector<std::string>{"", kClosing}})},
      {"title box on every page",
       12,
       13,
       [](NPRINT& r) { r.ISHEAD(2); },
       {},
       pages({head(1, true) + items(1, 6), head(2, true) + items(7, 12),
              head(3, true) + items(13, 13) + blank(3) + std::vector<std::string>{"", kClosing}})},
      {"reserve keeps lines free at every page bottom", 5, 5, [](NPRINT& r) { r.ISHEAD(0); },
       [](NPRINT& r, const rt::Value&) { r.RESERVE(rt::Value(2)); },
       pages({items(1, 3) + blank(2), items(4, 5) + blank(3)})},
      {"a reserve as long as the page is not taken", 5, 5, [](NPRINT& r) { r.ISHEAD(0); },
       [](NPRINT& r, const rt::Value&) { r.RESERVE(rt::Value(5)); }, pages({items(1, 5)})},
      {"page before an item", 5, 4, [](NPRINT& r) { r.ISHEAD(0); },
       [&item](NPRINT& r, const rt::Value& v) {
         // The request comes before the item's line is added, so item 3 itself opens the new page.
         if (item(v, 3)) r.PAGEBEFORE();
       },
       pages({items(1, 2) + blank(3), items(3, 4) + blank(3)})},
      {"page after an item", 5, 4, [](NPRINT& r) { r.ISHEAD(0); },
       [&item](NPRINT& r, const rt::Value& v) {
         // The break waits until the item is finished: item 1 stays on page 1 although the request
         // is made before its line is added.
         if (item(v, 1)) r.PAGEAFTER();
       },
       pages({items(1, 1) + blank(4), items(2, 4) + blank(2)})},
      {"report footers on the last page only, above the page footers",
       6,
       6,
       [](NPRINT& r) {
         // Without a heading there are no closing lines either. Page 2 holds one item, and the 3
         // blank lines go above the footers, so that "Razem" and "Stopka" end up at the bottom of
         // the 6 lines.
         r.ISHEAD(0);
         r.ADDPFOOTER(rt::Value("Stopka"));
         r.ADDRFOOTER(rt::Value("Razem"));
       },
       {},
       pages({items(1, 5) + std::vector<std::string>{"Stopka"},
              items(6, 6) + blank(3) + std::vector<std::string>{"Razem", "Stopka"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A run adds to a print file that already exists, so the previous case's output has to go
    // first.
    std::filesystem::remove(dir_ + "/RAPORT.PRN");
    PRNCONFGET(3, rt::Value(c.pageLength));
    auto report = lister(c.step);
    c.setUp(*report);
    report->AREXECUTE(itemList(c.count));
    EXPECT_EQ(printed(), c.expected);
    EXPECT_EQ(report->RECCOUNT(), c.count);
    EXPECT_EQ(script_->pendingSteps(), 0u) << script_->dump();
  }
}

TEST_F(ReportObjectTest, StayOnCollectsAnItemAgainWithTheSameCount) {
  PRNCONFGET(3, rt::Value(6));
  bool stayed = false;
  auto report = NPRINTNEW(rt::Value(rt::makeBlock([&stayed](rt::Args& a) {
    NPRINT& r = *self(a[0]);
    if (!a[1].isText()) return rt::Value();
    r.ADDLINE(rt::Value(a[1].text() + " " + std::to_string(r.COUNT())));
    // STAYON makes the run call the block again for the same item. The flag limits this to one
    // repeat; without it the run would never get past "B".
    if (a[1].text() == "B" && !stayed) {
      stayed = true;
      r.STAYON();
    }
    return rt::Value();
  })));
  report->ISHEAD(0);
  report->AREXECUTE(rt::arrayOf({rt::Value("A"), rt::Value("B"), rt::Value("C")}));
  EXPECT_EQ(printed(), pages({{"A 1", "B 2", "B 2", "C 3", "", ""}}));
  EXPECT_EQ(report->RECCOUNT(), 3);
}

TEST_F(ReportObjectTest, SpreadingAnItemLongerThanAPage) {
  struct Case {
    const char* name;
    bool divide;
    std::string expected;
  };
  const Case cases[] = {
      // The closing call finds the page overfull and breaks it; the last page follows, empty.
      {"spread over pages", true, pages({items(1, 5), items(6, 10), items(11, 12) + blank(3), blank(5)})},
      {"cut to the page", false, pages({items(1, 5), blank(5)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ + "/RAPORT.PRN");
    PRNCONFGET(3, rt::Value(5));
    auto report = NPRINTNEW(rt::Value(rt::makeBlock([](rt::Args& a) {
      // The closing call carries no item. Without this return it would add the twelve lines a
      // second time.
      if (a[1].isNil()) return rt::Value();
      for (const std::string& line : items(1, 12)) self(a[0])->ADDLINE(rt::Value(line));
      return rt::Value();
    })));
    report->ISHEAD(0);
    report->DIVIDEBLOCK(c.divide);
    report->AREXECUTE(rt::arrayOf({rt::Value(1)}));
    EXPECT_EQ(printed(), c.expected);
  }
}

// A line of `width` columns whose every column shows its number's last digit.
std::string ruler(int width) {
  // For example, ruler(12) is "123456789012", so a strip that starts at a wrong column shows up in
  // the comparison.
  std::string s;
  for (int i = 1; i <= width; ++i) s += char('0' + i % 10);
  return s;
}

// The strip of `ruler` from column `from` (1-based) on, `count` columns.
std::string cut(const std::string& s, int from, int count) {
  // The count may reach past the end of the text, where substr simply stops.
  return s.substr(size_t(from - 1), size_t(count));
}

TEST_F(ReportObjectTest, WideReportsPrintInStrips) {
  struct Case {
    const char* name;
    int widthMax;
    int width;
    std::vector<int> given;
    std::vector<std::pair<int, int>> strips;  // first column, count
    std::vector<int> kept;
  };
  // A strip starts at column 1 and ends before a kept column. With 200 columns and a limit of 136
  // the second strip starts at 137 and has 64. With a limit of 120 the column 50 is dropped,
  // because the first strip can run as far as 99; 150 is kept although columns 100 to 160 would
  // fit in one strip.
  const Case cases[] = {
      {"no strip columns given: strips of the widest line", 136, 200, {}, {{1, 136}, {137, 64}}, {137}},
      {"given columns kept where the limit falls between them",
       120,
       160,
       {50, 100, 150},
       {{1, 99}, {100, 50}, {150, 11}},
       {100, 150}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ + "/RAPORT.PRN");
    PRNCONFGET(3, rt::Value(4));
    PRNCONFGET(4, rt::Value(c.widthMax));
    PRNCONFGET(22, rt::Value(1));
    const std::string line = ruler(c.width);
    auto report = lister();
    report->ISHEAD(0);
    for (int column : c.given) report->ADDDIVIDER(rt::Value(column));
    // The question whether to divide the print comes up when no strip columns were given, so the
    // answer is queued for that case alone.
    if (c.given.empty()) script_->untilScreenShows("Podzielić wydruk?").key('t');
    auto list = rt::Array::make();
    for (int i = 0; i < 6; ++i) list->add(rt::Value(line));
    report->AREXECUTE(rt::Value(list));
    // Both pages of every strip, strip after strip, the later strips each after a page end.
    std::string expected;
    for (size_t k = 0; k < c.strips.size(); ++k) {
      const std::string s = cut(line, c.strips[k].first, c.strips[k].second);
      // pages() puts no code before its first page, so the page end between two strips is added
      // here.
      if (k > 0) expected += "\f\r";
      expected += pages({{s, s, s, s}, {s, s, "", ""}});
    }
    EXPECT_EQ(printed(), expected);
    EXPECT_EQ(report->DIVIDER(), c.kept);
    // Strips are collected in files of their own during the run, and none of them may remain
    // afterwards.
    EXPECT_EQ(stripFilesLeft(), 0);
    EXPECT_EQ(script_->pendingSteps(), 0u) << script_->dump();
  }
}

TEST_F(ReportObjectTest, StripFilesPassOverAnotherRunsFile) {
  // Another run of the same second (the virtual clock stands at midnight) holds the first name.
  put("$0.001", "cudzy");
  PRNCONFGET(3, rt::Value(2));
  PRNCONFGET(4, rt::Value(3));
  PRNCONFGET(22, rt::Value(1));
  auto report = lister();
  report->ISHEAD(0);
  report->ADDDIVIDER(rt::Value(4));
  // The limit of 3 columns and the divider at 4 split the text into "abc" and "def". The one file
  // counted at the end is the foreign one, which must keep its content.
  report->AREXECUTE(rt::arrayOf({rt::Value("abcdef")}));
  EXPECT_EQ(printed(), pages({{"abc", ""}}) + "\f\r" + pages({{"def", ""}}));
  EXPECT_EQ(slurp("$0.001"), "cudzy");
  EXPECT_EQ(stripFilesLeft(), 1);
}

TEST_F(ReportObjectTest, StripMarksOnTheHeadingRule) {
  PRNCONFGET(3, rt::Value(10));
  PRNCONFGET(4, rt::Value(30));
  PRNCONFGET(22, rt::Value(1));
  auto report = lister();
  report->ADDDIVIDER(rt::Value(31));
  const std::string line = ruler(50);
  report->AREXECUTE(rt::arrayOf({rt::Value(line)}));
  // The rule of page 1 carries "<1><1>" with its middle at the boundary of columns 30 and 31.
  const std::string rule = std::string(27, '-') + "<1><1>" + std::string(17, '-');
  const std::vector<std::string> first = head(1, true);
  const std::string text = printed();
  EXPECT_NE(text.find(cut(rule, 1, 30) + "\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(cut(rule, 31, 20) + "\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find(cut(first[0], 1, 30) + "\r\n"), std::string::npos) << text;
}

TEST_F(ReportObjectTest, RunOverRecords) {
  struct Case {
    const char* name;
    std::vector<std::string> codes;
    bool index;
    rt::Value prefix;
    std::function<bool()> condition;
    std::vector<std::string> lines;
  };
  // KOD is four characters wide, so the stored value is "B02 " and has to be trimmed before
  // comparing.
  const auto notB02 = [] { return rt::TRIM(workAreas().current().get(0).text()) != "B02"; };
  const Case cases[] = {
      {"every record", {"A01", "B01", "B02"}, true, {}, {}, {"A01", "B01", "B02"}},
      {"the records of the key prefix",
       {"A01", "B01", "B02", "C01"},
       true,
       rt::Value("B"),
       {},
       {"B01", "B02"}},
      {"the condition lets records through", {"A01", "B01", "B02"}, true, {}, notB02, {"A01", "B01"}},
      {"a prefix without an active index: the whole table",
       {"A01", "B01"},
       false,
       rt::Value("B"),
       {},
       {"A01", "B01"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ + "/RAPORT.PRN");
    openList(c.codes);
    // Order 0 leaves no index active. The key prefix then has nothing to work on, and the run
    // covers the whole table.
    if (!c.index) workAreas().orders().setOrder(0);
    // Gives the run a position to return to: record 2 must be current again afterwards, whichever
    // records were printed.
    workAreas().current().goTo(2);
    // A page exactly as long as the expected output needs no blank lines to fill it.
    PRNCONFGET(3, rt::Value(int(c.lines.size())));
    auto report = NPRINTNEW(rt::Value(rt::makeBlock([](rt::Args& a) {
      // Over records the item is a number, not a text, so the line is read from the current record
      // of the work area. The check also skips the closing call.
      if (a[1].isNumber()) self(a[0])->ADDLINE(rt::Value(rt::TRIM(workAreas().current().get(0).text())));
      return rt::Value();
    })));
    report->ISHEAD(0);
    const rt::Value condition =
        c.condition ? rt::Value(rt::makeBlock([&c](rt::Args&) { return rt::Value(c.condition()); }))
                    : rt::Value();
    report->DBEXECUTE(c.prefix, condition);
    EXPECT_EQ(printed(), pages({c.lines}));
    EXPECT_EQ(workAreas().current().recNo(), 2u);
  }
}

// The printing message with the page and the count of items is drawn at its pace on the program's
// clock, never once per item, and always ends on the whole count.
TEST_F(ReportObjectTest, PrintingMessageDrawnAtItsPaceEndsOnTheWholeCount) {
  for (int items : {3, 100'000}) {
    for (double tick : {0.0, 0.001}) {
      SCOPED_TRACE(std::to_string(items) + " items, tick " + std::to_string(tick));
      auto clock = std::make_shared<kvor_test::TickingClock>(tick);
      os::installClock(clock);
      std::vector<std::string> messages;
      auto backend = std::make_unique<kvor_test::PresentNotingBackend>([&](const term::HeadlessBackend& s) {
        const std::string row = rt::ALLTRIM(s.rowText(24));
        if (row.starts_with("Trwa wydruk")) messages.push_back(row);
      });
      // The new backend replaces the one SetUp stored, so the pointer has to follow it, and it
      // must be taken before the ownership moves to the terminal.
      script_ = backend.get();
      term::installTerminal(std::move(backend));
      rt::ArrayRef list = rt::Array::make();
      // Numbers add no lines in the lister's block, so even 100,000 items stay on page 1, as the
      // expected message says.
      for (int i = 0; i < items; ++i) list->add(rt::Value(i));
      const double start = clock->reading();
      lister()->AREXECUTE(rt::Value(list), {}, {});
      // The time that passed, in units of the pace's interval, tells how many messages are due.
      // The upper bound allows three extra; the lower one accepts a tenth fewer.
      const double intervals = (clock->reading() - start) / ProgressPace::kInterval;
      ASSERT_FALSE(messages.empty());
      EXPECT_EQ(messages.back(),
                "Trwa wydruk - klawisz Esc przerywa drukowanie,  strona: 1 (" + std::to_string(items) + ")");
      EXPECT_LE(messages.size(), size_t(intervals) + 3);
      EXPECT_GE(messages.size(), size_t(intervals * 0.9));
    }
  }
}

TEST_F(ReportObjectTest, RunOverNoRecords) {
  struct Case {
    const char* name;
    int isEmpty;
    std::string expected;
    const char* message;
  };
  const std::vector<std::string> header{w50("Naglowek")};
  const Case cases[] = {
      {"nothing printed with ISEMPTY 0", 0, "", nullptr},
      {"the heading page with ISEMPTY 1", 1,
       pages({head(1, true) + header + blank(3) + std::vector<std::string>{"", kClosing}}), nullptr},
      {"the heading page and the message with ISEMPTY 200", 200,
       pages({head(1, true) + header + blank(3) + std::vector<std::string>{"", kClosing}}),
       "Brak danych do wydruku."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ + "/RAPORT.PRN");
    openList({});
    auto report = lister();
    // This header is the report's one line of its own, padded to the 50 columns that head()
    // expects. The page then has 6 + 1 + 3 + 2 = 12 lines.
    report->ADDPHEADER(rt::Value(w50("Naglowek")));
    // The value decides what an empty run does: 0 prints nothing, 1 prints the page with headings
    // and closing lines, and 200 also shows a message, which needs a key.
    report->ISEMPTY(c.isEmpty);
    if (c.message != nullptr) script_->untilScreenShows(c.message).key(term::K_ENTER);
    report->DBEXECUTE();
    EXPECT_EQ(printed(), c.expected);
    EXPECT_EQ(script_->pendingSteps(), 0u) << script_->dump();
  }
}

TEST_F(ReportObjectTest, WriteFailureAnsweredWithAPrintFile) {
  struct Case {
    const char* name;
    std::string before;  // what the print file held before the run
    bool retryFirst;     // "Powtórzyć" before "Do zbioru"
    int count;
    std::string moved;  // the new print file afterwards
  };
  const Case cases[] = {
      {"a file of this run: every page once in the new file, the old one gone", "", true, 7,
       pages({items(1, 2), items(3, 4), items(5, 6), items(7, 7) + blank(1)})},
      {"a file appended to: it keeps what it held before", "wcześniej\r\n"_cp852, false, 6,
       pages({items(1, 2), items(3, 4), items(5, 6)})},
  };
  // On Linux /dev/full can be opened, but each write to it fails for lack of space. The link gives
  // it a name within the test's folder.
  std::filesystem::create_symlink("/dev/full", dir_ + "/PELNY.PRN");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ + "/KOSZTY.PRN");
    std::filesystem::remove(dir_ + "/RAPORT.PRN");
    if (!c.before.empty()) put("RAPORT.PRN", c.before);
    PRNCONFGET(1, rt::Value("RAPORT.PRN"));
    PRNCONFGET(3, rt::Value(2));
    // The print file goes bad after a page: its handle then points at a device that takes nothing.
    auto report = lister([](NPRINT& r, const rt::Value& v) {
      // With two lines a page, items 1 to 4 are already in the file when item 5 arrives. Swapping
      // the handle under the same file object makes the next page fail, and the new file must
      // still begin with those first two pages.
      if (v.text() == w50("Poz 5")) {
        r.FILE()->CLOSE();
        r.FILE()->OPEN("PELNY.PRN", 2);
      }
    });
    report->ISHEAD(0);
    // Trying again meets the same device and fails again, so the question returns and the second
    // answer sends the print to a file.
    if (c.retryFirst) script_->untilScreenShows("BŁĄD WYDRUKU").key('p');
    script_->untilScreenShows("BŁĄD WYDRUKU").key('d');
    script_->untilScreenShows("chcesz skierować wydruk:");
    for (char k : std::string("koszty")) script_->key(k);
    script_->key(term::K_ENTER);
    report->AREXECUTE(itemList(c.count));
    EXPECT_EQ(script_->pendingSteps(), 0u) << script_->dump();
    EXPECT_EQ(slurp("KOSZTY.PRN"), c.moved);
    // The old file disappears when this run created it. One that existed before stays, with the
    // pages of this run taken out again.
    EXPECT_EQ(os::exists("RAPORT.PRN"), !c.before.empty());
    EXPECT_EQ(printed(), c.before);
    setPrintTarget(nullptr);
  }
}

TEST_F(ReportObjectTest, APageWithoutRoomStopsTheRun) {
  PRNCONFGET(3, rt::Value(4));
  auto report = lister();
  report->ISHEAD(0);
  report->DIVIDEBLOCK(true);
  // Three headers and one footer use up all 4 lines of the page, which leaves none for an item.
  // The run must stop with a message instead of printing.
  for (int i = 0; i < 3; ++i) report->ADDPHEADER(rt::Value("Naglowek"));
  report->ADDPFOOTER(rt::Value("Stopka"));
  script_->untilScreenShows("nie zostawiają na stronie miejsca").key(term::K_ENTER);
  report->AREXECUTE(itemList(3));
  EXPECT_EQ(script_->pendingSteps(), 0u) << script_->dump();
  EXPECT_FALSE(report->CONTINUE());
  EXPECT_EQ(printed(), "");
}

TEST_F(ReportObjectTest, EscapeAsksWhetherToStop) {
  struct Case {
    const char* name;
    int answer;
    std::string expected;
  };
  const Case cases[] = {
      {"Tak stops the run: nothing more is output", 't', ""},
      {"Nie goes on", 'n', pages({items(1, 3)})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ + "/RAPORT.PRN");
    PRNCONFGET(3, rt::Value(3));
    auto report = lister();
    report->ISHEAD(0);
    // Esc is already waiting when the run starts. After "Tak" the lines collected so far are
    // thrown away as well, so the file stays empty.
    script_->key(term::K_ESC).untilScreenShows("Raport. Wciśnięto klawisz ESC.").key(c.answer);
    report->AREXECUTE(itemList(3));
    EXPECT_EQ(printed(), c.expected);
    EXPECT_EQ(script_->pendingSteps(), 0u) << script_->dump();
  }
}

// ---- the summing object

TEST_F(ReportObjectTest, PageSumsCarriedOverThreePages) {
  // Items are amounts; each line shows the name and the amount, and sums it under index 1.
  PRNCONFGET(3, rt::Value(7));
  rt::Value current;
  // The block only remembers the item. The line comes from the template given to ADDLINE below,
  // whose blocks read this variable whenever they are evaluated.
  auto report = SPRINTSUM(rt::Value(rt::makeBlock([&current](rt::Args& a) {
    current = a[1];
    return rt::Value();
  })));
  report->ISHEAD(0);
  report->ISPAGESUM(true);
  // A layout is a list of columns followed by a list of their widths, where a negative width
  // aligns to the right: 24 to the left, 8 to the right.
  report->ADDPHEADER(rt::arrayOf(
      {rt::arrayOf({rt::Value("Nazwa"), rt::Value("Kwota")}), rt::arrayOf({rt::Value(24), rt::Value(-8)})}));
  const rt::Value name = rt::Value(
      rt::makeBlock([&current](rt::Args&) { return rt::Value("Pozycja " + rt::ALLTRIM(rt::STR(current))); }));
  const rt::Value amount = rt::Value(rt::makeBlock([&current](rt::Args&) { return current; }));
  // A summed column holds its value, its picture and the index of the sum it adds to.
  report->ADDLINE(
      rt::arrayOf({rt::arrayOf({rt::Value(name), rt::arrayOf({amount, rt::Value("9999.99"), rt::Value(1)})}),
                   rt::arrayOf({rt::Value(24), rt::Value(-8)})}));
  auto list = rt::Array::make();
  for (int i = 1; i <= 7; ++i) list->add(rt::Value(i * 1.5, 2));
  report->AREXECUTE(rt::Value(list));
  // Each page: the header, three item lines, then the page sum, brought and carried forward.
  const auto row = [](const std::string& left, const std::string& right) {
    return rt::PADR(left, 24) + " " + rt::PADL(right, 8);
  };
  const auto sums = [&row](const char* page, const char* brought, const char* carried) {
    return std::vector<std::string>{row("Obroty strony", page), row("Obroty z przeniesienia", brought),
                                    row("Obroty do przeniesienia", carried)};
  };
  const std::string header = rt::PADR("Nazwa", 24) + " " + rt::PADL("Kwota", 8);
  // A page of 7 has the header, three items and three sum lines. The amounts are multiples of 1.5:
  // page 1 makes 9.00, page 2 adds 22.50 to carry 31.50, and page 3 adds 10.50 for 42.00. The last
  // page is filled with blanks above its sums.
  EXPECT_EQ(printed(),
            pages({std::vector<std::string>{header, row("Pozycja 1.50", "1.50"), row("Pozycja 3.00", "3.00"),
                                            row("Pozycja 4.50", "4.50")} +
                       sums("9.00", "0.00", "9.00"),
                   std::vector<std::string>{header, row("Pozycja 6.00", "6.00"), row("Pozycja 7.50", "7.50"),
                                            row("Pozycja 9.00", "9.00")} +
                       sums("22.50", "9.00", "31.50"),
                   std::vector<std::string>{header, row("Pozycja 10.50", "10.50"), "", ""} +
                       sums("10.50", "31.50", "42.00")}));
  EXPECT_EQ(report->RECCOUNT(), 7);
}

TEST_F(ReportObjectTest, SummingTemplates) {
  struct Case {
    const char* name;
    rt::Value column;  // the second column of the line
    std::string line;
  };
  const rt::Value five(5, 0);
  const Case cases[] = {
      {"a text column stands as it is", rt::Value("tekst"), "A    tekst"},
      {"a number without a picture shows as a star", rt::arrayOf({five}), "A    *"},
      {"a text value without a picture", rt::arrayOf({rt::Value("abc")}), "A    abc"},
      {"a number through its picture", rt::arrayOf({five, rt::Value("999")}), "A      5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto report = SPRINTSUM();
    // evaluate builds a line without any run. Widths 4 and 5 with a blank between put the second
    // column at position 6; the picture "999" pads the 5 to three characters, which moves it two
    // further.
    const rt::Value line = report->evaluate(
        rt::arrayOf({rt::arrayOf({rt::Value("A"), c.column}), rt::arrayOf({rt::Value(4), rt::Value(5)})}));
    EXPECT_EQ(rt::TRIM(std::string(line.textOr("?"))), rt::TRIM(c.line));
  }
}

TEST_F(ReportObjectTest, SumLinesMirrorTheLayout) {
  // Two summed columns with a plain one between and two before: the caption fills the width of
  // the first two with their blank, an empty gap stands for the middle one.
  PRNCONFGET(3, rt::Value(6));
  auto report = SPRINTSUM();
  report->ISHEAD(0);
  report->ISPAGESUM(true);
  report->TEXTSUM(rt::arrayOf({rt::Value("Strona"), rt::Value("Z przen."), rt::Value("Do przen.")}));
  const rt::Value one(1, 0);
  report->ADDLINE(
      rt::arrayOf({rt::arrayOf({rt::Value("ab"), rt::Value("cdef"), rt::arrayOf({one, rt::Value("99"), one}),
                                rt::Value("x"), rt::arrayOf({one, rt::Value("999"), rt::Value(2)})}),
                   rt::arrayOf({rt::Value(2), rt::Value(10), rt::Value(-3), rt::Value(4), rt::Value(-5)})}));
  report->AREXECUTE(rt::arrayOf({rt::Value(1), rt::Value(2)}));
  const std::string line =
      "ab " + rt::PADR("cdef", 10) + " " + rt::PADL("1", 3) + " x    " + rt::PADL("1", 5);
  // The caption covers both leading columns and the blank between them, 2 + 1 + 10 = 13. Four
  // blanks stand for the plain column, and both amounts are 1 per item, so two items give 2.
  const auto sum = [](const char* caption, const char* amount) {
    return rt::PADR(caption, 13) + " " + rt::PADL(amount, 3) + " " + std::string(4, ' ') + " " +
           rt::PADL(amount, 5);
  };
  EXPECT_EQ(printed(),
            pages({{line, line, "", sum("Strona", "2"), sum("Z przen.", "0"), sum("Do przen.", "2")}}));
}

// ---- registered by name

TEST_F(ReportObjectTest, ObjectsMadeByName) {
  // The two names can be called only after this registration.
  registerReportObjectRoutines();
  const rt::Value plain = rt::callRoutine("NPRINTNEW");
  const rt::Value sums = rt::callRoutine("SPRINTSUM");
  ASSERT_TRUE(plain.isObject());
  ASSERT_TRUE(sums.isObject());
  EXPECT_EQ(plain.object()->className(), "NPRINT");
  EXPECT_EQ(sums.object()->className(), "SPRINT");
  // The default line names the item's count.
  PRNCONFGET(3, rt::Value(4));
  self(plain)->ISHEAD(0);
  self(plain)->AREXECUTE(rt::arrayOf({rt::Value("x"), rt::Value("y")}));
  // Without a line block the report prints a default line for the closing call too, and that one
  // shows count 0. One blank line fills the page of 4.
  EXPECT_EQ(printed(), pages({{"Linia          1", "Linia          2", "Linia          0", ""}}));
}

}  // namespace
}  // namespace kvor
