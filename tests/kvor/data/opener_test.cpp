/*
 * Opens tables through DBFOPEN on files in the test's own directory and checks the work area, the
 * files left on disk and the recorded check. Tests typically take demo(), which describes DEMO in
 * area 30, change a copy and pass it with a string of option letters. Work areas and the paths
 * read by ERRRETFILE carry over from one call to the next within a test, so later opens depend on
 * earlier ones. The last part covers TempStem, which claims names for temporary tables.
 */
#include <gtest/gtest.h>

#include "data_fixture.h"
#include "db/table_ops.h"
#include "kvor/data/path_lock.h"
#include "kvor/data/temp_stem.h"
#include "os/files.h"
#include "os/handles.h"

namespace kvor {
namespace {

using testing::DataTest;

// Gives one entry per field in table order, so CODE of type C, width 5, no decimals becomes "CODE
// C5,0;". The area must have a table open, because the result of tableIn is dereferenced
// unchecked.
std::string structureText(int area) {
  std::string out;
  for (const db::FieldDesc& f : workAreas().tableIn(area)->layout().fields())
    out += f.name + " " + f.type + std::to_string(f.len) + "," + std::to_string(f.dec) + ";";
  return out;
}

class Opener : public DataTest {};

TEST_F(Opener, CreatesAMissingTableWithItsIndexes) {
  ASSERT_TRUE(DBFOPEN(demo(), "AE"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/DATA/DEMO.DBF"));
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/DATA/DEMO.DBT"));
  EXPECT_EQ(workAreas().selected(), 30);
  EXPECT_EQ(workAreas().orders(30).count(), 1u);
  EXPECT_EQ(workAreas().orders(30).keyText(1), "FIELD->CODE");
  EXPECT_EQ(ERRRETFILE(30).text(), "\\DATA\\DEMO.DBF");
  EXPECT_EQ(dataFiles(), (std::vector<std::string>{"DEMO.DBF", "DEMO.DBT", "DEMO.NTX"}));
}

TEST_F(Opener, NeverCreatesWithoutFieldsOrWithoutA) {
  TableDefinition d = demo();
  // "A" alone is not enough to create a table: the definition must also list fields.
  d.fields.clear();
  rt::Scope scope;
  // DBFOPEN reports failure through the variable BLAD as well as its result. It must be declared
  // before the calls; starting at 0 makes the later 1 proof of an assignment.
  rt::Value& blad = scope.declare("BLAD", rt::Value(0));
  EXPECT_FALSE(DBFOPEN(d, "AE"));
  EXPECT_FALSE(DBFOPEN(demo(), "E"));
  EXPECT_TRUE(dataFiles().empty());
  EXPECT_EQ(blad.num(), 1);
  EXPECT_FALSE(workAreas().used(30));
}

TEST_F(Opener, AddsAndWidensFieldsAndFillsThemFromInitialValues) {
  // The last argument lists the rows to mark deleted, counted from 0, so {1} deletes B and leaves
  // A and C.
  makeTable("DEMO.DBF", {{"CODE", 'C', 3, 0}, {"PRICE", 'N', 10, 4}},
            {{rt::Value("A"), rt::Value(1.2345, 4)},
             {rt::Value("B"), rt::Value(2.5, 4)},
             {rt::Value("C"), rt::Value(3.0, 4)}},
            {1});
  TableDefinition d = demo();
  d.fields = {{"CODE", 'C', 5, 0},
              {"PRICE", 'N', 15, 2},
              {"KIND", 'C', 1, 0, "IIF(FIELD->CODE=\"A\",\"X\",\"Y\")"},
              {"NO", 'N', 4, 0, "RECNO()"}};
  ASSERT_TRUE(DBFOPEN(d, "EP"));
  // PRICE keeps the larger decimals of the file and the larger whole part of the definition: 15 -
  // 2 - 1 = 12 places before the point, then 12 + 1 + 4 = 17.
  EXPECT_EQ(structureText(30), "CODE C5,0;PRICE N17,4;KIND C1,0;NO N4,0;");
  db::Table& t = *workAreas().tableIn(30);
  EXPECT_EQ(t.recCount(), 2u);  // the deleted record is not carried over
  t.goTop();
  EXPECT_EQ(t.get(0).text(), "A    ");
  EXPECT_DOUBLE_EQ(t.get(1).num(), 1.2345);
  EXPECT_EQ(t.get(2).text(), "X");
  t.skip(1);
  EXPECT_EQ(t.get(0).text(), "C    ");
  EXPECT_EQ(t.get(2).text(), "Y");
  // C was record 3 in the old table and is record 2 here, so RECNO() was evaluated on the new
  // numbering.
  EXPECT_EQ(t.get(3).num(), 2);
  EXPECT_EQ(dataFiles(), (std::vector<std::string>{"DEMO.DBF", "DEMO.NTX"}));
}

TEST_F(Opener, RewriteAlwaysWithRAndNeverWithoutAnAnswer) {
  makeTable("DEMO.DBF", {{"CODE", 'C', 5, 0}, {"PRICE", 'N', 10, 2}, {"NOTE", 'M', 10, 0}},
            {{rt::Value("A")}, {rt::Value("B")}}, {0});
  // A needed update whose question is answered with Esc is declined: the table stays as it is.
  term::HeadlessBackend& screen = headless();
  // The key has to be queued before the open, which asks its question and reads the answer inside
  // the call.
  screen.key(27);
  TableDefinition wider = demo();
  wider.fields.push_back({"EXTRA", 'L', 1, 0});
  EXPECT_FALSE(DBFOPEN(wider, ""));
  // An empty queue shows that the question really was asked and took the Esc; a refusal without a
  // question would leave the key waiting.
  EXPECT_EQ(screen.pendingSteps(), 0u);
  EXPECT_EQ(db::structureOf(*db::Table::open("\\DATA\\DEMO.DBF"))->size(), 3u);
  // "R" rewrites a current table, dropping the deleted record, without a question.
  ASSERT_TRUE(DBFOPEN(demo(), "R"));
  EXPECT_EQ(workAreas().tableIn(30)->recCount(), 1u);
  // "R" alone leaves the table held exclusively, whereas the rewrite under "TEP" further down ends
  // shared.
  EXPECT_FALSE(workAreas().tableIn(30)->shared());
}

// A table reached through symbolic links (its files kept on another disk) is rewritten there: the
// links stay links, and nothing is left beside them or beside the files.
TEST_F(Opener, ARewriteKeepsTheLinksToATableKeptElsewhere) {
  makeTable("DEMO.DBF", {{"CODE", 'C', 5, 0}, {"PRICE", 'N', 10, 2}, {"NOTE", 'M', 10, 0}},
            {{rt::Value("A"), rt::Value(1.5, 2), rt::Value("notatka A")}, {rt::Value("B")}}, {1});
  const std::string elsewhere = dir_ + "/ELSEWHERE";
  std::filesystem::create_directory(elsewhere);
  // The memo moves together with its table, since a rewrite replaces both files and has to follow
  // both links.
  for (const char* name : {"DEMO.DBF", "DEMO.DBT"}) {
    std::filesystem::rename(dir_ + "/DATA/" + name, elsewhere + "/" + name);
    std::filesystem::create_symlink(elsewhere + "/" + name, dir_ + "/DATA/" + name);
  }
  TableDefinition wider = demo();
  wider.fields.push_back({"EXTRA", 'L', 1, 0});
  ASSERT_TRUE(DBFOPEN(wider, "EP"));
  workAreas().close(30);

  for (const char* name : {"DEMO.DBF", "DEMO.DBT"})
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ + "/DATA/" + name)) << name;
  EXPECT_EQ(dataFiles(), (std::vector<std::string>{"DEMO.DBF", "DEMO.DBT", "DEMO.NTX"}));
  std::vector<std::string> kept;
  for (const auto& e : std::filesystem::directory_iterator(elsewhere)) kept.push_back(e.path().filename());
  // directory_iterator promises no order, so the names are sorted before the comparison.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"DEMO.DBF", "DEMO.DBT"}));
  auto t = db::Table::open("\\DATA\\DEMO.DBF");
  EXPECT_EQ(db::structureOf(*t)->size(), 4u);
  ASSERT_EQ(t->recCount(), 1u);  // the deleted record is not carried over
  t->goTop();
  EXPECT_EQ(t->get(0).text(), "A    ");
  EXPECT_EQ(t->get(2).text(), "notatka A");
}

TEST_F(Opener, TypeMismatchFailsAndLeavesTheFileAlone) {
  // CODE is numeric here but text in the definition. "EP" would allow a rewrite, and PRICE and
  // NOTE are missing too, so it is the type conflict that has to stop the open before anything is
  // written.
  makeTable("DEMO.DBF", {{"CODE", 'N', 5, 0}}, {{rt::Value(1)}});
  std::string before = slurp("DATA/DEMO.DBF");
  rt::Scope scope;
  rt::Value& blad = scope.declare("BLAD", rt::Value(0));
  EXPECT_FALSE(DBFOPEN(demo(), "EP"));
  EXPECT_EQ(blad.num(), 1);
  EXPECT_FALSE(workAreas().used(30));
  EXPECT_EQ(slurp("DATA/DEMO.DBF"), before);
  EXPECT_TRUE(ERRRETFILE(30).isNil());
}

TEST_F(Opener, IndexKeysAreComparedWithoutLetterCaseButWithBlanks) {
  ASSERT_TRUE(DBFOPEN(demo(), "AE"));
  TableDefinition lower = demo();
  lower.indexes[0].key = "field->code";
  ASSERT_TRUE(DBFOPEN(lower, "E"));
  // The header still has the upper-case text, so the existing index was accepted and not rebuilt
  // from the lower-case key.
  EXPECT_EQ(workAreas().orders(30).at(1).header().keyText, "FIELD->CODE");
  TableDefinition blank = demo();
  // One trailing blank makes it a different key, and the index is rebuilt with the blank kept in
  // its header.
  blank.indexes[0].key = "FIELD->CODE ";
  ASSERT_TRUE(DBFOPEN(blank, "E"));
  EXPECT_EQ(workAreas().orders(30).at(1).header().keyText, "FIELD->CODE ");
  TableDefinition conditional = demo();
  // The stored key still ends in a blank at this point, so both key and condition differ; the
  // check below shows that the new condition reaches the header.
  conditional.indexes[0].forText = "FIELD->PRICE>0";
  ASSERT_TRUE(DBFOPEN(conditional, "E"));
  EXPECT_EQ(workAreas().orders(30).at(1).header().forText, "FIELD->PRICE>0");
}

TEST_F(Opener, MissingIndexIsRebuiltOnASharedOpenUnderAnExclusiveHold) {
  ASSERT_TRUE(DBFOPEN(demo(), "AE"));
  // The table is closed first, so that the next open has to look for the index file and finds it
  // gone.
  workAreas().closeAllExcept({});
  std::filesystem::remove(dir_ + "/DATA/DEMO.NTX");
  ASSERT_TRUE(DBFOPEN(demo(), "EH"));
  EXPECT_TRUE(workAreas().tableIn(30)->shared());  // back to the mode asked for
  EXPECT_EQ(workAreas().orders(30).count(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/DATA/DEMO.NTX"));
}

TEST_F(Opener, OpenAgainWithOIsCheapUnlessTheCheckWasSkipped) {
  makeTable("DEMO.DBF", {{"CODE", 'C', 5, 0}, {"PRICE", 'N', 10, 2}, {"NOTE", 'M', 10, 0}},
            {{rt::Value("A")}, {rt::Value("B")}});
  ASSERT_TRUE(DBFOPEN(demo(), "E"));
  workAreas().orders(30).setOrder(0);
  // The record position serves as a marker: a fresh open would put it back on record 1, so finding
  // record 2 afterwards means the area was left alone.
  workAreas().tableIn(30)->goTo(2);
  ASSERT_TRUE(DBFOPEN(demo(), "OE"));
  EXPECT_EQ(workAreas().tableIn(30)->recNo(), 2u);  // not opened again

  // Forgets the recorded checks, so that the open with "S" below cannot pass on an older record.
  ERASECHECKED();
  ASSERT_TRUE(DBFOPEN(demo(), "SE"));
  EXPECT_TRUE(ERRRETFILE(30).isNil());  // "S" does not record the check
  workAreas().tableIn(30)->goTo(2);
  ASSERT_TRUE(DBFOPEN(demo(), "OE"));
  EXPECT_EQ(workAreas().tableIn(30)->recNo(), 1u);  // opened again, at the top
}

TEST_F(Opener, TheSameAliasElsewhereIsClosedFirstAndCClosesAtTheEnd) {
  ASSERT_TRUE(DBFOPEN(demo(), "AE"));
  TableDefinition moved = demo();
  // Same alias, different area: one alias cannot be open twice, so area 30 has to give way to 31.
  moved.number = 31;
  ASSERT_TRUE(DBFOPEN(moved, "E"));
  EXPECT_FALSE(workAreas().used(30));
  EXPECT_TRUE(workAreas().used(31));
  ASSERT_TRUE(DBFOPEN(demo(), "CE"));
  EXPECT_FALSE(workAreas().used(30));
  // The record of the check outlives the closing of the area.
  EXPECT_EQ(ERRRETFILE(30).text(), "\\DATA\\DEMO.DBF");

  // Open and checked already, "O" has nothing to do, and "C" still closes at the end.
  ASSERT_TRUE(DBFOPEN(demo(), "E"));
  ASSERT_TRUE(DBFOPEN(demo(), "OCE"));
  EXPECT_FALSE(workAreas().used(30));
}

TEST_F(Opener, UnknownDefinitionAndAreasOutOfRange) {
  EXPECT_FALSE(DBFOPEN(std::nullopt, "E"));
  TableDefinition high = demo();
  high.number = 256;
  EXPECT_FALSE(DBFOPEN(high, "AE"));
  EXPECT_TRUE(ERRRETFILE(255).isNil());
}

TEST_F(Opener, TemporaryNamesNeverCollide) {
  auto first = TempStem::claim("\\DATA\\");
  auto second = TempStem::claim("\\DATA\\");
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->path(), second->path());
  // A leftover of a crashed rewrite under a candidate name is stepped over too.
  std::string third = second->path();
  // Raises the last character to get a likely next candidate: a name ending in 4 becomes one
  // ending in 5.
  third.back() = static_cast<char>(third.back() + 1);
  // substr(6) drops the six characters of "\DATA\". Only the .$$F file is made, without a claim
  // file, so claim has to look beyond the bare name to notice it.
  put("DATA/" + third.substr(6) + ".$$F", "left behind");
  auto fourth = TempStem::claim("\\DATA\\");
  ASSERT_TRUE(fourth);
  EXPECT_NE(fourth->path(), third);
  std::string claimed = fourth->path();
  fourth.reset();
  EXPECT_FALSE(os::exists(claimed));  // the claim goes with the object
}

}  // namespace
}  // namespace kvor

namespace kvor {
namespace {

TEST_F(Opener, ALowerCaseAliasIsTheSameAlias) {
  TableDefinition d = demo();
  // Both the case and the trailing blank are normalised away, so the move to area 31 below still
  // recognises the alias and closes area 30.
  d.alias = "demo ";
  ASSERT_TRUE(DBFOPEN(d, "AE"));
  EXPECT_EQ(workAreas().alias(30), "DEMO");
  d.number = 31;
  ASSERT_TRUE(DBFOPEN(d, "E"));
  EXPECT_FALSE(workAreas().used(30));
}

}  // namespace
}  // namespace kvor

namespace kvor {
namespace {

TEST_F(Opener, ExactNoIndexesSharedAndExclusiveLetters) {
  // PRICE is wider than the N10,2 of the definition, which an ordinary open accepts and an exact
  // one narrows.
  makeTable("DEMO.DBF", {{"CODE", 'C', 5, 0}, {"PRICE", 'N', 17, 4}, {"NOTE", 'M', 10, 0}},
            {{rt::Value("A"), rt::Value(12.5, 4)}});
  ASSERT_TRUE(DBFOPEN(demo(), "NE"));
  EXPECT_EQ(workAreas().orders(30).count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/DATA/DEMO.NTX"));     // "N" neither builds nor opens
  EXPECT_EQ(structureText(30), "CODE C5,0;PRICE N17,4;NOTE M10,0;");  // wider than the definition: stays

  ASSERT_TRUE(DBFOPEN(demo(), "TEP"));  // compared again although checked, and taken exactly
  EXPECT_EQ(structureText(30), "CODE C5,0;PRICE N10,2;NOTE M10,0;");
  // 12.5 fits into two decimals, so narrowing from N17,4 to N10,2 loses nothing.
  EXPECT_DOUBLE_EQ(workAreas().tableIn(30)->get(1).num(), 12.5);
  EXPECT_TRUE(workAreas().tableIn(30)->shared());

  // The area is open and checked, yet a change of sharing mode still takes effect on each of these
  // opens.
  ASSERT_TRUE(DBFOPEN(demo(), "XE"));
  EXPECT_FALSE(workAreas().tableIn(30)->shared());
  ASSERT_TRUE(DBFOPEN(demo(), "HE"));
  EXPECT_TRUE(workAreas().tableIn(30)->shared());
  ASSERT_TRUE(DBFOPEN(demo(), "HXE"));  // "X" wins
  EXPECT_FALSE(workAreas().tableIn(30)->shared());
}

}  // namespace
}  // namespace kvor
