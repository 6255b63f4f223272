// The search dialog over a small goods table: typed values that look like code select exactly the
// records holding them, numbers and ranges compare as numbers, the range index keeps in its header
// what selects its records, temporary index names, and the wildcard match.
#include "kvor/registers/search_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "../../db/child_process.h"
#include "db/index_create.h"
#include "kvor/registers/search_conditions.h"
#include "kvor/screen/bget.h"
#include "os/clock.h"
#include "os/files.h"
#include "register_fixture.h"
#include "rt/codepage852.h"
#include "term/keys.h"

namespace kvor {
namespace {

// Both kinds of quotes and both brackets stand in the middle, so no single pair of xBase string
// delimiters can hold the value whole. With 120 + 4 + 126 characters it also fills NAZWA to its
// full width.
const std::string kLong = std::string(120, 'Z') + "\"'][" + std::string(126, 'z');  // 250 characters

// A test describes the dialog's fields and their search entries, puts the keys into the script and
// calls run(), which shows the dialog and searches. The outcome is the record the table stands on,
// read by its code, so most tests first move to a record that they do not expect to find.
class SearchDialog : public testing::RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    // The position in this list gives the code: the first name is K01 and "Bób" is K09. The names
    // are also chosen so that many of them would change or break an expression if pasted into it
    // between plain quotes.
    const std::vector<std::pair<std::string, double>> goods = {{"O\"Brien", 1},
                                                               {"d'Arc", 2},
                                                               {"a]b", 3},
                                                               {"x\" .or. .t. .or. \"y", 4},
                                                               {"FERASE(\"X.TXT\")", 5.5},
                                                               {"'\"]", 6},
                                                               {kLong, 7.25},
                                                               {".or.", 10},
                                                               {rt::utf8ToCp852("Bób"), 12}};
    std::vector<std::vector<rt::Value>> rows;
    for (size_t i = 0; i < goods.size(); ++i)
      rows.push_back({rt::Value("K0" + std::to_string(i + 1)), rt::Value(goods[i].first),
                      rt::Value(goods[i].second, 2)});
    makeTable("TW.DBF", {{"KOD", 'C', 6, 0}, {"NAZWA", 'C', 250, 0}, {"CENA", 'N', 10, 2}}, rows);
    TableDefinition d;
    d.number = 41;
    d.alias = "TW";
    d.directory = "\\DATA\\";
    d.dbf = "TW.DBF";
    // The place in this list is the order number used in the search entries: 1 for KOD, 2 for
    // NAZWA, 3 for CENA. An entry with order 0 has no index to seek in.
    d.indexes = {{"TWK.NTX", "KOD"}, {"TWN.NTX", "NAZWA"}, {"TWC.NTX", "CENA"}};
    d.fields = {{"KOD", 'C', 6, 0}, {"NAZWA", 'C', 250, 0}, {"CENA", 'N', 10, 2}};
    ASSERT_TRUE(DBFOPEN(d));
    workAreas().select(41);
  }

  static ui::GetRef field(int row, const std::string& name, const rt::Value& value,
                          const std::string& picture) {
    rt::Variables::assign(name, value);
    // The edited value lives in a variable of the given name. Called with an argument the block
    // stores it, and in both cases it returns the current value.
    auto block = rt::makeBlock([name](rt::Args& a) {
      if (a.count() > 0) rt::Variables::assign(name, a[0]);
      return rt::Variables::get(name);
    });
    BGetRef f = GETNEW(row, 1, block, name, picture);
    GETCARGOPREPARE(*f, {}, rt::Value(name + " "));
    return f;
  }
  // {expression, order, range start, weight}
  static rt::Value entry(const char* expression, int order, bool rangeStart, double weight) {
    // Entries run parallel to the fields. A range takes two neighbouring entries with the same
    // expression, the first marked as the range start and the second, unmarked, as its end.
    return rt::arrayOf(
        {rt::Value(expression), rt::Value(order), rt::Value(rangeStart), rt::Value(weight, 0)});
  }
  static SearchRequest request(std::vector<ui::GetRef> fields, rt::Value entries) {
    SearchRequest r;
    r.fields = std::move(fields);
    r.entries = std::move(entries);
    // The titles offered, the order number of each, and the one chosen at first. The key
    // expressions below follow the same sequence.
    r.orderings = rt::arrayOf({rt::arrayOf({rt::Value("Kod"), rt::Value("Cena")}),
                               rt::arrayOf({rt::Value(1), rt::Value(2)}), rt::Value(1)});
    r.orderingKeys = rt::arrayOf({rt::Value("KOD"), rt::Value("CENA")});
    // Each column of the list of found records has a heading, an expression and a picture, here
    // empty for the code.
    r.columns = rt::arrayOf({rt::arrayOf({rt::Value("Kod"), rt::Value("TW->KOD"), rt::Value("")}),
                             rt::arrayOf({rt::Value("Cena"), rt::Value("TW->CENA"), rt::Value("9999.99")})});
    r.top = rt::Value(5);
    r.left = rt::Value(10);
    r.bottom = rt::Value(20);
    r.right = rt::Value(60);
    return r;
  }
  bool run(const SearchRequest& r) {
    // The description of the range and the chosen ordering are dropped here. The range test calls
    // SZUKAJ_OG itself because it needs both.
    rt::Value description, ordering(1);
    return SZUKAJ_OG(r, description, ordering);
  }
  // The records in the controlling order, by code.
  std::vector<std::string> listed() {
    // Walks to the end of the table, so the record the search stopped on is lost afterwards.
    std::vector<std::string> codes;
    db::Table& t = workAreas().current();
    for (t.goTop(); !t.eof(); t.skip(1)) codes.push_back(code());
    return codes;
  }
};

// A question mark stands for exactly one character, so "A?C" does not match "AC", while a star may
// stand for none. Brackets, dots and percent signs are plain characters, and case counts.
TEST(Mylike, OnlyQuestionMarkAndStarAreWildcards) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  const Case cases[] = {
      {"AB*", "ABC", true},      {"AB*", "AB", true},      {"A?C", "ABC", true},     {"A?C", "AC", false},
      {"*C", "ABC", true},       {"*B*", "ABC", true},     {"*X*", "ABC", false},    {"ABC", "ABCD", false},
      {"A*C*E", "ABCDCE", true}, {"A*C*E", "ABCDE", true}, {"A*C*E", "ABDE", false}, {"", "", true},
      {"*", "", true},           {"?", "", false},         {"[A]", "A", false},      {"[A]", "[A]", true},
      {"A.C", "ABC", false},     {"a*", "ABC", false},     {"%", "ABC", false},      {"**?", "X", true},
  };
  for (const Case& c : cases) EXPECT_EQ(MYLIKE(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

// Exactly one record fits each value and it is taken without showing a list, which is why PgDn,
// accepting the dialog, is the only key needed.
TEST_F(SearchDialog, TypedValuesThatLookLikeCodeSelectExactlyTheirRecord) {
  struct Case {
    const char* name;
    std::string typed;
    const char* found;
  };
  const std::vector<Case> cases = {
      {"a double quote", "O\"Brien", "K01"},
      {"a single quote", "d'Arc", "K02"},
      {"a closing bracket", "a]b", "K03"},
      {"an .or. between quotes", "x\" .or. .t. .or. \"y", "K04"},
      {"a call of a routine outside the restricted set", "FERASE(\"X.TXT\")", "K05"},
      {"both quotes and a bracket", "'\"]", "K06"},
      {"250 characters", kLong, "K07"},
      {".or. alone", ".or.", "K08"},
      {"a wildcard after a quote", "O\"B*", "K01"},
  };
  // One of the typed values is a call that would erase this file if it were evaluated instead of
  // compared. The check at the end finds the file still there.
  std::ofstream(dir_ + "/X.TXT") << "stays";
  // The value with a star goes through MYLIKE in the FOR condition in both rounds, since a
  // wildcard value is not used for a seek.
  for (int order : {0, 2}) {  // a FOR condition, then the seek and WHILE of the name's index
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (order ? " (seek)" : " (for)"));
      // Record 9 is not the answer to any case, so a search that leaves the table where it was
      // fails.
      workAreas().current().goTo(9);
      ui::GetRef name = field(1, "cNAZWA", rt::Value(c.typed), "@S40");
      script_->key(term::K_PGDN);
      EXPECT_TRUE(run(request({name}, rt::arrayOf({entry("NAZWA", order, false, 1)}))));
      EXPECT_EQ(code(), c.found);
      EXPECT_EQ(script_->pendingSteps(), 0u);
    }
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/X.TXT"));
}

// In the last case a start of 11 and an end of 0 find the price 12. Taken as a real limit, 0 would
// leave no record at all.
TEST_F(SearchDialog, NumbersCompareAsNumbers) {
  struct Case {
    const char* name;
    // A nil end makes a case with one field and a single value. Otherwise a second field is added
    // and the first entry is marked as the range start.
    rt::Value from, to;
    int order;
    const char* found;
  };
  const std::vector<Case> cases = {
      {"a single value", rt::Value(5.5, 2), {}, 0, "K05"},
      {"a single value seeks", rt::Value(5.5, 2), {}, 3, "K05"},
      {"a range", rt::Value(7, 2), rt::Value(8, 2), 0, "K07"},
      {"a range seeks its start", rt::Value(7, 2), rt::Value(8, 2), 3, "K07"},
      {"0 as the start is no criterion", rt::Value(0, 2), rt::Value(1.5, 2), 3, "K01"},
      {"0 as the end is no criterion", rt::Value(11, 2), rt::Value(0, 2), 0, "K09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    workAreas().current().goTo(4);
    std::vector<ui::GetRef> fields = {field(1, "nOD", c.from, "9999.99")};
    rt::Value entries = rt::arrayOf({entry("CENA", c.order, !c.to.isNil(), 1)});
    if (!c.to.isNil()) {
      fields.push_back(field(2, "nDO", c.to, "9999.99"));
      entries.array()->add(entry("CENA", c.order, false, 1));
    }
    script_->key(term::K_PGDN);
    EXPECT_TRUE(run(request(fields, entries)));
    EXPECT_EQ(code(), c.found);
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

// The start K08 without an end leaves K08 and K09, and two records bring up the list. Esc there
// leads back to the dialog and not out of the search, so the second PgDn searches again before
// Down and Enter take K09.
TEST_F(SearchDialog, ARangeWithAnEmptyEndRunsToTheEndAndEscInTheListShowsTheDialogAgain) {
  std::vector<ui::GetRef> fields = {field(1, "cOD", rt::Value("K08"), "@!"),
                                    field(2, "cDO", rt::Value(""), "@!")};
  rt::Value entries = rt::arrayOf({entry("KOD", 1, true, 1), entry("KOD", 1, false, 1)});
  script_->key(term::K_PGDN).untilScreenShows("K09").key(term::K_ESC);
  script_->untilScreenShows("Podaj parametry")
      .key(term::K_PGDN)
      .untilScreenShows("K09")
      .key(term::K_DOWN)
      .key(term::K_ENTER);
  EXPECT_TRUE(run(request(fields, entries)));
  EXPECT_EQ(code(), "K09");
  EXPECT_EQ(script_->pendingSteps(), 0u);
}

// After the message the dialog returns, and Esc gives up the search.
TEST_F(SearchDialog, NoMatchingRecordIsToldAndTheDialogShowsAgain) {
  ui::GetRef name = field(1, "cNAZWA", rt::Value("Nic takiego"), "@S40");
  script_->key(term::K_PGDN).untilScreenShows("Brak rekordów spełniających warunki.").key(term::K_ENTER);
  script_->untilScreenShows("Podaj parametry").key(term::K_ESC);
  // The search moves the table while it looks, so being on K03 afterwards shows that the user's
  // record was put back.
  workAreas().current().goTo(3);
  EXPECT_FALSE(run(request({name}, rt::arrayOf({entry("NAZWA", 2, false, 1)}))));
  EXPECT_EQ(code(), "K03");
  EXPECT_EQ(script_->pendingSteps(), 0u);
}

// The typed name alone would find K03. That the search still gives false comes from the extra
// condition, which is refused before it could run and erase the file.
TEST_F(SearchDialog, AConditionThatDoesNotCompileRestrictedIsToldAndNothingIsBuilt) {
  std::ofstream(dir_ + "/X.TXT") << "stays";
  ui::GetRef name = field(1, "cNAZWA", rt::Value("a]b"), "@S40");
  SearchRequest r = request({name}, rt::arrayOf({entry("NAZWA", 0, false, 0)}));
  r.extraCondition = "FERASE(\"X.TXT\")=0";
  script_->key(term::K_PGDN).untilScreenShows("Błędny warunek wyszukiwania").key(term::K_ENTER);
  script_->untilScreenShows("Podaj parametry").key(term::K_ESC);
  EXPECT_FALSE(run(r));
  EXPECT_EQ(script_->pendingSteps(), 0u);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/X.TXT"));
}

// The codes K02 to K08 are narrowed to names holding a small "r": "d'Arc", the one with ".or."
// between quotes, and ".or." itself. "FERASE" is left out because case counts.
TEST_F(SearchDialog, TheRangeIndexBuiltAgainFromItsHeaderHoldsTheSameRecords) {
  // A code range whose start wins (seek and WHILE) and a name with a wildcard (FOR).
  std::vector<ui::GetRef> fields = {field(1, "cOD", rt::Value("K02"), "@!"),
                                    field(2, "cDO", rt::Value("K08"), "@!"),
                                    field(3, "cNAZWA", rt::Value("*r*"), "@S40")};
  rt::Value entries =
      rt::arrayOf({entry("KOD", 1, true, 1), entry("KOD", 1, false, 1), entry("NAZWA", 2, false, 1)});
  SearchRequest r = request(fields, entries);
  // In this mode the index stays in place as the controlling order after the search, so that
  // listed() walks only the selected records.
  r.mode = SearchMode::Range;
  script_->key(term::K_PGDN);
  rt::Value description, ordering(1);
  ASSERT_TRUE(SZUKAJ_OG(r, description, ordering));
  EXPECT_EQ(ordering.num(), 1);
  const std::vector<std::string> built = listed();
  EXPECT_EQ(built, (std::vector<std::string>{"K02", "K04", "K08"}));
  EXPECT_EQ(description.textOr(), "cOD K02 cDO K08 cNAZWA *r* ");

  db::OrderList& orders = workAreas().orders(0);
  db::IndexSpec again;
  again.path = "AGAIN.NTX";
  // Both texts must be read before orders.clear(), which closes the index they come from.
  again.keyText = orders.keyText();
  again.forText = orders.forText();
  again.mode = rt::ExprMode::Restricted;
  orders.clear();
  // Only key and FOR text are handed over, without a WHILE or a seek. The FOR text must therefore
  // contain the code range too: with the name condition alone K01, "O\"Brien", would come in as
  // well.
  db::createIndex(orders, again);
  EXPECT_EQ(listed(), built);
}

// Three claims meet in one folder: a file that is already there, one by another process and one by
// this one. The names must all differ, although they may be made from the same second.
TEST_F(SearchDialog, TemporaryIndexNamesAreClaimedAndOnlyTheOwnerErasesThem) {
  // Another workstation's index under the name this clock reading gives first.
  const std::string foreign =
      "$ft" + std::to_string(std::lround(os::secondsSinceMidnight()) % 100000) + ".ntx";
  std::ofstream(dir_ + "/" + foreign) << "foreign";
  // The child cannot hand its name back through memory, so it writes it to a file, which is read
  // only after the child has ended.
  pid_t child = db::testing::spawnChild([&] {
    std::optional<std::string> name = claimTemporaryIndexName();
    if (!name) return false;
    std::ofstream(dir_ + "/child.txt") << *name;
    return true;
  });
  ASSERT_EQ(db::testing::waitExit(child), 0);
  std::string childName;
  std::ifstream(dir_ + "/child.txt") >> childName;
  // The child's file still exists at this point, so this claim has to pass over both the foreign
  // name and the child's.
  std::optional<std::string> mine = claimTemporaryIndexName();
  ASSERT_TRUE(mine);
  EXPECT_NE(childName, foreign);
  EXPECT_NE(*mine, foreign);
  EXPECT_NE(*mine, childName);
  (void)os::eraseFile(*mine);
  (void)os::eraseFile(childName);

  // A search by the name's index, run while the foreign file is in the folder, must neither write
  // into that file nor erase it.
  ui::GetRef name = field(1, "cNAZWA", rt::Value("d'Arc"), "@S40");
  script_->key(term::K_PGDN);
  EXPECT_TRUE(run(request({name}, rt::arrayOf({entry("NAZWA", 2, false, 1)}))));
  std::ifstream kept(dir_ + "/" + foreign);
  std::string text;
  kept >> text;
  EXPECT_EQ(text, "foreign");
  int left = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_))
    if (e.path().filename().string().starts_with("$ft")) ++left;
  EXPECT_EQ(left, 1);  // the dialog's own index is gone, the foreign one stays
}

// The winner is the entry used for the seek and the WHILE condition, and the others go into the
// FOR condition. The larger weight wins. With equal weights "Bob" beats "K" followed by blanks,
// but a weight of 999999 turns that round. A value with a wildcard cannot win whatever its weight.
TEST_F(SearchDialog, WildcardsNeverWinAndTheKeepOrderWeightAlwaysDoes) {
  struct Case {
    const char* name;
    std::vector<std::string> typed;
    std::vector<double> weights;
    // Counted from 0 in the list of entries. With -1 there is no winner, the WHILE text is ".t."
    // and both values stand in the FOR text.
    int winner;
    const char* whileText;
    const char* forText;
  };
  const std::vector<Case> cases = {
      {"a wildcard value adds MYLIKE",
       {"K0*", "Bob"},
       {1, 0},
       -1,
       ".t.",
       "MYLIKE(\"K0*\",RTRIM(KOD)).and.NAZWA=\"Bob\""},
      {"the same field without it wins", {"K01", "Bob"}, {1, 0}, 0, "KOD=\"K01\"", "NAZWA=\"Bob\""},
      {"the fuller value wins a tie of weights", {"K", "Bob"}, {1, 1}, 1, "NAZWA=\"Bob\"", "KOD=\"K\""},
      {"999999 wins over a fuller value", {"K", "Bob"}, {999999, 1}, 0, "KOD=\"K\"", "NAZWA=\"Bob\""},
      {"999999 with a wildcard does not",
       {"K*", "Bob"},
       {999999, 1},
       1,
       "NAZWA=\"Bob\"",
       "MYLIKE(\"K*\",RTRIM(KOD))"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The three blanks imitate a field wider than the typed code. The expected texts hold "K01"
    // without them.
    std::vector<ui::GetRef> fields = {field(1, "cKOD", rt::Value(c.typed[0] + "   "), "@!"),
                                      field(2, "cNAZWA", rt::Value(c.typed[1]), "@S40")};
    rt::Value entries =
        rt::arrayOf({entry("KOD", 1, false, c.weights[0]), entry("NAZWA", 2, false, c.weights[1])});
    SearchCriteria criteria = scoreFields(fields, entries);
    EXPECT_EQ(criteria.winner, c.winner);
    EXPECT_EQ(UST_WH(entries, criteria).whileText, c.whileText);
    EXPECT_EQ(UST_FOR(entries, criteria, fields), c.forText);
  }
}

// A new line begins between fields and not inside one: the first two fields make up the first line
// and "Znacznik 12.50 " the second. The value ".t." stands for no criterion, so "Grupa" does not
// appear.
TEST_F(SearchDialog, ALongRangeDescriptionComesAsLines) {
  std::vector<ui::GetRef> fields = {field(1, "Kontrahent", {}, ""), field(2, "Miasto", {}, ""),
                                    field(3, "Grupa", {}, ""), field(4, "Znacznik", {}, "")};
  std::vector<rt::Value> values = {rt::Value("Przedsiębiorstwo Handlowe"), rt::Value("Kraków"),
                                   rt::Value(".t."), rt::Value(12.5, 2)};
  for (rt::Value& v : values)
    if (v.isText()) v = rt::Value(rt::utf8ToCp852(v.text()));
  rt::Value lines = UST_CZAKRES(values, fields);
  ASSERT_TRUE(lines.isArray());
  ASSERT_EQ(lines.array()->size(), 2u);
  EXPECT_EQ(lines.array()->get(1).text(),
            rt::utf8ToCp852("Kontrahent Przedsiębiorstwo Handlowe Miasto Kraków "));
  EXPECT_EQ(lines.array()->get(2).text(), "Znacznik 12.50 ");
  // A short description comes as plain text and not as an array, so callers have to be ready for
  // both.
  EXPECT_EQ(UST_CZAKRES({rt::Value("abc")}, {fields[0]}).textOr(), "Kontrahent abc ");
}

}  // namespace
}  // namespace kvor
