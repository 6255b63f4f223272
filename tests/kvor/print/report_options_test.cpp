// The report options' filter rows: the filter text and the filter evaluated from the rows (which
// must agree record by record, and whose literals must read back as what was typed), the
// parenthesis and relation checks, and the standards kept in .DEW files, hostile ones included.
#include "kvor/print/report_options.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../data/data_fixture.h"
#include "db/work_areas.h"
#include "fake_print_server.h"
#include "kvor/base/current_user.h"
#include "kvor/print/print_server.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_list.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_filter.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/start/parameters.h"
#include "os/directory.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/expression.h"
#include "rt/memfile.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "term/headless/headless_backend.h"
#include "term/keys.h"

namespace kvor::testing {
namespace {

using namespace rt::cp852_literals;

// The buffer holds eight digits and the closing zero, so 2024, 3, 5 becomes "20240305", the form
// STOD reads; a year of more than four digits would be cut short by snprintf.
rt::Value date(int y, int m, int d) {
  char text[9];
  std::snprintf(text, sizeof text, "%04d%02d%02d", y, m, d);
  return rt::Value(rt::STOD(text));
}

// `field` counts from 1 in the order of TNAZ, so 1 is NAZWA, 2 CENA and 3 DATA. A relation is two
// characters wide, padded with a blank ("= "), and the connective belongs to the link with the
// next row: 'U' for or, '&' for and.
FilterRow row(int field, std::string relation, rt::Value value, char type, std::string left = "",
              std::string right = "", char connective = ' ') {
  FilterRow r;
  r.field = field;
  r.relation = std::move(relation);
  r.value = std::move(value);
  r.type = type;
  r.left = std::move(left);
  r.right = std::move(right);
  r.connective = connective;
  return r;
}

// Gives the tests an open five-record table LI and the global variables that describe its fields
// to the report options. The records are chosen so that quotes, an operator typed as text, an
// empty date and a negative price occur in real data; the expected record numbers below follow
// their order here.
class ReportOptions : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    // Globals outlive a test, so they are cleared before the new ones are assigned; a variable
    // left over from another test could otherwise change the field list or the report types.
    rt::Variables::clearGlobals();
    makeTable("LI.DBF", {{"NAZWA", 'C', 20, 0}, {"CENA", 'N', 8, 2}, {"DATA", 'D', 8, 0}},
              {{rt::Value("Jabłka"_cp852), rt::Value(1.5, 2), date(2024, 3, 15)},
               {rt::Value("abc\"x'y]z"), rt::Value(-1.5, 2), date(2024, 4, 1)},
               {rt::Value(".or."), rt::Value(3, 2), date(2023, 3, 1)},
               {rt::Value("ABCD"), rt::Value(2, 2), rt::Value(rt::Date())},
               {rt::Value("Gruszki"), rt::Value(0.1, 2), date(2024, 3, 31)}});
    ASSERT_TRUE(workAreas().use(1, "\\DATA\\LI.DBF", "LI", {.shared = false}));
    // The three arrays run in parallel: name, caption and picture of the same field stand at the
    // same index. TTYP lists the report types a standard may name, here "A" and "B".
    rt::Variables::assign("TNAZ", rt::arrayOf({rt::Value("NAZWA"), rt::Value("CENA"), rt::Value("DATA")}));
    rt::Variables::assign("TNAE", rt::arrayOf({rt::Value("Nazwa"), rt::Value("Cena"), rt::Value("Data")}));
    rt::Variables::assign("TPIK", rt::arrayOf({rt::Value("@!"), rt::Value("99999.99"), rt::Value("")}));
    rt::Variables::assign("TTYP", rt::arrayOf({rt::Value("A"), rt::Value("B")}));
    // The call takes no arguments and works from the global state, so it must come after the table
    // is open and the arrays are assigned.
    fields_ = reportFilterFields();
  }
  void TearDown() override {
    // The routine defined by the hostile standards test holds a reference to a local variable of
    // that test, so it must not stay registered once the test has ended.
    rt::removeRoutine("SLAD");
    rt::Variables::clearGlobals();
    DataTest::TearDown();
  }

  // The records (1-based numbers) the predicate keeps and those the compiled text keeps.
  std::pair<std::vector<long>, std::vector<long>> selections(const std::vector<FilterRow>& rows, bool fcase) {
    // The predicate is built once and looks at whichever record is current when it is called, so
    // the loop only has to move the table.
    std::function<bool()> test = filterPredicate(rows, fields_, fcase);
    rt::ExpressionRef compiled =
        rt::compileExpression(filterText(rows, fields_, fcase), rt::ExprMode::Restricted);
    // A text that does not compile is reported together with its wording, and the loop still runs,
    // so the selection by rows can be compared as well.
    EXPECT_TRUE(compiled) << filterText(rows, fields_, fcase);
    std::vector<long> byRows, byText;
    db::Table& t = workAreas().current();
    for (t.goTop(); !t.eof(); t.skip(1)) {
      if (test()) byRows.push_back(long(t.recNo()));
      if (compiled) {
        const rt::Value v = compiled->eval();
        // A result that is not logical counts as a record not kept, which then shows up as a
        // difference between the two lists.
        if (v.isLogical() && v.logical()) byText.push_back(long(t.recNo()));
      }
    }
    return {byRows, byText};
  }

  // A standard file made of the given variables only.
  void writeStandard(const std::string& name,
                     const std::vector<std::pair<std::string, rt::Value>>& variables) {
    // The variables live only as long as this scope, so they must be declared before the save and
    // are gone when the function returns. The mask "dew_*" picks them by name, and lower case in
    // it matches the upper case names.
    rt::Scope scope;
    for (const auto& [n, v] : variables) scope.declare(n, v);
    ASSERT_EQ(os::saveMemFile(name, "dew_*"), 0);
  }

  // The field list that filter texts, predicates and standards are resolved against; a row's field
  // number is a position in it, counted from 1.
  std::vector<FilterField> fields_;
};

// Both selections are compared with a written list of record numbers, not just with each other, so
// a mistake shared by the predicate and the text is caught too.
TEST_F(ReportOptions, RowsGiveTheFilterTextAndTheSameRecordsAsThatText) {
  struct Case {
    const char* name;
    std::vector<FilterRow> rows;
    bool fcase;
    std::string text;
    std::vector<long> records;
  };
  // A blank connective between two rows reads as and, as the date case shows: its second row drops
  // record 4, whose date is empty. In the last case CENA < 1 keeps records 2 and 5, while CENA > 2
  // together with a name starting with "." keeps only 3, giving 2, 3, 5; if or were bound first,
  // only record 3 would remain. Text equality matches a beginning: "jab" finds "Jabłka" once both
  // sides are in upper case.
  const std::vector<Case> cases = {
      {"a left parenthesis with or, then a right one",
       {row(1, "= ", rt::Value("jab"), 'C', "(", "", 'U'), row(2, "> ", rt::Value(2.5, 1), 'N', "", ")")},
       false,
       "(upper(NAZWA)= upper(\"jab\").or.CENA> 2.5)",
       {1, 3}},
      {"contains, letter case ignored",
       {row(1, "$ ", rt::Value("abc"), 'C')},
       false,
       "upper(\"abc\")$ upper(NAZWA)",
       {2, 4}},
      {"contains, letter case kept", {row(1, "$ ", rt::Value("abc"), 'C')}, true, "\"abc\"$ NAZWA", {2}},
      {"a month of a date", {row(3, "$ ", rt::Value(3), 'D')}, false, "3= month(DATA)", {1, 3, 5}},
      {"a date before another",
       {row(3, "< ", date(2024, 3, 20), 'D'), row(3, "# ", rt::Value(rt::Date()), 'D')},
       false,
       "DATA< ctod(\"24.03.20\").and.DATA# ctod(\"  .  .  \")",
       {1, 3}},
      {"both quotes and a closing bracket",
       {row(1, "= ", rt::Value("abc\"x'y]z"), 'C')},
       true,
       "NAZWA= \"abc\"+'\"x'+\"'y\"+\"]z\"",
       {2}},
      {"a closing bracket alone",
       {row(1, "$ ", rt::Value("y]"), 'C')},
       false,
       "upper(\"y]\")$ upper(NAZWA)",
       {2}},
      {"an operator as the value",
       {row(1, "= ", rt::Value(".or."), 'C')},
       false,
       "upper(NAZWA)= upper(\".or.\")",
       {3}},
      {"a negative number with decimals",
       {row(2, "<=", rt::Value(-1.5, 2), 'N')},
       false,
       "CENA<=(-1.5)",
       {2}},
      {"and binds before or",
       {row(2, "< ", rt::Value(1), 'N', "", "", 'U'), row(2, "> ", rt::Value(2), 'N', "", "", '&'),
        row(1, "= ", rt::Value("."), 'C')},
       false,
       "CENA< 1.or.CENA> 2.and.upper(NAZWA)= upper(\".\")",
       {2, 3, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(filterText(c.rows, fields_, c.fcase), c.text);
    auto [byRows, byText] = selections(c.rows, c.fcase);
    EXPECT_EQ(byRows, c.records);
    EXPECT_EQ(byText, c.records);
  }
}

// The parenthesis check may take parentheses out of the rows and the relation check may rewrite
// connectives, so the cases record what the rows look like afterwards as well as the two results.
TEST_F(ReportOptions, ParenthesesAndRelationsAreCheckedOnAccepting) {
  struct Case {
    const char* name;
    std::vector<FilterRow> rows;
    FilterCheck parentheses;
    FilterCheck relations;
    std::string connectives;  // after the relation check
    std::string kept;         // the parentheses left, row by row
  };
  // Field and value are the same in these rows because only parentheses, relation and connective
  // matter to the checks.
  auto r = [](std::string left, std::string right, std::string relation = "= ", char connective = ' ') {
    return row(1, std::move(relation), rt::Value("a"), 'C', std::move(left), std::move(right), connective);
  };
  // `kept` writes a row as left, "|", right with no gap between rows, so "|)(|" is a row holding
  // ")" followed by one holding "(". Their counts balance, yet the order makes them wrong. In the
  // last case the connectives 'U', ' ', '&' become "U& ": the blank in the middle is filled with
  // and, and the last row loses its own since nothing follows it. A missing relation stops this,
  // so there the blanks stay.
  const std::vector<Case> cases = {
      {"a single left parenthesis", {r("(", "")}, FilterCheck::Parentheses, FilterCheck::Ok, " ", "(|"},
      {"closed before it opens",
       {r("", ")"), r("(", "")},
       FilterCheck::Parentheses,
       FilterCheck::Ok,
       "& ",
       "|)(|"},
      {"a pair in one row cancels", {r("((", "))")}, FilterCheck::Ok, FilterCheck::Ok, " ", "|"},
      {"two rows, two levels",
       {r("((", "", "= ", 'U'), r("", "))")},
       FilterCheck::Ok,
       FilterCheck::Ok,
       "U ",
       "((||))"},
      {"one row left open",
       {r("((", ""), r("", ")")},
       FilterCheck::Parentheses,
       FilterCheck::Ok,
       "& ",
       "((||)"},
      {"a row without a relation",
       {r("", ""), r("", "", "")},
       FilterCheck::Ok,
       FilterCheck::Relations,
       "  ",
       "||"},
      {"connectives filled, the last removed",
       {r("", "", "= ", 'U'), r("", ""), r("", "", "= ", '&')},
       FilterCheck::Ok,
       FilterCheck::Ok,
       "U& ",
       "|||"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The checks change the rows in place, so they work on a copy and the case keeps its input.
    std::vector<FilterRow> rows = c.rows;
    EXPECT_EQ(checkParentheses(rows), c.parentheses);
    std::string kept;
    for (const FilterRow& x : rows) kept += x.left + "|" + x.right;
    // Compared before SPRLUB runs, so that any change to the parentheses seen here comes from the
    // parenthesis check alone.
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(SPRLUB(rows), c.relations);
    std::string connectives;
    for (const FilterRow& x : rows) connectives += x.connective;
    EXPECT_EQ(connectives, c.connectives);
  }
}

// A valid standard shared by several tests: type "B" is in TTYP, the parenthesis opened in the
// first row is closed in the second, and the first value holds a double quote so that quoting is
// exercised on the way out and back.
ReportSettings twoRows() {
  ReportSettings s;
  s.type = "B";
  s.order = 2;
  s.sum = "TAK";
  s.rows = {row(1, "$ ", rt::Value("ab\"c"), 'C', "(", "", 'U'),
            row(2, ">=", rt::Value(12.5, 2), 'N', "", ")")};
  return s;
}

// Standards are files that other installations read back, so the whole file is compared byte for
// byte and not only what a later load makes of it.
TEST_F(ReportOptions, AStandardIsSavedAsTheseBytes) {
  ASSERT_EQ(saveReportStandard("ABTEST.DEW", twoRows(), fields_), 0);
  // The settings in name order; the rows encoded and ended by "!", the order as text and the
  // filter text built from the rows.
  const std::string golden = std::string(
      "DEW_FCASE"
      "\x00"
      "\x00"
      "\xcc"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x01"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "DEW_FIL1"
      "\x00"
      "\x00"
      "\x00"
      "\xc3"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x0f"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "(    1U$ Cab"
      "\x22"
      "c"
      "\x00"
      "DEW_FIL2"
      "\x00"
      "\x00"
      "\x00"
      "\xc3"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x18"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "  )  2 >=N      "
      "  12.50"
      "\x00"
      "DEW_FIL3"
      "\x00"
      "\x00"
      "\x00"
      "\xc3"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x02"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "!"
      "\x00"
      "DEW_FI"
      "LTR"
      "\x00"
      "\x00"
      "\xc3"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      ","
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "(upper"
      "('ab"
      "\x22"
      "c')$ upper("
      "NAZWA).or.CENA>="
      "12.5)"
      "\x00"
      "DEW_SORT"
      "\x00"
      "\x00"
      "\x00"
      "\xc3"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x02"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "2"
      "\x00"
      "DEW_SUM"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\xc3"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x04"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "TAK"
      "\x00"
      "DEW_"
      "WERS"
      "\x00"
      "\x00"
      "\x00"
      "\xc3"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x02"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "\x00"
      "B"
      "\x00"
      "\x1a",
      351);
  // The expected string is built with its explicit length of 351 because it contains zero bytes;
  // made from the literal alone it would end right after "DEW_FCASE".
  EXPECT_EQ(slurp("ABTEST.DEW"), golden);
  // Saving goes through variables named DEW_..., and these must not remain visible to the caller
  // afterwards.
  EXPECT_EQ(rt::Variables::find("DEW_FIL1"), nullptr);
}

TEST_F(ReportOptions, StandardsAreListedLoadedAndReplaced) {
  // The files are empty, so the listing can only go by name: XY1.DEW fails on the prefix,
  // ABTEST.TXT on the extension. The expected list is sorted, though the files are created in
  // another order.
  for (const char* name : {"ABZ.DEW", "AB.DEW", "XY1.DEW", "ABTEST.TXT"}) put(name, "");
  ReportSettings first = twoRows();
  ASSERT_EQ(saveReportStandard("ABTEST.DEW", first, fields_), 0);
  EXPECT_EQ(reportStandards("AB"), (std::vector<std::string>{"AB.DEW", "ABTEST.DEW", "ABZ.DEW"}));

  std::optional<ReportSettings> loaded = DEFWYD("ABTEST.DEW", fields_);
  ASSERT_TRUE(loaded);
  // A loaded standard carries the name of its file, which settings built by hand lack; without
  // this line the comparison would fail on that member alone.
  first.standard = "ABTEST.DEW";
  EXPECT_EQ(*loaded, first);

  // Saving under the same name replaces the standard.
  ReportSettings second = first;
  // With the second row gone its closing parenthesis is gone too, so the opening one and the
  // connective of the first row are cleared; a standard with an open parenthesis would be refused
  // on loading. The new file has fewer rows than the old one, so a row left from the first save
  // would show up in the comparison.
  second.rows.pop_back();
  second.rows.front().left.clear();
  second.rows.front().connective = ' ';
  second.caseSensitive = true;
  second.order = 1;
  ASSERT_EQ(saveReportStandard("ABTEST.DEW", second, fields_), 0);
  loaded = DEFWYD("ABTEST.DEW", fields_);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(*loaded, second);
}

TEST_F(ReportOptions, TheFilterIsDescribedForTheHeadingAndKeptAsACopy) {
  // Values are shown through the picture of their field: "@!" turns ab"c into AB"C, and "99999.99"
  // gives 12.50. The connective 'U' appears as "lub" at the end of its own line.
  const rt::Value lines = FLT2NPOCZ(twoRows().rows, fields_);
  ASSERT_TRUE(lines.isArray());
  std::vector<std::string> texts;
  for (const rt::Value& l : lines.array()->items()) texts.push_back(std::string(l.textOr()));
  EXPECT_EQ(texts, (std::vector<std::string>{"(Nazwa zawiera AB\"C lub", "Cena większe równe 12.50)"_cp852}));

  // A logical false empties the kept description, so the test does not depend on what an earlier
  // report left.
  JAKIFILTR(rt::Value(false));
  JAKIFILTR(lines);
  // The caller's array is changed after being handed over; the kept one must still hold the first
  // line, which proves that the array was copied and not shared.
  lines.array()->at(1) = rt::Value("zmienione");
  const rt::Value kept = JAKIFILTR();
  ASSERT_TRUE(kept.isArray());
  EXPECT_EQ(kept.array()->get(1).textOr(), "(Nazwa zawiera AB\"C lub");
  // Passing false returns what was kept and empties it in the same call, so the next read gives
  // nil.
  EXPECT_TRUE(JAKIFILTR(rt::Value(false)).isArray());
  EXPECT_TRUE(JAKIFILTR().isNil());
}

// A standard from elsewhere: its stored filter text is never run, whatever it holds, and its rows
// are taken only as the dialog writes them.
TEST_F(ReportOptions, HostileStandardsAreRefusedOrTakenAsData) {
  // Set only if SLAD is really called. The name is planted below as a stored filter text and
  // inside a typed value, so the flag shows whether either was run as code.
  bool traced = false;
  rt::defineRoutine("SLAD", [&traced](rt::Args&) {
    traced = true;
    return rt::Value(true);
  });
  using Vars = std::vector<std::pair<std::string, rt::Value>>;
  // The smallest accepted settings without any row; a case adds to them or spoils one, so a
  // refusal can be traced to that single change.
  const Vars base = {{"DEW_WERS", rt::Value("A")},
                     {"DEW_SORT", rt::Value("1")},
                     {"DEW_FCASE", rt::Value(false)},
                     {"DEW_SUM", rt::Value("NIE")}};
  // An extra variable replaces the one of the same name and is appended otherwise, so a case can
  // spoil DEW_SORT without declaring it twice.
  auto with = [&base](Vars extra) {
    Vars all = base;
    for (auto& e : extra) {
      bool replaced = false;
      for (auto& b : all)
        if (b.first == e.first) b.second = e.second, replaced = true;
      if (!replaced) all.push_back(e);
    }
    return all;
  };
  // A stored row has fixed columns: two for the left parentheses, two for the right, two for the
  // field number, one for the connective, two for the relation, one for the type letter, then the
  // value. This text starts at the field number, so the four blanks put before it below stand for
  // no parentheses; it reads as field 2, ">=", N, 12.50.
  const rt::Value price(" 2 >=N        12.50");
  Vars thirty;
  for (int n = 1; n <= 30; ++n)
    thirty.push_back({"DEW_FIL" + std::to_string(n), rt::Value("     2&>=N         1")});
  struct Case {
    const char* name;
    Vars variables;
    int rows;  // -1: the standard is refused
  };
  // Rows are read until "!", a missing variable or the limit kFilterRowsMax, whichever comes
  // first. One bad row refuses the whole standard and is not merely skipped, since dropping a
  // condition would silently change which records are reported.
  const std::vector<Case> cases = {
      {"a planted filter text",
       with({{"DEW_FILTR", rt::Value("SLAD()")},
             {"DEW_FIL1", rt::Value("    " + price.text())},
             {"DEW_FIL2", rt::Value("!")}}),
       1},
      {"code as a typed value",
       with({{"DEW_FILTR", rt::Value("SLAD()")}, {"DEW_FIL1", rt::Value("     1 = C\"+SLAD()+\"")}}), 1},
      {"thirty rows without an end mark", with(thirty), kFilterRowsMax},
      {"three rows without an end mark",
       with({{"DEW_FIL1", rt::Value("     1&= Ca")},
             {"DEW_FIL2", rt::Value("     1U= Cb")},
             {"DEW_FIL3", rt::Value("     1 = Cc")}}),
       3},
      {"the order as a number", with({{"DEW_SORT", rt::Value(1)}}), -1},
      {"letter case as text", with({{"DEW_FCASE", rt::Value("T")}}), -1},
      {"a row that is a number", with({{"DEW_FIL1", rt::Value(5)}}), -1},
      {"a text value for a number field", with({{"DEW_FIL1", rt::Value("     2 = C12")}}), -1},
      {"an unknown type letter", with({{"DEW_FIL1", rt::Value("     1 = Xabc")}}), -1},
      {"a field past the list", with({{"DEW_FIL1", rt::Value("     9 = Cabc")}}), -1},
      {"a relation it does not know", with({{"DEW_FIL1", rt::Value("     1 ==Cabc")}}), -1},
      {"a parenthesis left open", with({{"DEW_FIL1", rt::Value("(    1 = Cabc")}}), -1},
      {"a type the report lacks", with({{"DEW_WERS", rt::Value("Z")}}), -1},
      {"an empty type", with({{"DEW_WERS", rt::Value("  ")}}), -1},
      {"a month for a number field", with({{"DEW_FIL1", rt::Value("     2 $ N         3")}}), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeStandard("HOSTILE.DEW", c.variables);
    std::optional<ReportSettings> loaded = DEFWYD("HOSTILE.DEW", fields_);
    ASSERT_EQ(loaded.has_value(), c.rows >= 0);
    if (!loaded) continue;
    EXPECT_EQ(static_cast<int>(loaded->rows.size()), c.rows);
    // Applying the standard: the filter evaluated and its text compiled and run on every record.
    rt::ExpressionRef text = rt::compileExpression(filterText(loaded->rows, fields_, loaded->caseSensitive));
    // The text compiled here is built anew from the decoded rows and not taken from DEW_FILTR,
    // which is why the planted call cannot reach the evaluation.
    ASSERT_TRUE(text);
    std::function<bool()> test = filterPredicate(loaded->rows, fields_, loaded->caseSensitive);
    db::Table& t = workAreas().current();
    // The results are ignored; the filter is run on the records only so that a hidden call to SLAD
    // would set the flag.
    for (t.goTop(); !t.eof(); t.skip(1)) {
      test();
      text->eval();
    }
  }
  EXPECT_FALSE(traced);
  // A value of another type than the field's is refused by the decoding itself, before any filter
  // is tried (the refusals above could also come from the filter failing on the record).
  for (const char* encoded : {"     2 = C12", "     1 = N         3", "     3 = Cabc", "     3 $ D24.03.01"})
    EXPECT_FALSE(decodeFilterRow(rt::Value(encoded), fields_)) << encoded;
  // The counterpart to the last refused row: "$" on a date asks for a month, so its value has to
  // be a number and a date is turned down.
  EXPECT_TRUE(decodeFilterRow(rt::Value("     3 $ N         3"), fields_));
  rt::Scope scope;
  // Only this one variable is saved, so the load also shows that a standard without the other
  // settings is accepted. The value must come back as exactly the characters behind the type
  // letter, quotes included.
  scope.declare("DEW_FIL1", rt::Value("     1 = C\"+SLAD()+\""));
  ASSERT_EQ(os::saveMemFile("CODE.DEW", "dew_*"), 0);
  EXPECT_EQ(DEFWYD("CODE.DEW", fields_)->rows.front().value.textOr(), "\"+SLAD()+\"");
}

TEST_F(ReportOptions, AStandardThatIsNoFileOrIsCutShortIsNotUsed) {
  ASSERT_EQ(saveReportStandard("CUT.DEW", twoRows(), fields_), 0);
  const std::string whole = slurp("CUT.DEW");
  // Half of a valid file still begins correctly, so the loader has to notice the missing end and
  // give nothing back, not the settings read up to there.
  put("CUT.DEW", whole.substr(0, whole.size() / 2));
  EXPECT_FALSE(DEFWYD("CUT.DEW", fields_));
  EXPECT_FALSE(DEFWYD("NONE.DEW", fields_));
  // Opening a named pipe for reading normally blocks until someone writes to it, so a loader that
  // did not first look at the kind of file would hang here and never return.
  ASSERT_EQ(mkfifo((dir_ + "/PIPE.DEW").c_str(), 0600), 0);
  EXPECT_FALSE(DEFWYD("PIPE.DEW", fields_));
}

// The dialog itself on a head-less screen with a print server of the test's own: what the buttons
// "Podsumowanie" and "Parametry" leave in their panel rows and what "Wykonaj" then does ("Waluta"
// over the currency service is tried with the finance tests).
class OptionsDialog : public ReportOptions {
 protected:
  // The order matters: the base opens the table and clears the globals first, the parent directory
  // is made before its subdirectory, and the print server is installed before the printer state is
  // reset.
  void SetUp() override {
    ReportOptions::SetUp();
    script_ = &headless();
    colourRoles() = defaultColourRoles();
    composeColourVariables(colourRoles());
    ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
    ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
    resetParameters();
    INITDEFPRMS();
    server_.printers = {"Laser", "Biuro"};
    installPrintServer(std::make_unique<FakePrintServer>(server_));
    resetPrinters();
    // The summary flag is kept between calls and outlives a test, so it is cleared both here and
    // in TearDown.
    WYDLIBSUM(rt::Value(false));
    rt::Variables::assign("TOPTYP", rt::arrayOf({rt::Value("Pierwszy"), rt::Value("Drugi")}));
    rt::Variables::assign("TSORT", rt::arrayOf({rt::Value("Nazwa")}));
  }
  // The test's own print server and routines are taken away before the base class closes the table
  // and the members of the fixture go.
  void TearDown() override {
    rt::removeRoutine("PROGSUMA");
    WYDLIBSUM(rt::Value(false));
    resetPrinters();
    installPrintServer(nullptr);
    resetParameters();
    ReportOptions::TearDown();
  }

  // The dialog for a report printed ("D") or shown ("E"), played by the script.
  void run(const char* destination, const std::function<void()>& steps) {
    rt::Variables::assign("T", rt::Value(destination));
    // OBWYDR does not return until the dialog ends, so the whole script is queued beforehand. Its
    // first step waits for the button "Rezygnacja", which keeps the keys back until the dialog is
    // on the screen.
    script_->untilScreenShows("Rezygnacja");
    steps();
    OBWYDR("CE");
    // Steps left over mean that the dialog closed earlier than the script expected, even if its
    // result happens to look right.
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
  // n presses of a key.
  void press(int key, int n = 1) {
    // The keys are only queued here; the dialog takes them later, while it runs.
    for (int i = 0; i < n; ++i) script_->key(key);
  }
  // The text of a framed field of the panel: 2 the destination ... 6 the summing or the printer, 7
  // the currency.
  static std::string panelRow(int part) {
    // A framed field takes three screen rows with its text in the middle one: part 2 is row 5,
    // part 6 row 17 and part 7 row 20.
    const std::string row = scr().rowText(4 + 3 * (part - 2) + 1);
    // The 31 columns are cut out while a character is still one byte and converted to UTF-8
    // afterwards; the other way round, Polish letters would shift the columns. The length test
    // keeps substr from throwing on a short row.
    return rt::TRIM(rt::cp852ToUtf8(row.size() > 46 ? row.substr(46, 31) : ""));
  }
  // The printers "Laser" (the default) and "Biuro" stored as the user's list and read back.
  static void twoPrinters() {
    rt::ArrayRef list = rt::Array::make();
    for (const char* name : {"Laser", "Biuro"}) {
      rt::Value r = newPrinterRecord();
      // The name goes into two places of the record, and the flag at 12 marks the default, so
      // exactly one of the two printers has it set.
      r.array()->at(1) = r.array()->at(11) = rt::Value(name);
      r.array()->at(12) = rt::Value(std::string(name) == "Laser");
      r.array()->at(14) = rt::Value(238);
      list->add(r);
    }
    // The list is stored under the current user and only then read back, followed by the server's
    // printers; the default is looked up last because it is chosen from what has been read.
    ASSERT_TRUE(UPDATEVALPRM("PRINTERS", rt::Value(USER_IDENT()), rt::Value(list)));
    WINUPDATEPRN();
    readServerPrinters();
    PRNSGETDEFAULT();
  }
  // A missing file and a missing variable both give nil, whose text is empty, so a case that
  // expects no saved standard compares with "".
  static rt::Value saved(const char* name) {
    auto bytes = os::readFile("CE.DEW", os::kMemFileLimit);
    if (!bytes.ok()) return {};
    for (const auto& [n, v] : rt::decodeMem(bytes.value, "CE.DEW"))
      if (n == name) return v;
    return {};
  }

  term::HeadlessBackend* script_ = nullptr;
  ServerLog server_;
};

// The summing hook, as a module supplies it: it sums the prices from the record it is given to the
// end, and notes what it saw.
struct SumHook {
  int calls = 0;
  std::string message;  // the message line at the last call
  bool flag = false;    // the summary flag at the last call
  double sum = 0;
  // The routine keeps a pointer to this object, so it must be removed before the object goes out
  // of scope.
  void install() {
    rt::defineRoutine("PROGSUMA", [this](rt::Args&) {
      ++calls;
      message = rt::ALLTRIM(rt::cp852ToUtf8(scr().rowText(scr().maxRow())));
      flag = WYDLIBSUM({});
      sum = 0;
      db::Table& t = workAreas().current();
      // There is no goTop here on purpose: the sum depends on the record the dialog leaves current
      // and on the filter set at that moment. The column index counts from 0, so 1 is CENA, unlike
      // the field numbers in filter rows. Without a filter the sum is 1.5 - 1.5 + 3 + 2 + 0.1 =
      // 5.1.
      for (; !t.eof(); t.skip(1)) sum += t.get(1).numOr();
      return rt::Value();
    });
  }
};

TEST(SummaryFlag, IsSetByALogicalAndReadOtherwise) {
  struct Case {
    rt::Value argument;
    bool result;
  };
  // The cases build on one another, as the flag is carried from one to the next: nil and "NIE"
  // read the true set first, and 1 reads the false set before it, so neither a text nor a number
  // changes the flag.
  const Case cases[] = {{rt::Value(true), true},   {rt::Value(), true},   {rt::Value("NIE"), true},
                        {rt::Value(false), false}, {rt::Value(1), false}, {rt::Value(true), true}};
  WYDLIBSUM(rt::Value(false));
  for (const Case& c : cases) EXPECT_EQ(WYDLIBSUM(c.argument), c.result);
  WYDLIBSUM(rt::Value(false));
}

// The hook is called once before the dialog appears, and a second time only when "Wykonaj" is
// pressed for the screen with summing on; the cases tell these calls apart by their number and by
// the sum.
TEST_F(OptionsDialog, PodsumowanieSwitchesTheSummingThatWykonajRunsForTheScreen) {
  const int right = term::K_RIGHT, left = term::K_LEFT, enter = term::K_ENTER;
  struct Case {
    const char* name;
    const char* destination;
    const char* standardSum;  // a default standard holding this DEW_SUM (with the filter CENA > 1)
    bool hook;
    std::function<void()> steps;
    bool left;  // KONIEC
    int calls;
    bool flag;          // the summary flag afterwards
    const char* saved;  // DEW_SUM of the default standard afterwards
    double sum;         // what the hook summed at its last call
  };
  // The row is looked at before "Wykonaj", which for the screen draws the title lines anew.
  auto toggle = [=, this](int times, bool run, const char* row) {
    return [=, this] {
      // The dialog starts on "Wykonaj"; six steps right lead to "Podsumowanie" and six left lead
      // back.
      press(right, 6);
      press(enter, times);
      script_->untilScreenShows(row);
      if (run) {
        press(left, 6);
        press(enter);
      } else {
        press(term::K_ESC);
      }
    };
  };
  auto execute = [=, this](const char* row) {
    return [=, this] {
      script_->untilScreenShows(row);
      press(enter);
    };
  };
  // With a standard filtering CENA > 1, the second call sums 1.5 + 3 + 2 = 6.5, so the filter is
  // in force by then. For the printer there is only the first call, whose 5.1 shows that the
  // filter was not yet set when the dialog was being prepared.
  const Case cases[] = {
      {"switched on and left", "E", nullptr, true, toggle(1, false, "Podsumowanie: TAK"), true, 1, false,
       nullptr, 5.1},
      {"switched on and run", "E", nullptr, true, toggle(1, true, "Podsumowanie: TAK"), false, 2, true, "TAK",
       5.1},
      {"switched on and off again", "E", nullptr, true, toggle(2, true, "Podsumowanie: NIE"), false, 1, false,
       "NIE", 5.1},
      {"run without a hook", "E", nullptr, false, toggle(1, true, "Podsumowanie: TAK"), false, 0, true, "TAK",
       0},
      {"a summing standard run for the screen sums the filtered records", "E", "TAK", true,
       execute("Podsumowanie: TAK"), false, 2, true, "TAK", 6.5},
      {"a summing standard run for the printer does not sum", "D", "TAK", true, execute("Zbiór:"), false, 1,
       false, "TAK", 5.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier case may have saved its settings as the default standard, which would then decide
    // how this dialog starts.
    std::filesystem::remove(dir_ + "/CE.DEW");
    if (c.standardSum) {
      ReportSettings s = defaultReportSettings();
      s.sum = c.standardSum;
      s.rows = {row(2, "> ", rt::Value(1), 'N')};
      ASSERT_EQ(saveReportStandard("CE.DEW", s, fields_), 0);
    }
    SumHook hook;
    if (c.hook) hook.install();
    // Flag, filter and record position are all changed by a run, and the hook leaves the table at
    // its end; without this reset the first sum of the next case would start from there.
    WYDLIBSUM(rt::Value(false));
    workAreas().setFilter("");
    workAreas().current().goTop();
    run(c.destination, c.steps);
    // The hook object ends with this pass of the loop, so its routine goes first.
    rt::removeRoutine("PROGSUMA");
    EXPECT_EQ(rt::Variables::get("KONIEC").logicalOr(false), c.left);
    EXPECT_EQ(hook.calls, c.calls);
    EXPECT_EQ(WYDLIBSUM({}), c.flag);
    // The hook ran before the dialog was shown, and again after "Wykonaj" under "Sumowanie...".
    if (c.calls == 2) {
      EXPECT_EQ(hook.message, "Sumowanie...");
      EXPECT_TRUE(hook.flag);
    }
    // A tolerance is needed because 0.1 has no exact binary form.
    EXPECT_NEAR(hook.sum, c.sum, 1e-9);
    EXPECT_EQ(saved("DEW_SUM").textOr(), c.saved ? c.saved : "");
    // The report starts from the top again, whatever the hook left.
    if (!c.left) {
      // Record 1 has the price 1.5 and so passes the filter CENA > 1 too, which makes it the top
      // in the filtered case as well.
      EXPECT_EQ(workAreas().current().recNo(), 1u);
    }
  }
}

// Without the currency service (a program that leaves it out) the row stays empty and the button
// does nothing.
TEST_F(OptionsDialog, WalutaWithoutTheCurrencyServiceDoesNothing) {
  // Other tests leave the service registered.
  for (const char* name : {"WALWYDRUKU", "WALUTYLISTA"}) rt::removeRoutine(name);
  // The button has to leave no window behind, so the single Esc that follows closes the options
  // dialog itself.
  run("E", [&] {
    press(term::K_LEFT, 2);
    press(term::K_ENTER);
    press(term::K_ESC);
  });
  EXPECT_EQ(panelRow(7), "Waluta:");
}

TEST_F(OptionsDialog, ParametryOpensThePrinterListAndTheRowShowsTheDefaultPrinter) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // in the printer list dialog, from its drop-down
    const char* row;
  };
  // A 0 is no key but a mark to wait until "Biuro" is on the screen, needed because the drop-down
  // must be open before Down and Enter choose from it. The keys after that set the default mark
  // and go down to where Enter saves.
  std::vector<int> biuroDefault = {term::K_SPACE, 0, term::K_DOWN, term::K_ENTER, term::K_DOWN,
                                   term::K_SPACE};
  for (int i = 0; i < 9; ++i) biuroDefault.push_back(term::K_DOWN);
  biuroDefault.push_back(term::K_ENTER);
  const Case cases[] = {
      {"another default saved", biuroDefault, "Zbiór: Biuro"},
      {"left by Esc", {term::K_SPACE, 0, term::K_DOWN, term::K_ENTER, term::K_ESC}, "Zbiór: Laser"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The list is stored afresh for every case, as the first one leaves "Biuro" as the default
    // while both start from "Laser".
    twoPrinters();
    run("D", [&] {
      script_->untilScreenShows("Zbiór: Laser");
      press(term::K_LEFT, 3);
      press(term::K_ENTER);
      script_->untilScreenShows("Parametry wydruków");
      for (int k : c.keys) {
        if (k == 0)
          script_->untilScreenShows("Biuro");
        else
          press(k);
      }
      // This Esc is for the options dialog, as the printer list has been closed by the keys of the
      // case. The panel's text can still be read from the screen afterwards.
      press(term::K_ESC);
    });
    EXPECT_EQ(panelRow(6), c.row);
  }
}
}  // namespace
}  // namespace kvor::testing
