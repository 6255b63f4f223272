// The registers' printouts over a small price list: every report printed into a print file and
// compared line by line with its layout, the conditions of the price list and the groups (typed
// bounds, quotes and decimal commas), the group price lists' last group, the preview's heading and
// "Grupa", and a clerk of level 5 refused the reports that show purchase prices.
#include "tary/printouts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "calculation_fixture.h"
#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/device_output.h"
#include "kvor/print/print_loop.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_run.h"
#include "kvor/print/screen_preview.h"
#include "kvor/screen/draw.h"
#include "rt/codepage852.h"
#include "rt/compare.h"
#include "rt/dates.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "start_fixture.h"
#include "tary/demo/demo_installation.h"
#include "tary/program.h"
#include "term/keys.h"

namespace tary::testing {
namespace {

// The sources are UTF-8 and the tables and printouts are CP852, where Ö or ł is one byte. Text
// therefore has to be converted before it is stored, searched for or measured in columns.
std::string cp(const std::string& utf8) { return rt::utf8ToCp852(utf8); }

// A printout's line from its pieces, each at the column counted from the report's layout.
std::string columns(std::initializer_list<std::pair<int, std::string>> pieces) {
  // Pieces have to come in rising order of column. Each is converted before it is appended, so
  // line.size() counts printed columns and not UTF-8 bytes.
  std::string line;
  for (const auto& [column, text] : pieces) {
    // resize() would cut the end off the previous piece if the next one began inside it, and the
    // expected line would be wrong without a word; this check names the column instead.
    EXPECT_GE(size_t(column), line.size()) << "pieces overlap at " << column;
    line.resize(size_t(column), ' ');
    line += cp(text);
  }
  return line;
}
std::string dashes(int n) { return std::string(size_t(n), '-'); }
std::string dots(int n) { return std::string(size_t(n), '.'); }

// Tests bind a block to this key and put the key into the script, so the block runs while a form
// or a preview is on the screen and waiting for input.
constexpr int kHookKey = 901;

// Every test gets the same open price list and a print target that collects the bytes in printed_.
// Reports are started through print() or EKRAN0() after their menu keys have been scripted, and
// they work on the selected area with the filter and order it has at that moment.
class Printouts : public CalculationTest {
 protected:
  void SetUp() override {
    CalculationTest::SetUp();
    // The picture lengths fix the expected layouts: 13 signs for the index, which is why the names
    // start at column 15 on paper, and 40 for the name.
    const std::pair<const char*, rt::Value> variables[] = {{"MKCPICIND", rt::Value(std::string(13, '!'))},
                                                           {"MKCPICN", rt::Value(std::string(40, 'X'))},
                                                           {"MEMMARG", rt::Value(3)},
                                                           {"MEMDLNAZ", rt::Value(30)},
                                                           {"MEM2WAL", rt::Value(false)},
                                                           {"MEMDATA", rt::Value(rt::Date{})},
                                                           {"PRNPRZER", rt::Value(0.1, 1)}};
    for (const auto& [name, value] : variables) rt::Variables::assign(name, value);
    becomeUser("66666660");
    kvor::registerPrintLoopRoutines();
    registerPrintoutRoutines();
    kvor::SETDEVICE("SCREEN");
    kvor::PRNCONFSG(kvor::newPrinterRecord());
    kvor::WINCHNG2FILE();
    kvor::PRNCONFGET(3, rt::Value(500));
    kvor::PRNCONFGET(5, rt::Value(true));
    // The target captures this fixture, so it must not outlive it; TearDown takes it away again.
    kvor::setPrintTarget([this](std::string_view bytes) {
      printed_ += bytes;
      return true;
    });
    // Comes last, because it leaves area 170 selected, and the tests that use the current area
    // without selecting one rely on that.
    openPriceList();
  }
  void TearDown() override {
    // Removed before anything else is undone, so that no later output is appended to a string that
    // is about to go.
    kvor::setPrintTarget(nullptr);
    kvor::SETLOCALPRINTER(nullptr);
    kvor::SETDEVICE("SCREEN");
    kvor::WINCHNG2PRN();
    kvor::H_SETGET(rt::Value(kvor::noUserRecord()));
    // The blocks bound by the tests refer to local variables of the finished test body. With the
    // keys cleared, none of them can be run by a later test.
    keys().hotKeys() = term::HotKeys();
    CalculationTest::TearDown();
  }

  // Hides the two-argument function of the same name, so the call has to name its namespace.
  static void becomeUser(const char* rights) { testing::becomeUser(" 5", rights); }

  // Texts are held as UTF-8 and converted when the rows are built. The cost codes are given
  // without the letter of their kind: customs "10" stands for the record C10 of table 75.
  struct Item {
    const char* index;
    const char* name;
    const char* name1;
    const char* kind;
    const char* currency;
    double foreign, home, purchase, sale, suggested;
    const char *customs, *importTax, *transport, *other, *vat;
    const char* group;
    const char* position;
  };

  // Four products in two currencies: the last one's sale price is far below its cost, the third one
  // has none; groups A (one letter, composed of two items), AB, B and Ö, whose code sorts after every
  // sign.
  void openPriceList() {
    // The prices are chosen for their commissions, taken on the net sale price. AA01: 369 / 1.23 =
    // 300, (300 - 200) / 300 = 33.3 %. AB12: 246 / 1.23 = 200, (200 - 150) / 200 = 25 %. B001 has
    // no sale price and gives 0. ÖL01: 12.34 / 1.08 = 11.43, (11.43 - 40) / 11.43 = -250 %.
    const Item items[] = {{"AA01", "Wiertarka", "udarowa 600W", "towar", "EUR", 45.00, 193.50, 200.00, 369.00,
                           300.00, "10", "05", "02", "03", "23", "A", "0001"},
                          {"AB12", "Szlifierka", "", "towar", "EUR", 32.50, 139.75, 150.00, 246.00, 230.00,
                           "", "05", "02", "03", "23", "A", "0002"},
                          {"B001", "Poziomica 60\"", "", "narzędzie", "ZLN", 0, 24.60, 24.60, 0, 35.00, "",
                           "", "02", "", "23", "B", "0002"},
                          {"ÖL01", "Olej", "maszynowy", "narzędzie", "ZLN", 0, 40.00, 40.00, 12.34, 60.00, "",
                           "", "", "", "08", "Ö", "0001"}};
    std::vector<Row> rows;
    for (const Item& i : items)
      rows.push_back({{"SWW", rt::Value(cp(i.index))},
                      {"NAZWA", rt::Value(cp(i.name))},
                      {"NAZWA1", rt::Value(cp(i.name1))},
                      {"RODZT", rt::Value(cp(i.kind))},
                      {"WALUTA", rt::Value(i.currency)},
                      {"CENA_WAL", rt::Value(i.foreign, 2)},
                      {"CENA_ZL", rt::Value(i.home, 2)},
                      {"CENAZA", rt::Value(i.purchase, 2)},
                      {"CENAD", rt::Value(i.sale, 2)},
                      {"CENA_SUG", rt::Value(i.suggested, 2)},
                      {"K_CLO", rt::Value(i.customs)},
                      {"K_GPO", rt::Value(i.importTax)},
                      {"K_TRA", rt::Value(i.transport)},
                      {"K_INN", rt::Value(i.other)},
                      {"K_VAT", rt::Value(i.vat)},
                      {"K_MAD", rt::Value("20")},
                      {"K_MAH", rt::Value("15")},
                      {"CENNIK", rt::Value(cp(i.group))},
                      {"CENNIKPOZ", rt::Value(i.position)}});
    make(170, priceListTextFields(13), rows);
    // No item carries AB in its CENNIK field, though the index AB12 begins with it. This is what
    // makes the two group price lists differ: by index AB12 falls under AB, by composition under
    // A.
    make(172, {{"GRUPA", 'C', 4, 0}, {"NAZWA", 'C', 40, 0}},
         {{{"GRUPA", rt::Value("A")}, {"NAZWA", rt::Value(cp("Elektronarzędzia"))}},
          {{"GRUPA", rt::Value("AB")}, {"NAZWA", rt::Value("Szlifierki")}},
          {{"GRUPA", rt::Value("B")}, {"NAZWA", rt::Value(cp("Ręczne"))}},
          {{"GRUPA", rt::Value(cp("Ö"))}, {"NAZWA", rt::Value("Oleje")}}});
    const std::pair<const char*, const char*> codes[] = {{"C10", "Cło 10%"},
                                                         {"G05", "Podatek importowy"},
                                                         {"T02", "Transport"},
                                                         {"I03", "Inne koszty"},
                                                         {"V23", "VAT 23%"},
                                                         {"V08", "VAT 8%"},
                                                         {"D20", "Prowizja detaliczna"},
                                                         {"H15", "Prowizja hurtowa"}};
    // Matched to the codes above by position alone, so an entry added to or moved in one array
    // needs the same change in the other.
    const double percents[] = {10, 5, 2, 3, 23, 8, 20, 15};
    std::vector<Row> codeRows;
    for (size_t i = 0; i < std::size(codes); ++i)
      codeRows.push_back({{"KOD", rt::Value(codes[i].first)},
                          {"OPIS", rt::Value(cp(codes[i].second))},
                          {"PROCENT", rt::Value(percents[i], 2)}});
    make(75, {{"KOD", 'C', 3, 0}, {"OPIS", 'C', 30, 0}}, codeRows);
    make(15, {},
         {{{"WALUTA", rt::Value("EUR")}, {"NAZWA", rt::Value("Euro")}, {"KURS", rt::Value(4.3, 4)}},
          {{"WALUTA", rt::Value("ZLN")},
           {"NAZWA", rt::Value(cp("Złoty"))},
           {"SKROT", rt::Value(cp("zł"))},
           {"KURS", rt::Value(1.0, 4)}},
          {{"WALUTA", rt::Value("ZLS")},
           {"NAZWA", rt::Value(cp("Złoty stary"))},
           {"SKROT", rt::Value(cp("zł st"))},
           {"KURS", rt::Value(0.0001, 4)}}});
    ASSERT_TRUE(kvor::KVOROPEN(15, "WA", "OHP"));
    ASSERT_TRUE(kvor::KVOROPEN(75, "KP", "OHP"));
    ASSERT_TRUE(kvor::KVOROPEN(172, {}, "OHP"));
    ASSERT_TRUE(kvor::KVOROPEN(170, "CE", "OHP"));
    USTWAL();
    USTKOD();
    // The last area opened or used need not be the price list, and visibleIndexes() and several
    // tests read whatever area is current.
    kvor::workAreas().select(170);
  }

  // Runs the printed report of a register over the table of the area, with the keys scripted
  // before; the lines written, without their trailing blanks.
  std::vector<std::string> print(const char* code, int area) {
    // A test may print several reports; without this the lines of the earlier ones would be
    // returned again.
    printed_.clear();
    kvor::workAreas().select(area);
    {
      // NT tells the routine which register's report to run. The scope ends with the block, so the
      // variable does not stay behind for the next call.
      rt::Scope scope;
      scope.declare("NT", rt::Value(code));
      kvor::WYDRUK0();
    }
    std::vector<std::string> lines;
    // The comparison is <= so that the text after the last line end is kept too, even when empty:
    // "A\r\n" gives "A" and "". When nothing was printed the result is a single empty line, not an
    // empty list.
    for (size_t start = 0; start <= printed_.size();) {
      size_t end = printed_.find("\r\n", start);
      if (end == std::string::npos) end = printed_.size();
      lines.push_back(rt::RTRIM(printed_.substr(start, end - start)));
      start = end + 2;
    }
    return lines;
  }

  // The lines after the page heading (from the captions on) up to the closing line.
  static std::vector<std::string> body(const std::vector<std::string>& lines) {
    // Looks for the first line that begins with a dash, the rule under the page heading. The
    // result then starts with the captions and the second rule, so the items begin at element 2.
    // If no line begins with a dash, the result is empty.
    size_t first = 0;
    while (first < lines.size() && (lines[first].empty() || lines[first][0] != '-')) ++first;
    std::vector<std::string> out;
    // The closing line is left out, but blank lines in front of it are kept, which is why the
    // group price lists expect empty strings at their end.
    for (size_t i = first + 1; i < lines.size() && !lines[i].starts_with("KONIEC ZESTAWIENIA"); ++i)
      out.push_back(lines[i]);
    return out;
  }
  // The page heading's title box.
  static std::string headingText(const std::vector<std::string>& lines) {
    // Takes everything before the first rule, still in CP852, so callers have to search it for a
    // converted title.
    std::string all;
    for (const std::string& l : lines) {
      if (!l.empty() && l[0] == '-') break;
      all += l + "\n";
    }
    return all;
  }
  // The indexes a price-list printout (CE4) lists.
  static std::vector<std::string> indexes(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    const std::vector<std::string> b = body(lines);
    // Starts after the captions and the rule. The index stands at column 1 and is 13 wide, as
    // MKCPICIND sets it; substr throws on an empty line, so this suits only reports whose
    // remaining lines are all items.
    for (size_t i = 2; i < b.size(); ++i) out.push_back(rt::cp852ToUtf8(rt::TRIM(b[i].substr(1, 13))));
    return out;
  }

  // Walks the current area in its present order and under its present filter, and leaves it at the
  // end of the table.
  std::vector<std::string> visibleIndexes() {
    std::vector<std::string> out;
    db::Table& t = kvor::workAreas().current();
    for (t.goTop(); !t.eof(); t.skip(1))
      out.push_back(rt::cp852ToUtf8(rt::TRIM(t.get(t.fieldIndex("SWW")).text())));
    return out;
  }

  // The raw CP852 bytes sent to the print target since print() last cleared them.
  std::string printed_;
};

// --- every report, printed ---

struct ReportCase {
  const char* name;
  const char* code;
  int area;
  const char* menuKey;  // the report's entry in the register's report menu; nothing when it has none
  const char* title;
  std::vector<std::string> body;
};

// Built on each call, so that the overlap check inside columns() runs within the test that uses
// the table.
std::vector<ReportCase> reportCases() {
  // The name as printed joins NAZWA and NAZWA1 with a blank; where NAZWA1 is empty nothing trails.
  const std::string aa01 = "Wiertarka udarowa 600W", ab12 = "Szlifierka", b001 = "Poziomica 60\"",
                    ol01 = "Olej maszynowy";
  // Columns of the price list on paper (index 13, price 11 wide): CE1 and CE2 have the name at 15,
  // the price in its currency at 51, the currency at 62, two prices at 66 and 78, the commission at 90.
  auto purchase = [](const char* index, const std::string& name, const char* foreign, const char* currency,
                     const char* first, const char* second, const char* commission) {
    return columns(
        {{1, index}, {15, name}, {51, foreign}, {62, currency}, {66, first}, {78, second}, {90, commission}});
  };
  auto suggested = [](const char* index, const std::string& name, const char* price, const char* sale,
                      const char* commission) {
    // The 20,0 is the retail commission from code D20, which all four items carry, so it is fixed
    // here and not passed in.
    return columns({{1, index}, {15, name}, {61, " 20,0"}, {67, price}, {79, sale}, {91, commission}});
  };
  auto byIndex = [](const char* index, const std::string& name, const char* price) {
    return columns({{1, index}, {15, name}, {85, price}});
  };
  // The block of codes from column 15 on is passed as one string, because an empty code leaves
  // blanks in front of its 0,0 and only the whole string shows the alignment.
  auto codes = [](const char* index, const char* codeColumns, const char* commission) {
    return columns({{1, index}, {15, codeColumns}, {86, commission}});
  };
  // Name and dots together fill the 30 columns from 17 to 46 in front of the price, so the count
  // of dots is 30 less the length of the name: 22 + 8 for AA01, 10 + 20 for AB12.
  auto groupItem = [](const char* index, const std::string& name, int dotCount, const char* price) {
    return columns({{3, index}, {17, name + dots(dotCount)}, {47, price}});
  };
  const std::string groupsHeading = columns({{3, "Indeks"}, {19, "Nazwa"}, {48, "       Cena"}});
  // The commission of -250,0 is expected as -250, without its decimal, while the shorter values
  // keep theirs. The percentage codes are expected in the order of their keys, C10, D20, G05, and
  // not in the order in which openPriceList() adds them.
  return {
      {"purchase prices",
       "CE",
       170,
       "1",
       "Cennik - ceny zakupu",
       {columns({{1, "Indeks"},
                 {15, "  Nazwa"},
                 {48, "       Cena Waluta"},
                 {66, "    Cena zł   Cena zak."},
                 {91, "Prow."}}),
        dashes(96), purchase("AA01", aa01, "     45,00", "EUR", "     193,50", "     200,00", " 33,3"),
        purchase("AB12", ab12, "     32,50", "EUR", "     139,75", "     150,00", " 25,0"),
        purchase("B001", b001, "      0,00", "ZLN", "      24,60", "      24,60", "  0,0"),
        purchase("ÖL01", ol01, "      0,00", "ZLN", "      40,00", "      40,00", "  -250")}},
      {"sale prices",
       "CE",
       170,
       "2",
       "Cennik - ceny sprzedaży",
       {columns({{1, "Indeks"},
                 {15, "  Nazwa"},
                 {48, "       Cena Waluta"},
                 {66, "  Cena zak.  Cena sprz."},
                 {90, "Prow."}}),
        dashes(96), purchase("AA01", aa01, "     45,00", "EUR", "     200,00", "     369,00", " 33,3"),
        purchase("AB12", ab12, "     32,50", "EUR", "     150,00", "     246,00", " 25,0"),
        purchase("B001", b001, "      0,00", "ZLN", "      24,60", "       0,00", "  0,0"),
        purchase("ÖL01", ol01, "      0,00", "ZLN", "      40,00", "      12,34", "  -250")}},
      {"suggested prices",
       "CE",
       170,
       "3",
       "Porównanie cen sugerowanych z cenami sprzedaży",
       {columns(
            {{1, "Indeks"}, {15, "  Nazwa"}, {62, "ProS   Cena sug."}, {79, " Cena sprz."}, {91, "Prow."}}),
        dashes(96), suggested("AA01", aa01, "     300,00", "     369,00", " 33,3"),
        suggested("AB12", ab12, "     230,00", "     246,00", " 25,0"),
        suggested("B001", b001, "      35,00", "       0,00", "  0,0"),
        suggested("ÖL01", ol01, "      60,00", "      12,34", "  -250")}},
      {"price list by index",
       "CE",
       170,
       "4",
       "Cennik detaliczny",
       {columns({{1, "Indeks"}, {15, "  Nazwa"}, {85, " Cena sprz."}}), dashes(96),
        byIndex("AA01", aa01, "     369,00"), byIndex("AB12", ab12, "     246,00"),
        byIndex("B001", b001, "       0,00"), byIndex("ÖL01", ol01, "      12,34")}},
      {"codes of each index",
       "CE",
       170,
       "5",
       "Cennik - Kody narzutów",
       {columns({{1, "Indeks"},
                 {16, " CŁO   | Pod.Imp.| Transport|   Inne  |   VAT   | Prow.H. | Prow.D. |"},
                 {86, "Prow."}}),
        dashes(91),
        codes("AA01", "10  10,0| 05   5,0| 02   2,00| 03   3,0| 23  23,0| 15  15,0| 20  20,0|", " 33,3"),
        codes("AB12", "     0,0| 05   5,0| 02   2,00| 03   3,0| 23  23,0| 15  15,0| 20  20,0|", " 25,0"),
        codes("B001", "     0,0|      0,0| 02   2,00|      0,0| 23  23,0| 15  15,0| 20  20,0|", "  0,0"),
        codes("ÖL01", "     0,0|      0,0|      0,00|      0,0| 08   8,0| 15  15,0| 20  20,0|", "  -250")}},
      {"percentage codes",
       "KP",
       75,
       nullptr,
       "Wydruk kodów",
       {columns({{11, "Kod"}, {18, " Nazwa"}, {50, "Procent"}}), dashes(60),
        columns({{11, "C10"}, {18, "Cło 10%"}, {50, " 10,0"}}),
        columns({{11, "D20"}, {18, "Prowizja detaliczna"}, {50, " 20,0"}}),
        columns({{11, "G05"}, {18, "Podatek importowy"}, {50, "  5,0"}}),
        columns({{11, "H15"}, {18, "Prowizja hurtowa"}, {50, " 15,0"}}),
        columns({{11, "I03"}, {18, "Inne koszty"}, {50, "  3,0"}}),
        columns({{11, "T02"}, {18, "Transport"}, {50, "  2,00"}}),
        columns({{11, "V08"}, {18, "VAT 8%"}, {50, "  8,0"}}),
        columns({{11, "V23"}, {18, "VAT 23%"}, {50, " 23,0"}})}},
      {"currencies",
       "WA",
       15,
       nullptr,
       "Wydruk rejestru walut",
       {columns({{11, "Waluta"}, {18, " Nazwa"}, {45, " Kurs"}}), dashes(70),
        columns({{11, "EUR"}, {18, "Euro"}, {40, "    4,3000"}}),
        columns({{11, "ZLN"}, {18, "Złoty"}, {40, "    1,0000"}}),
        columns({{11, "ZLS"}, {18, "Złoty stary"}, {40, "    0,0001"}})}},
      {"groups",
       "GC",
       172,
       "1",
       "Wydruk grup cennika",
       {columns({{10, "Grupa"}, {17, " Nazwa"}}), dashes(60), columns({{10, "A"}, {17, "Elektronarzędzia"}}),
        columns({{10, "AB"}, {17, "Szlifierki"}}), columns({{10, "B"}, {17, "Ręczne"}}),
        columns({{10, "Ö"}, {17, "Oleje"}})}},
      // Each group's items up to the next group's code; the last group, whose code sorts after every
      // sign, printed by the closing hook.
      {"price list by groups",
       "GC",
       172,
       "2",
       "Cennik",
       {groupsHeading,
        dashes(59),
        "",
        columns({{20, "Elektronarzędzia"}}),
        columns({{20, "================"}}),
        groupItem("AA01", aa01, 8, "     369,00"),
        "",
        columns({{20, "Szlifierki"}}),
        "",
        groupItem("AB12", ab12, 20, "     246,00"),
        "",
        columns({{20, "Ręczne"}}),
        columns({{20, "======"}}),
        groupItem("B001", b001, 17, "       0,00"),
        "",
        columns({{20, "Oleje"}}),
        columns({{20, "====="}}),
        groupItem("ÖL01", ol01, 16, "      12,34"),
        "",
        "",
        ""}},
      // In the order of the composition: group AB has no item of its own there.
      {"price list by composition",
       "GC",
       172,
       "3",
       "Cennik",
       {groupsHeading, dashes(59), "", columns({{20, "Elektronarzędzia"}}),
        columns({{20, "================"}}), groupItem("AA01", aa01, 8, "     369,00"),
        groupItem("AB12", ab12, 20, "     246,00"), "", columns({{20, "Ręczne"}}), columns({{20, "======"}}),
        groupItem("B001", b001, 17, "       0,00"), "", columns({{20, "Oleje"}}), columns({{20, "====="}}),
        groupItem("ÖL01", ol01, 16, "      12,34"), "", "", ""}},
  };
}

TEST_F(Printouts, EveryReportPrintsItsLayout) {
  for (const ReportCase& c : reportCases()) {
    SCOPED_TRACE(c.name);
    // Registers without a report menu print at once, and a key scripted for them would wait for a
    // screen that never comes. The two menus spell the entry differently, one with a blank and one
    // with an underscore. The std::string makes the comparison one of text and not of pointers.
    if (c.menuKey)
      script()
          .untilScreenShows(c.code == std::string("CE") ? "Ustawianie warunków" : "Ustawianie_warunków")
          .text(c.menuKey);
    const std::vector<std::string> lines = print(c.code, c.area);
    EXPECT_NE(headingText(lines).find(cp(c.title)), std::string::npos) << rt::cp852ToUtf8(printed_);
    // The report's text is compared whole, from the captions down, so a missing, extra or shifted
    // line shows as well as a wrong price.
    const std::vector<std::string> got = body(lines);
    EXPECT_EQ(got, c.body) << rt::cp852ToUtf8(printed_);
    EXPECT_NE(printed_.find("KONIEC ZESTAWIENIA"), std::string::npos);
  }
  // The composition's order is the price list's own again after its printout.
  EXPECT_EQ(kvor::workAreas().orders(170).order(), 1u);
}

// --- the conditions ---

TEST_F(Printouts, PriceListConditionsKeepTheMatchingItems) {
  const std::vector<std::string> all = {"AA01", "AB12", "B001", "ÖL01"};
  struct Case {
    const char* name;
    // Typed into the index bounds, name, currency, commission bounds and kind; nothing: left empty.
    std::vector<const char*> typed;
    bool escape;  // the form is left by Esc
    std::vector<std::string> printed;
  };
  // The bounds include their ends: 25,0 to 33,3 keeps both AB12 at 25.0 and AA01 at 33.3. With the
  // lower bound left at 0 and the upper at 1,5 the item at -250 is kept too, which shows that the
  // 0 is not applied as a bound. A lower-case currency matches, and a kind needs only its
  // beginning.
  const Case cases[] = {
      {"an index lower bound counts up to its first blank", {"AB 12"}, false, {"AB12", "B001", "ÖL01"}},
      {"an index upper bound compares as far as it goes", {nullptr, "A"}, false, {"AA01", "AB12"}},
      {"a name fragment with a quote", {nullptr, nullptr, "60\""}, false, {"B001"}},
      {"quotes, brackets and operators in a fragment stay a value",
       {nullptr, nullptr, "\"]+').or.(.t."},
       false,
       {}},
      {"a currency", {nullptr, nullptr, nullptr, "eur"}, false, {"AA01", "AB12"}},
      {"a commission range typed with decimal commas",
       {nullptr, nullptr, nullptr, nullptr, "25,0", "33,3"},
       false,
       {"AA01", "AB12"}},
      {"a commission bound of 0 sets no bound",
       {nullptr, nullptr, nullptr, nullptr, nullptr, "1,5"},
       false,
       {"B001", "ÖL01"}},
      {"a kind", {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "narz"}, false, {"B001", "ÖL01"}},
      {"two conditions together", {"AB", nullptr, nullptr, "EUR"}, false, {"AB12"}},
      {"Esc leaves the conditions as they were", {"AB"}, true, all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvor::workAreas().select(170);
    // The previous case leaves its filter on the area, and the Esc case in particular would then
    // print too few items.
    kvor::workAreas().setFilter(std::string_view());
    term::HeadlessBackend& s = script().untilScreenShows("Ustawianie warunków").text("U");
    s.untilScreenShows("Nazwa zawiera");
    for (size_t i = 0; i < c.typed.size(); ++i) {
      if (c.typed[i]) s.text(c.typed[i]);
      // An Enter follows each field except the last one before an Esc, so that the form is left
      // while the typed value is still being edited.
      if (i + 1 < c.typed.size() || !c.escape) s.key(term::K_ENTER);
    }
    if (c.escape) {
      s.key(term::K_ESC);
    } else {
      // The form has seven fields, and the ones the case does not mention are passed with Enter:
      // {"AB 12"} needs one Enter above and six here.
      for (size_t i = c.typed.size(); i < 7; ++i) s.key(term::K_ENTER);
    }
    // The form returns to the report menu, so the report itself still has to be chosen there: 4 is
    // the plain price list, the layout that indexes() can read.
    s.untilScreenShows("Ustawianie warunków").text("4");
    EXPECT_EQ(indexes(print("CE", 170)), c.printed) << rt::cp852ToUtf8(printed_);
    // The filter's text, compiled again as a stored expression, keeps the same items.
    const std::string text = kvor::workAreas().filterText(170);
    // Only the case left by Esc may end without a filter; any other must have a text, even when it
    // matches no item.
    EXPECT_EQ(text.empty(), c.escape) << text;
    kvor::workAreas().select(170);
    // The text is parsed anew here, so a typed quote or operator that was not stored as part of a
    // value would change the selection or fail to compile.
    kvor::workAreas().setFilter(text);
    EXPECT_EQ(visibleIndexes(), c.printed) << text;
  }
}

// The form opens over whatever the screen held: nothing of it may show inside the box, and a name
// picture wider than the room left in the box scrolls inside it instead of running over the frame.
TEST_F(Printouts, TheConditionFormClearsItsBoxAndKeepsItsFieldsInside) {
  // 50 signs are more than the box has room for, so the field has to scroll. The 40 that SetUp
  // assigns would not reach that case.
  rt::Variables::assign("MKCPICN", rt::Value(std::string(50, 'X')));
  // Fills the screen with a sign the form does not use, so any cell of the box that was not
  // cleared can be told apart.
  for (int r = 0; r < term::kScreenRows; ++r) kvor::scr().put(r, 0, std::string(80, '#'));
  std::vector<std::string> rows;
  std::string boxColour, lastFieldCell, cellBeforeFrame;  // on the name's row
  // Runs while the form waits for a key, which is the one moment its rows and colours can be read;
  // after FILTRCE() returns the box need not be there. It writes into the local variables above by
  // reference.
  keys().hotKeys().set(kHookKey, rt::makeBlock([&](rt::Args&) {
                         for (int r = 0; r < term::kScreenRows; ++r) rows.push_back(script().rowBytes(r));
                         boxColour = script().colourAt(18, 11);
                         lastFieldCell = script().colourAt(18, 68);
                         cellBeforeFrame = script().colourAt(18, 69);
                         return rt::Value();
                       }));
  script().untilScreenShows("Nazwa zawiera").key(kHookKey).key(term::K_ESC);
  FILTRCE();
  // Proves that the hook ran exactly once and guards the row numbers used below.
  ASSERT_EQ(rows.size(), size_t(term::kScreenRows));
  for (int r = 17; r <= 22; ++r) {
    const std::string& row = rows[size_t(r)];
    SCOPED_TRACE(rt::cp852ToUtf8(row));
    // Columns 11 to 69 are the inside of the box, 70 is the frame and 71 to 79 are the nine cells
    // to its right, which must still hold the filling.
    EXPECT_EQ(row.substr(11, 59).find('#'), std::string::npos);
    EXPECT_EQ(row[70], rows[17][70]);  // the frame
    EXPECT_EQ(row.substr(71), std::string(9, '#'));
  }
  // The name field ends one blank before the frame.
  EXPECT_EQ(cellBeforeFrame, boxColour);
  // The comparison above would also hold if the field had the same colour as the box or ended much
  // earlier; this one shows that the field reaches column 68.
  EXPECT_NE(lastFieldCell, boxColour);
}

TEST_F(Printouts, GroupConditionsKeepTheGroupsBetweenTheBounds) {
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    std::vector<std::string> printed;  // nothing printed at all when empty
  };
  // The upper bound compares only as many signs as were typed, so "A" lets AB through as well. The
  // lower bound "AB" keeps all that sorts from there on, including Ö.
  const Case cases[] = {
      {"equal bounds of one letter keep every group beginning with it", "A", "A", {"A", "AB"}},
      {"a lower bound alone compares as far as it goes", "AB", "", {"AB", "B", "Ö"}},
      {"an upper bound alone", "", "A", {"A", "AB"}},
      {"both bounds", "AB", "B", {"AB", "B"}},
      {"Esc in the form gives the report up", nullptr, nullptr, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kvor::workAreas().select(172);
    kvor::workAreas().setFilter(std::string_view());
    term::HeadlessBackend& s = script().untilScreenShows("Ustawianie_warunków").text("4");
    s.untilScreenShows("Grupa od");
    // Esc in the form ends the whole report and does not return to the menu. A second menu step
    // scripted here would be left unplayed.
    if (!c.from) {
      s.key(term::K_ESC);
    } else {
      // An empty bound types nothing, and its Enter still passes the field.
      s.text(c.from).key(term::K_ENTER).text(c.to).key(term::K_ENTER);
      s.untilScreenShows("Ustawianie_warunków").text("1");
    }
    const std::vector<std::string> lines = print("GC", 172);
    std::vector<std::string> groups;
    const std::vector<std::string> b = body(lines);
    // The group's code stands at column 10 and is 4 wide, as the GRUPA field is.
    for (size_t i = 2; i < b.size(); ++i) groups.push_back(rt::cp852ToUtf8(rt::TRIM(b[i].substr(10, 4))));
    EXPECT_EQ(groups, c.printed) << rt::cp852ToUtf8(printed_);
    // Holds the Esc case to its promise: not even a heading or a closing line may have been
    // written.
    EXPECT_EQ(printed_.empty(), c.printed.empty());
  }
}

// The commission is read from the record into values of its own: the buffers of the highlighted
// item, which its save would write back, keep what they held.
TEST_F(Printouts, TheCommissionLeavesTheRegistersBuffersAlone) {
  // The values are chosen to differ from those of the four items, so that a calculation writing
  // into a buffer would be noticed.
  const std::pair<const char*, rt::Value> buffers[] = {
      {"R_CENAD", rt::Value(1.0, 2)}, {"R_CENAH", rt::Value(2.0, 2)}, {"R_CENAZA", rt::Value(3.0, 2)},
      {"R_POB", rt::Value(4.0, 2)},   {"R_K_VAT", rt::Value("99")},   {"P_VAT", rt::Value(5.0, 2)}};
  for (const auto& [name, value] : buffers) rt::Variables::assign(name, value);
  const std::pair<const char*, double> items[] = {
      {"AA01", 33.3}, {"AB12", 25.0}, {"B001", 0}, {"ÖL01", -250.0}};
  for (const auto& [index, commission] : items) {
    SCOPED_TRACE(index);
    // Puts the record pointer on the item, because OBLPMAD1() takes no argument and works from the
    // current record.
    ASSERT_TRUE(kvor::workAreas().orders().seek(rt::Value(cp(index))));
    EXPECT_DOUBLE_EQ(OBLPMAD1(), commission);
  }
  // Checked after all four items, so a change made by any of them would be seen.
  for (const auto& [name, value] : buffers) {
    EXPECT_TRUE(rt::valuesEqual(rt::Variables::get(name), value, true)) << name;
  }
  // A stored expression may name it.
  kvor::workAreas().setFilter("oblpmad1()>=25");
  // Only 33.3 and 25.0 pass; the 0 and the -250 are filtered out. The expression names the routine
  // in lower case, so its lookup must not depend on case.
  EXPECT_EQ(visibleIndexes(), (std::vector<std::string>{"AA01", "AB12"}));
}

// The preview's "Grupa" over a table of indexes and names with quotes in them.
TEST_F(Printouts, TheGroupActionNarrowsByATypedPrefix) {
  kvor::TableDefinition d;
  d.number = 50;
  d.alias = "LI";
  d.directory = "\\QZ\\";
  d.dbf = "LI.DBF";
  // The first order has the index as its key and the second the name in capitals. The action under
  // test puts its question according to the order that is set.
  d.indexes = {{"LI.NTX", "FIELD->SWW"}, {"LIN.NTX", "UPPER(FIELD->NAZWA)"}};
  d.fields = {{"NAZWA", 'C', 20, 0}, {"SWW", 'C', 8, 0}};
  db::Table::create("\\QZ\\LI.DBF", {{"NAZWA", 'C', 20, 0}, {"SWW", 'C', 8, 0}});
  ASSERT_TRUE(kvor::DBFOPEN(d));
  // The values hold quotes themselves, and 12B and KABEL 12M differ from their neighbours only
  // where those have the quote. A prefix cut off at the quote would let them in.
  const std::pair<const char*, const char*> rows[] = {
      {"KABEL 12\"", "12\"A"}, {"KABEL 12\" GRUBY", "12\"B"}, {"KABEL 12M", "12B"}, {"WTYCZKA", "13"}};
  db::Table& t = kvor::workAreas().current();
  for (const auto& [name, index] : rows) {
    ASSERT_TRUE(t.appendBlank());
    // Fields are addressed by position here: 0 is NAZWA and 1 is SWW, in the order given when the
    // table was created.
    t.put(0, rt::Value(name));
    t.put(1, rt::Value(index));
    t.commit();
  }
  struct Case {
    const char* name;
    int order;
    const char* question;
    const char* typed;  // nothing: Esc
    std::vector<std::string> shown;
  };
  // An empty answer and Esc show the same four records but differ in what they leave behind: the
  // empty answer sets a filter that lets everything through, Esc sets none. That is why typed is a
  // null pointer for Esc and "" for the other.
  const Case cases[] = {
      {"an index prefix with a quote", 1, "Podaj zakres pola indeks", "12\"", {"12\"A", "12\"B"}},
      {"quotes and operators stay a value", 1, "Podaj zakres pola indeks", "\").OR.(\"", {}},
      {"by the first field under another key",
       2,
       "Podaj zakres pola NAZWA",
       "KABEL 12\"",
       {"12\"A", "12\"B"}},
      {"an empty value lets every record through",
       1,
       "Podaj zakres pola indeks",
       "",
       {"12\"A", "12\"B", "12B", "13"}},
      {"Esc changes nothing", 1, "Podaj zakres pola indeks", nullptr, {"12\"A", "12\"B", "12B", "13"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The filter and the order are set before the call, since STARTGR() takes the field to ask
    // about from the order in force.
    kvor::workAreas().setFilter(std::string_view());
    kvor::workAreas().orders().setOrder(size_t(c.order));
    if (c.typed)
      script().untilScreenShows(c.question).text(c.typed).key(term::K_ENTER);
    else
      script().untilScreenShows(c.question).key(term::K_ESC);
    STARTGR();
    std::vector<std::string> shown;
    auto visible = [&] {
      std::vector<std::string> out;
      for (t.goTop(); !t.eof(); t.skip(1)) out.push_back(rt::TRIM(t.get(1).text()));
      // Sorted, because the two orders deliver the records in different sequences while the
      // expected lists are kept by index.
      std::sort(out.begin(), out.end());
      return out;
    };
    EXPECT_EQ(visible(), c.shown);
    const std::string text = kvor::workAreas().filterText();
    // The filter's text is empty only after Esc; even an empty answer has to leave one.
    EXPECT_EQ(text.empty(), c.typed == nullptr) << text;
    // The preview puts a filter back from its text: compiled again it keeps the same records.
    kvor::workAreas().setFilter(text);
    EXPECT_EQ(visible(), c.shown) << text;
  }
}

// --- the screen, and the price list in both zloty units ---

TEST_F(Printouts, ThePreviewOfThePriceListShowsItsHeadingAndLines) {
  struct Case {
    const char* menuKey;
    const char* title;
    std::vector<std::string> rows;  // rows 4 to 8 within the frame: the captions, then the items
  };
  // The columns differ from those on paper because a row has only 78 cells within the frame. They
  // are counted as screen columns, with the left frame at 0. The commission field is narrower here
  // as well: -250 begins one column further left than in the printed list.
  const Case cases[] = {
      {"1",
       "Przeglądanie cen zakupu",
       {columns({{1, "Indeks"},
                 {17, "Nazwa"},
                 {33, "       Cena Waluta"},
                 {51, "  Cena zł   Cena zak."},
                 {74, "Prow."}}),
        // The name is cut to its width before the price in its currency.
        columns({{1, "AA01"},
                 {15, "Wiertarka udarowa"},
                 {34, "     45,00"},
                 {45, "EUR"},
                 {49, "     193,50"},
                 {61, "     200,00"},
                 {74, " 33,3"}}),
        columns({{1, "AB12"},
                 {15, "Szlifierka"},
                 {34, "     32,50"},
                 {45, "EUR"},
                 {49, "     139,75"},
                 {61, "     150,00"},
                 {74, " 25,0"}}),
        columns({{1, "B001"},
                 {15, "Poziomica 60\""},
                 {34, "      0,00"},
                 {45, "ZLN"},
                 {49, "      24,60"},
                 {61, "      24,60"},
                 {74, "  0,0"}}),
        columns({{1, "ÖL01"},
                 {15, "Olej maszynowy"},
                 {34, "      0,00"},
                 {45, "ZLN"},
                 {49, "      40,00"},
                 {61, "      40,00"},
                 {74, " -250"}})}},
      {"3",
       "Porównanie cen sugerowanych z cenami sprzedaży",
       {columns({{1, "Indeks"}, {17, "Nazwa"}, {45, "ProS    Cena sug"}, {62, " Cena sprz."}, {74, "Prow."}}),
        columns({{1, "AA01"},
                 {15, "Wiertarka udarowa 600W"},
                 {44, " 20,0"},
                 {50, "     300,00"},
                 {62, "     369,00"},
                 {74, " 33,3"}}),
        columns({{1, "AB12"},
                 {15, "Szlifierka"},
                 {44, " 20,0"},
                 {50, "     230,00"},
                 {62, "     246,00"},
                 {74, " 25,0"}}),
        columns({{1, "B001"},
                 {15, "Poziomica 60\""},
                 {44, " 20,0"},
                 {50, "      35,00"},
                 {62, "       0,00"},
                 {74, "  0,0"}}),
        columns({{1, "ÖL01"},
                 {15, "Olej maszynowy"},
                 {44, " 20,0"},
                 {50, "      60,00"},
                 {62, "      12,34"},
                 {74, " -250"}})}},
      {"4",
       "Przeglądanie cennika",
       {columns({{1, "Indeks"}, {17, "Nazwa"}, {68, " Cena sprz."}}),
        columns({{1, "AA01"}, {15, "Wiertarka udarowa 600W"}, {68, "     369,00"}}),
        columns({{1, "AB12"}, {15, "Szlifierka"}, {68, "     246,00"}}),
        columns({{1, "B001"}, {15, "Poziomica 60\""}, {68, "       0,00"}}),
        columns({{1, "ÖL01"}, {15, "Olej maszynowy"}, {68, "      12,34"}})}},
      // The retail list's own markup only; the commission at 74 covers the last bar.
      {"5",
       "Przeglądanie Kodów narzutów",
       {columns({{1, "Indeks"},
                 {16, " CŁO   | Pod.Imp.| Transport|   Inne  |   VAT   | Prow.D. |"},
                 {75, "Prow"}}),
        columns({{1, "AA01"},
                 {15, "10  10,0| 05   5,0| 02   2,00| 03   3,0| 23  23,0| 20  20,0"},
                 {74, " 33,3"}}),
        columns({{1, "AB12"},
                 {15, "     0,0| 05   5,0| 02   2,00| 03   3,0| 23  23,0| 20  20,0"},
                 {74, " 25,0"}}),
        columns({{1, "B001"},
                 {15, "     0,0|      0,0| 02   2,00|      0,0| 23  23,0| 20  20,0"},
                 {74, "  0,0"}}),
        columns({{1, "ÖL01"},
                 {15, "     0,0|      0,0|      0,00|      0,0| 08   8,0| 20  20,0"},
                 {74, " -250"}})}},
  };
  std::vector<std::string> rows;
  // Takes the rows while the preview is open; the key is scripted between the preview's appearance
  // and the Esc that closes it.
  keys().hotKeys().set(kHookKey, rt::makeBlock([&](rt::Args&) {
                         for (int r = 0; r < term::kScreenRows; ++r) rows.push_back(script().rowBytes(r));
                         return rt::Value();
                       }));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    // The hook appends, so without this the second case would find twice the number of rows and
    // compare those of the first.
    rows.clear();
    script()
        .untilScreenShows("Ustawianie warunków")
        .text(c.menuKey)
        .untilScreenShows("Zakończ_przeglądanie")
        .key(kHookKey)
        .key(term::K_ESC);
    {
      rt::Scope scope;
      scope.declare("NT", rt::Value("CE"));
      kvor::workAreas().select(170);
      kvor::EKRAN0();
    }
    ASSERT_EQ(rows.size(), size_t(term::kScreenRows));
    EXPECT_NE(rows[0].find(cp(c.title)), std::string::npos) << rt::cp852ToUtf8(rows[0]);
    // The cells at 0 and 79 belong to the frame and are cut off. The blank put in front takes the
    // place of the left one, so the columns in the expected rows stay equal to the screen's. Row 4
    // holds the captions.
    for (size_t i = 0; i < c.rows.size(); ++i)
      EXPECT_EQ(" " + rt::RTRIM(rows[4 + i].substr(1, 78)), c.rows[i]) << rt::cp852ToUtf8(rows[4 + i]);
  }
}

TEST_F(Printouts, TheGroupPriceListInBothZlotyUnits) {
  struct Case {
    const char* base;
    const char* aa01;  // old and new zloty of 369.00
    const char* ol01;  // of 12.34
  };
  // The stored number is the same in both cases and is read in the base currency. As new złoty,
  // 369.00 is 3,690,000 old ones; as old złoty it is 0.0369 new ones, shown as 0,04. In the same
  // way 12.34 becomes 123,400, or 12 old and 0,00 new.
  const Case cases[] = {{"ZLN", "  3,690,000     369,00", "    123,400      12,34"},
                        {"ZLS", "        369       0,04", "         12       0,00"}};
  // Switches on the second price column, which makes the rule 71 wide instead of 59.
  rt::Variables::assign("MEM2WAL", rt::Value(true));
  // With a date given, the heading states from which day the list is valid; SetUp leaves the date
  // empty.
  rt::Variables::assign("MEMDATA", rt::Value(rt::STOD("20261201")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    rt::Variables::assign("MEMWAL", rt::Value(c.base));
    // Called again after each change of MEMWAL, since the prices are shown with two decimals under
    // one base and as whole units under the other.
    USTPIC();
    script().untilScreenShows("Ustawianie_warunków").text("2");
    const std::vector<std::string> lines = print("GC", 172);
    EXPECT_NE(headingText(lines).find(cp("obowiązuje od dnia: ")), std::string::npos);
    const std::vector<std::string> b = body(lines);
    // An assertion and not an expectation, because the next lines read the first two elements.
    ASSERT_GE(b.size(), 2u);
    EXPECT_EQ(b[0], columns({{3, "Indeks"}, {19, "Nazwa"}, {48, "Cena(zł st)"}, {60, "   Cena(zł)"}}));
    EXPECT_EQ(b[1], dashes(71));
    for (const std::string& line :
         {columns({{3, "AA01"}, {17, "Wiertarka udarowa 600W" + dots(8)}, {47, c.aa01}}),
          columns({{3, "ÖL01"}, {17, "Olej maszynowy" + dots(16)}, {47, c.ol01}})})
      EXPECT_NE(std::find(b.begin(), b.end(), line), b.end()) << rt::cp852ToUtf8(line) << "\n"
                                                              << rt::cp852ToUtf8(printed_);
  }
}

// A wholesale list of net prices shows CENAHB and the wholesale markup; its commission is taken
// from the gross wholesale price.
TEST_F(Printouts, AWholesaleListPrintsItsNetPricesAndItsOwnMarkup) {
  // MEMCZYD false makes the list a wholesale one and MEMCZYP false makes its prices net, so the
  // price shown comes from CENAHB instead of CENAD.
  rt::Variables::assign("MEMCZYD", rt::Value(false));
  rt::Variables::assign("MEMCZYP", rt::Value(false));
  db::Table& t = kvor::workAreas().current();
  ASSERT_TRUE(kvor::workAreas().orders().seek(rt::Value("AA01")));
  // The record has to be locked before it is written, and the change is committed before the lock
  // is given up.
  ASSERT_TRUE(t.lockRecord(t.recNo()));
  // The two prices agree at 23 % VAT: 307.50 / 1.23 = 250.00. Against the purchase price of 200
  // this gives the expected commission, (250 - 200) / 250 = 20 %.
  t.put(t.fieldIndex("CENAHB"), rt::Value(250.0, 2));
  t.put(t.fieldIndex("CENAH"), rt::Value(307.5, 2));
  t.commit();
  t.unlock(t.recNo());
  struct Case {
    const char* menuKey;
    const char* title;
    std::string aa01;
  };
  const Case cases[] = {
      {"4", "Cennik hurtowy", columns({{1, "AA01"}, {15, "Wiertarka udarowa 600W"}, {85, "     250,00"}})},
      {"3", "Porównanie cen sugerowanych z cenami sprzedaży",
       columns({{1, "AA01"},
                {15, "Wiertarka udarowa 600W"},
                {61, " 15,0"},
                {67, "     300,00"},
                {79, "     250,00"},
                {91, " 20,0"}})}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    script().untilScreenShows("Ustawianie warunków").text(c.menuKey);
    const std::vector<std::string> lines = print("CE", 170);
    EXPECT_NE(headingText(lines).find(cp(c.title)), std::string::npos) << rt::cp852ToUtf8(printed_);
    const std::vector<std::string> b = body(lines);
    ASSERT_GE(b.size(), 3u);
    // Element 2 is the first item after the captions and the rule, and AA01 sorts before the
    // others.
    EXPECT_EQ(b[2], c.aa01) << rt::cp852ToUtf8(printed_);
  }
}

// --- a clerk of level 5 in the real program ---

TEST_F(StartTest, AClerkOfLevelFiveSeesFourReportsAndIsRefusedTheSalePrices) {
  std::string menu;
  // rowText is compared with UTF-8 text directly, unlike rowBytes in the tests above, which needs
  // the conversion. The block collects rows 11 to 19, where the report menu stands.
  term::terminal().keyboard().hotKeys().set(kHookKey, rt::makeBlock([&](rt::Args&) {
                                              for (int r = 11; r < 20; ++r)
                                                menu += script().rowText(r) + "\n";
                                              return rt::Value();
                                            }));
  // The whole path is queued before the program starts: into the price list, to its printouts, the
  // menu read by the hook, the refused report, and then back out step by step to the confirmed
  // end. Each wait makes sure that the next key reaches the screen it is meant for.
  loginAsClerk()
      .key('1')
      .untilScreenShows("Zakończ")
      .key('W')
      .untilScreenShows("Drukarki...")
      .key(term::K_ENTER)
      .untilScreenShows("Ustawianie warunków")
      .key(kHookKey)
      .text("1")
      .untilScreenShows("Nie posiadasz uprawnień do tego wydruku")
      .key(term::K_ENTER)
      .untilScreenShows("Drukarki...")
      .key(term::K_ESC)
      .untilScreenShows("Zakończ")
      .key('Z')
      .untilScreenShows("0 Zakończenie pracy modułu")
      .key(term::K_ESC)
      .untilScreenShows("Koniec pracy modułu TARVIK ?")
      .key('T');
  // The call returns only when the program has ended, so the 0 also shows that the refusal left it
  // able to go on and close normally.
  EXPECT_EQ(runProgram(rt::Value()), 0);
  // The entries are numbered anew for this user: without the purchase prices, the sale prices move
  // up from 2 to 1. The "1" typed above therefore asks for the sale prices, which are listed and
  // yet refused.
  for (const char* shown :
       {"1.Wydruk cen sprzedaży", "2.Wydruk cen sugerowanych", "3.Wydruk cennika w/g indeksów",
        "4.Wydruk kodów dla indeksów", "Kolejność w/g indeksów produktów", "Ustawianie warunków"})
    EXPECT_NE(menu.find(shown), std::string::npos) << shown << "\n" << menu;
  // No "5." on the screen means that the list really ends after four reports and that the purchase
  // prices were not merely moved to the end.
  for (const char* hidden : {"cen zakupu", "5."}) EXPECT_EQ(menu.find(hidden), std::string::npos) << hidden;
}

}  // namespace
}  // namespace tary::testing
