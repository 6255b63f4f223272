// The list machinery: pages, moves, scroll marks and scopes over an indexed table, the letter
// search, the redisplay of a record and the page after a deletion.
#include <gtest/gtest.h>

#include "db/index_create.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/table_list.h"
#include "register_fixture.h"
#include "rt/expression.h"
#include "term/keys.h"

namespace kvor {
namespace {

constexpr int kTop = 5, kLeft = 10, kBottom = 9, kRight = 30;

class ListTest : public testing::RegisterTest {
 protected:
  // The scoped variables of a list over the window; scope: a key prefix given by a block, or the
  // scope and end-condition texts as they stand.
  void declareList(rt::Scope& s, const rt::Value& scope, const rt::Value& condition, int rowsPerRecord = 1) {
    s.declare("X_WP", kTop);
    s.declare("X_KP", kLeft);
    s.declare("X_WK", kBottom);
    s.declare("X_KK", kRight);
    s.declare("X_LIN", rowsPerRecord);
    for (const char* name : {"X_IL", "X_WKL", "PR", "PEL_STR", "IL_REK"}) s.declare(name, 0);
    s.declare("S_F", scope);
    s.declare("E_F", condition);
    s.declare("POD_S1", "");
    s.declare("POD_S2", "");
    s.declare("WS_WYS", false);
    s.declare("AM_P", rt::Value(rt::Array::of({"Ds_T"})));
    prepareListConditions();
    saveMarkCells();
    computePageSize();
  }
  static rt::Value prefixBlock(const std::string& prefix) {
    return rt::Value(std::make_shared<rt::NativeBlock>([prefix](rt::Args&) { return rt::Value(prefix); }));
  }
  std::vector<std::string> shown() {
    std::vector<std::string> rows;
    for (int r = kTop; r <= kBottom; ++r) rows.push_back(screenRow(r, kLeft, kRight));
    return rows;
  }
  bool upMark() { return cell(kTop, kRight + 1) == "«"; }
  bool downMark() { return cell(kBottom, kRight + 1) == "»"; }
};

std::vector<std::string> names(std::initializer_list<const char*> codes) {
  std::vector<std::string> rows;
  for (const char* c : codes) rows.push_back(*c ? std::string(c) + " Nazwa " + c : "");
  return rows;
}

struct NavigationCase {
  const char* name;
  rt::Value scope;  // a text stands as it is; a block is made of the prefix in blockPrefix
  const char* blockPrefix;
  const char* condition;
  int rowsPerRecord;
  std::vector<void (*)()> moves;
  const char* current;
  int row;
  std::vector<std::string> rows;
  bool up, down;
};

TEST_F(ListTest, NavigationTable) {
  const std::vector<NavigationCase> cases = {
      {"home shows the first page",
       "",
       "",
       ".T.",
       1,
       {},
       "A01",
       0,
       names({"A01", "A02", "A03", "A04", "A05"}),
       false,
       true},
      {"down moves the highlight",
       "",
       "",
       ".T.",
       1,
       {LDOWN, LDOWN},
       "A03",
       2,
       names({"A01", "A02", "A03", "A04", "A05"}),
       false,
       true},
      {"down past the last row scrolls one record",
       "",
       "",
       ".T.",
       1,
       {LDOWN, LDOWN, LDOWN, LDOWN, LDOWN},
       "A06",
       4,
       names({"A02", "A03", "A04", "A05", "A06"}),
       true,
       true},
      {"up on the first record stays",
       "",
       "",
       ".T.",
       1,
       {LUP},
       "A01",
       0,
       names({"A01", "A02", "A03", "A04", "A05"}),
       false,
       true},
      {"down then up past the top scrolls back",
       "",
       "",
       ".T.",
       1,
       {LDOWN, LDOWN, LDOWN, LDOWN, LDOWN, LUP, LUP, LUP, LUP, LUP},
       "A01",
       0,
       names({"A01", "A02", "A03", "A04", "A05"}),
       false,
       true},
      {"PgDn goes to the last row first",
       "",
       "",
       ".T.",
       1,
       {LPGDN},
       "A05",
       4,
       names({"A01", "A02", "A03", "A04", "A05"}),
       false,
       true},
      {"the next PgDn keeps the old last record on top",
       "",
       "",
       ".T.",
       1,
       {LPGDN, LPGDN},
       "A09",
       4,
       names({"A05", "A06", "A07", "A08", "A09"}),
       true,
       true},
      {"PgUp goes to the first row first",
       "",
       "",
       ".T.",
       1,
       {LPGDN, LPGDN, LPGUP},
       "A05",
       0,
       names({"A05", "A06", "A07", "A08", "A09"}),
       true,
       true},
      {"the next PgUp shows the page before",
       "",
       "",
       ".T.",
       1,
       {LPGDN, LPGDN, LPGUP, LPGUP},
       "A01",
       0,
       names({"A01", "A02", "A03", "A04", "A05"}),
       false,
       true},
      {"End of the whole table",
       "",
       "",
       ".T.",
       1,
       {LEND},
       "C05",
       4,
       names({"C01", "C02", "C03", "C04", "C05"}),
       true,
       false},
      {"a scope starts on its first record",
       rt::Value(),
       "B",
       ".T.",
       1,
       {},
       "B01",
       0,
       names({"B01", "B02", "B03", "B04", "B05"}),
       false,
       true},
      {"End walks to the scope's last record",
       rt::Value(),
       "B",
       ".T.",
       1,
       {LEND},
       "B15",
       4,
       names({"B11", "B12", "B13", "B14", "B15"}),
       true,
       false},
      {"PgDn at the scope's end stays there",
       rt::Value(),
       "B",
       ".T.",
       1,
       {LEND, LPGDN},
       "B15",
       4,
       names({"B11", "B12", "B13", "B14", "B15"}),
       true,
       false},
      {"down at the scope's end stays there",
       rt::Value(),
       "B",
       ".T.",
       1,
       {LEND, LDOWN},
       "B15",
       4,
       names({"B11", "B12", "B13", "B14", "B15"}),
       true,
       false},
      {"up at the scope's first record stays there",
       rt::Value(),
       "B",
       ".T.",
       1,
       {LUP},
       "B01",
       0,
       names({"B01", "B02", "B03", "B04", "B05"}),
       false,
       true},
      {"a text scope with its end condition",
       "'C'",
       "",
       "SWW = 'C'",
       1,
       {LEND},
       "C05",
       4,
       names({"C01", "C02", "C03", "C04", "C05"}),
       false,
       false},
      {"one record per page: PgDn skips 15",
       "",
       "",
       ".T.",
       5,
       {LPGDN},
       "B06",
       0,
       names({"B06", "", "", "", ""}),
       true,
       false},
      {"one record per page: PgDn past the end shows the last",
       "",
       "",
       ".T.",
       5,
       {LPGDN, LPGDN},
       "C05",
       0,
       names({"C05", "", "", "", ""}),
       true,
       false},
      {"a condition that does not compile holds nothing",
       "'C'",
       "",
       "SWW = = 'C'",
       1,
       {},
       "C01",
       0,
       names({"", "", "", "", ""}),
       false,
       false},
  };
  for (const NavigationCase& c : cases) {
    SCOPED_TRACE(c.name);
    scr().clearAll();
    rt::Scope s;
    declareList(s, *c.blockPrefix ? prefixBlock(c.blockPrefix) : c.scope, rt::Value(c.condition),
                c.rowsPerRecord);
    LHOME();
    for (auto move : c.moves) move();
    EXPECT_EQ(code(), c.current);
    EXPECT_EQ(listInt("PR"), c.row);
    EXPECT_EQ(shown(), c.rows);
    EXPECT_EQ(upMark(), c.up);
    EXPECT_EQ(downMark(), c.down);
  }
}

TEST_F(ListTest, EndOfAListShorterThanAPageShowsTheLastRecordOnTop) {
  openPrices({{rt::Value("K1"), rt::Value("Nazwa K1")},
              {rt::Value("K2"), rt::Value("Nazwa K2")},
              {rt::Value("K3"), rt::Value("Nazwa K3")}});
  rt::Scope s;
  declareList(s, "", ".T.");
  LHOME();
  LEND();
  EXPECT_EQ(code(), "K3");
  EXPECT_EQ(listInt("PR"), 0);
  EXPECT_EQ(shown(), names({"K3", "", "", "", ""}));
}

TEST_F(ListTest, MovingOneRecordDrawsOneRow) {
  rt::Scope s;
  declareList(s, "", ".T.");
  LHOME();
  rowCalls_.clear();
  for (int i = 0; i < 7; ++i) LDOWN();
  // Two moves inside the page draw nothing; each of the five that scroll draws one row.
  EXPECT_EQ(rowCalls_.size(), 3u);
}

TEST_F(ListTest, ShowingARecordPutsItOnTheLastRowOrCountsFromTheTop) {
  rt::Scope s;
  declareList(s, "", ".T.");
  LHOME();
  WYSW_STR(20);  // B10
  EXPECT_EQ(code(), "B10");
  EXPECT_EQ(listInt("PR"), 4);
  EXPECT_EQ(shown(), names({"B06", "B07", "B08", "B09", "B10"}));
  WYSW_STR(3);  // A03: fewer than a page before it
  EXPECT_EQ(code(), "A03");
  EXPECT_EQ(listInt("PR"), 2);
  EXPECT_EQ(shown(), names({"A01", "A02", "A03", "A04", "A05"}));
}

TEST_F(ListTest, ThePageAfterADeletion) {
  rt::Scope s;
  declareList(s, prefixBlock("C"), ".T.");
  LHOME();
  LEND();  // C05 on row 4
  db::Table& t = workAreas().current();
  struct Case {
    const char* name;
    const char* deleted;
    const char* current;
    int row;
    std::vector<std::string> rows;
    int shownRecords;
  };
  // The last record of the scope: the highlight goes to the one before it.
  t.goTo(30);
  ASSERT_TRUE(t.lockRecord(30));
  t.markDeleted();
  t.commit();
  t.unlock(30);
  B_STRDEL(31);
  EXPECT_EQ(code(), "C04");
  EXPECT_EQ(listInt("PR"), 3);
  EXPECT_EQ(shown(), names({"C01", "C02", "C03", "C04", ""}));
  // A record in the middle: the next one takes its row.
  LUP();
  LUP();  // C02, row 1
  ASSERT_EQ(code(), "C02");
  ASSERT_TRUE(t.lockRecord(27));
  t.markDeleted();
  t.commit();
  t.unlock(27);
  B_STRDEL(28);
  EXPECT_EQ(code(), "C03");
  EXPECT_EQ(listInt("PR"), 1);
  EXPECT_EQ(shown(), names({"C01", "C03", "C04", "", ""}));
}

TEST_F(ListTest, DeletingTheOnlyRecordLeavesAnEmptyList) {
  openPrices({{rt::Value("K1"), rt::Value("Nazwa K1")}, {rt::Value("M1"), rt::Value("Nazwa M1")}});
  rt::Scope s;
  declareList(s, prefixBlock("K"), ".T.");
  LHOME();
  db::Table& t = workAreas().current();
  ASSERT_TRUE(t.lockRecord(1));
  t.markDeleted();
  t.commit();
  t.unlock(1);
  B_STRDEL(2);
  EXPECT_EQ(listInt("IL_REK"), 0);
  EXPECT_EQ(listInt("PR"), 0);
  EXPECT_EQ(shown(), names({"", "", "", "", ""}));
}

TEST_F(ListTest, MouseHitTests) {
  struct Case {
    const char* name;
    int row, column, currentRow, rowsPerRecord, offset;
  };
  const Case cases[] = {{"outside", 4, 12, 0, 1, 0},
                        {"the current row", 7, 12, 2, 1, 0},
                        {"two below", 9, 12, 2, 1, 2},
                        {"two above", 5, 12, 2, 1, -2},
                        {"two-row records, the next record's second row", 8, 12, 0, 2, 1},
                        {"two-row records, above the current one", 5, 12, 1, 2, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(HITTEST(kTop, kLeft, kBottom, kRight, c.row, c.column, c.currentRow, c.rowsPerRecord), c.offset)
        << c.name;
}

// The letter search of a framed list with a scope: the rows on the page first, then the index.
class LetterSearch : public ListTest {
 protected:
  int typeKey(int key) {
    listVar("ZN") = rt::Value(key);
    return SZUKLIT();
  }
};

TEST_F(LetterSearch, FindsOnThePageThenByTheIndexAndBeepsForNothing) {
  rt::Scope s;
  declareList(s, prefixBlock("B"), ".T.");
  s.declare("ZM_S", "");
  s.declare("LEN_S", 6);
  s.declare("X_KI", kLeft);
  s.declare("X_WI", kBottom + 1);
  s.declare("EKR90", rt::Value(scr().save(kBottom + 1, kLeft + 1, kBottom + 1, kLeft + 6)));
  s.declare("ZN", 0);
  LHOME();
  EXPECT_EQ(typeKey('0'), 2);
  EXPECT_EQ(typeKey('4'), 2);  // B04 is on the page: the highlight moves to it
  EXPECT_EQ(code(), "B04");
  EXPECT_EQ(listInt("PR"), 3);
  EXPECT_EQ(shown(), names({"B01", "B02", "B03", "B04", "B05"}));
  EXPECT_EQ(screenRow(kBottom + 1, kLeft + 1, kLeft + 7), "04");

  EXPECT_EQ(typeKey(term::K_BS), 2);
  EXPECT_EQ(typeKey(term::K_BS), 2);
  EXPECT_EQ(typeKey('1'), 2);
  EXPECT_EQ(typeKey('2'), 2);  // B12 is below the page: found through the index on row PR
  EXPECT_EQ(code(), "B12");
  EXPECT_EQ(listInt("PR"), 3);
  EXPECT_EQ(shown(), names({"B09", "B10", "B11", "B12", "B13"}));

  const size_t tones = clock_->tones().size();
  EXPECT_EQ(typeKey('9'), 2);  // no key continues "B129": a tone, the letter is taken back
  EXPECT_EQ(code(), "B12");
  EXPECT_EQ(listText("ZM_S"), "12");
  EXPECT_EQ(clock_->tones().size(), tones + 1);
  EXPECT_EQ(typeKey(term::K_ENTER), 1);
  EXPECT_EQ(typeKey(term::K_ESC), 0);
  EXPECT_EQ(typeKey(term::K_HOME), 2);
  EXPECT_EQ(listText("ZM_S"), "");
}

TEST_F(LetterSearch, AFramedListShrinksToItsRecordsAndChoosesWithEnter) {
  // Typed "03" follows the scope's "C": C03 is found; Enter chooses it.
  script_->text("03").key(term::K_ENTER);
  ListOptions o;
  o.letterSearch = rt::Value(true);
  o.searchLength = rt::Value(5);
  o.heading = rt::Value("Ceny");
  int result = EWIDTAB(5, 10, 16, 30, prefixBlock("C"), {}, "T", o);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(code(), "C03");
}

TEST_F(LetterSearch, AFramedListOfFewRecordsDrawsItsBoxAroundThem) {
  // The screen is read while the list waits, through the Esc that ends it.
  std::vector<std::string> seen;
  defineRoutine("SEEN", [&](rt::Args&) {
    for (int r = 3; r <= 12; ++r) seen.push_back(cells(r, 9, 23));
    return rt::Value(listInt("ZN") == term::K_ESC ? 0 : 2);
  });
  script_->key(term::K_DOWN).key(term::K_ESC);
  ListOptions o;
  o.userRoutine = rt::Value("Seen");
  int result = EWIDTAB(5, 10, 14, 30, prefixBlock("C"), {}, "T", o);
  EXPECT_EQ(result, 0);
  ASSERT_GE(seen.size(), 10u);
  EXPECT_EQ(seen[1], "┌─────────────────────┐");
  EXPECT_EQ(rt::TRIM(seen[2]), "│C01 Nazwa C01        │");
  EXPECT_EQ(rt::TRIM(seen[7]), "└─────────────────────┘");  // five records: the box closes below them
}

// A pick list drawn over a form must not leave its box, its rows nor its hint line behind, whether it
// ends by a choice or by Esc.
TEST_F(LetterSearch, AFinishedListPutsBackTheScreenUnderIt) {
  for (int r = 0; r < term::kScreenRows; ++r) scr().put(r, 0, std::string(80, '#'));
  for (int ending : {term::K_ENTER, term::K_ESC}) {
    SCOPED_TRACE(ending);
    script_->key(term::K_DOWN).key(ending);
    ListOptions o;
    o.hint = rt::Value(true);
    o.heading = rt::Value("Ceny");
    EWIDTAB(5, 10, 14, 30, prefixBlock("C"), {}, "T", o);
    for (int r = 0; r < term::kScreenRows; ++r) EXPECT_EQ(cells(r, 0, 80), std::string(80, '#')) << r;
  }
}

}  // namespace
}  // namespace kvor

namespace kvor {
namespace {

// An index's key read from its file is outside text: the scope test of a list evaluates it
// restricted, as the opener compiled it, so a key that names a program routine through a macro
// never runs it.
TEST_F(ListTest, AKeyReadFromAnIndexFileNeverRunsARoutine) {
  int calls = 0;
  defineRoutine("SIDEFX", [&calls](rt::Args&) {
    ++calls;
    return workAreas().current().get(0);
  });
  db::IndexSpec index;
  index.path = "\\DATA\\SX.NTX";
  index.keyText = "&('SIDEFX()')";
  db::createIndex(workAreas().orders(), index);  // the program's own build may call it
  workAreas().orders().clear();
  workAreas().orders().add("\\DATA\\SX.NTX");  // the key as the file holds it
  workAreas().current().goTop();
  calls = 0;

  const rt::Value numberScope(std::make_shared<rt::NativeBlock>([](rt::Args&) { return rt::Value(5); }));
  rt::guarded([&] { ISINSCOPE(numberScope); });
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace kvor
