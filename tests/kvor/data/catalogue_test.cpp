/*
 * Checks how a table number becomes a definition and then an open work area. KVORFILE asks the
 * families' builders in a fixed order, KVORPREPARE fills in directory, alias and file names, and
 * KVOROPEN and KVOROPENALL open the result in the area of the definition's number. The builders
 * and work areas are shared by the whole process, so tests that replace builders install the usual
 * ones again. The last test reaches the same routines by name through the expression evaluator.
 */
#include "kvor/data/catalogue.h"

#include <gtest/gtest.h>

#include "data_fixture.h"
#include "kvor/data/data_routines.h"
#include "kvor/data/module_definitions.h"
#include "rt/expression.h"
#include "rt/variables.h"

namespace kvor {
namespace {

using testing::DataTest;

// A definition without a data class, so that its directory is looked up through the variable DIRX.
// Each test changes only the parts it is about.
TableDefinition classless() {
  TableDefinition d;
  d.number = 40;
  d.alias = "X";
  d.directory = "DIRX";
  d.defaultDirectory = "\\def\\";
  d.dbf = "X.DBF";
  d.indexes = {{"X1.NTX", "FIELD->A"}, {"X2.NTX", "FIELD->B"}};
  return d;
}

// The order is the caller's directory, the data class, the variable named by the definition, the
// default directory and finally ".\". Each case removes the winner of an earlier one; the number 5
// stands for a variable that exists but holds no text.
TEST(Catalogue, DirectoryPrecedence) {
  rt::Scope scope;
  struct Case {
    const char* name;
    rt::Value variable;  // value of DIRX
    bool dataClass;
    bool defaultDirectory;
    std::optional<std::string> callers;
    std::string expected;
  } cases[] = {
      {"caller's directory wins, upper-cased", rt::Value("\\fromvar\\"), true, true, " c:\\mine\\ ",
       "C:\\MINE\\"},
      {"data class the set lacks gives the current directory", rt::Value("\\fromvar\\"), true, true, {}, ""},
      {"variable holding text", rt::Value(" \\fromvar\\ "), false, true, {}, "\\FROMVAR\\"},
      {"variable not text: default directory", rt::Value(5), false, true, {}, "\\DEF\\"},
      {"nothing at all", rt::Value(5), false, false, {}, ".\\"},
  };
  for (const Case& c : cases) {
    // The variable is declared anew for every case, and a fresh definition is used because
    // KVORPREPARE overwrites the directory that holds the variable's name.
    scope.declare("DIRX", c.variable);
    TableDefinition d = classless();
    if (c.dataClass) d.dataClass = "00_CEN";
    if (!c.defaultDirectory) d.defaultDirectory.reset();
    KVORPREPARE(d, {}, nullptr, c.callers);
    EXPECT_EQ(d.directory.value_or("<none>"), c.expected) << c.name;
  }
}

// Blanks are trimmed from the names given, and the alias is also upper-cased. The caller names
// only one index, so the second keeps its name from the definition.
TEST(Catalogue, PreparationTakesTheCallersAliasAndNames) {
  TableDefinition d = classless();
  TableNames names{" Y.DBF ", {" Y1.NTX"}};
  KVORPREPARE(d, " other ", &names);
  EXPECT_EQ(d.alias, "OTHER");
  EXPECT_EQ(d.dbf, "Y.DBF");
  EXPECT_EQ(d.indexes[0].file, "Y1.NTX");
  EXPECT_EQ(d.indexes[1].file, "X2.NTX");
}

TEST(Catalogue, DefinitionsMadeOnTheSpot) {
  // The arguments are positional: number, alias, a gap, the table file, three more gaps and the
  // list of fields. Each field is a name, type, length and number of decimals.
  rt::Args args{rt::Value(251), rt::Value("SPOT"), rt::Value(), rt::Value("SPOT.DBF"),
                rt::Value(),    rt::Value(),       rt::Value(), rt::arrayOf({rt::arrayOf({"A", "C", 3, 0})})};
  auto d = KVORFILE(args);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->alias, "SPOT");
  EXPECT_EQ(d->fields.size(), 1u);
  KVORPREPARE(*d);
  EXPECT_EQ(*d->directory, ".\\");  // ".\" as a variable name never exists
  // A number with no names beside it is not enough to make a definition.
  rt::Args nameless{rt::Value(252)};
  EXPECT_FALSE(KVORFILE(nameless));
}

TEST(Catalogue, BuildersAreAskedInTheirOrder) {
  // 200 is a number no family defines.
  auto make = [](std::string alias) {
    return [alias](int n) -> std::optional<TableDefinition> {
      if (n != 200) return std::nullopt;
      TableDefinition d;
      d.number = n;
      d.alias = alias;
      d.dbf = alias + ".DBF";
      return d;
    };
  };
  registerDataRoutines();  // the families' own builders are installed first
  EXPECT_FALSE(KVORFILE(200));
  // A family name that is not known is refused, so a misspelt name cannot go unnoticed.
  EXPECT_FALSE(setDefinitionBuilder("KV_NOSUCH", make("N")));
  ASSERT_TRUE(setDefinitionBuilder("KV_ST", make("ST")));
  EXPECT_EQ(KVORFILE(200)->alias, "ST");
  // The name is accepted in lower case. Both builders now answer 200, and FA replacing ST shows
  // that KV_FAKTURY is asked before KV_ST.
  ASSERT_TRUE(setDefinitionBuilder("kv_faktury", make("FA")));
  EXPECT_EQ(KVORFILE(200)->alias, "FA");
  EXPECT_FALSE(KVORFILE(8));
  setDefinitionBuilder("KV_ST", {});
  // An empty builder removes the family instead of bringing back its usual one, which is why 36 is
  // unknown until the definitions are installed again.
  setDefinitionBuilder("KV_FAKTURY", {});
  EXPECT_FALSE(KVORFILE(200));
  EXPECT_FALSE(KVORFILE(36));  // the sales family is gone
  installModuleDefinitions();
  EXPECT_EQ(KVORFILE(36)->alias, "FA");
}

TEST(Catalogue, TheFirstFamilyThatDefinesANumberWins) {
  registerDataRoutines();
  EXPECT_EQ(KVORFILE(100)->dbf, "FAKWIM.DBF");  // the fixed-asset family's 100 is never reached
  // Asking the family directly shows that it has its own 100, although KVORFILE stops at an
  // earlier family's.
  EXPECT_EQ(stDefinition(100)->dbf, "PLAM.DBF");
  EXPECT_EQ(KVORFILE(101)->dbf, "FAKWIMP.DBF");
  EXPECT_EQ(stDefinition(101)->dbf, "PLAP.DBF");
  EXPECT_EQ(KVORFILE(113)->dbf, "EPPST.DBF");  // the first of the five the vehicle family gives it
}

TEST(Catalogue, LookupVariablesLiveOnlyDuringTheLookup) {
  std::string seen;
  registerDataRoutines();
  // The builder serves as a probe: it records the variables while the lookup runs and then
  // declines. Since 200 is defined by no family, no other builder can end the search before this
  // one is asked.
  setDefinitionBuilder("KV_KSI", [&](int) -> std::optional<TableDefinition> {
    seen = rt::Variables::get("NAZWADBF").text() + rt::Variables::get("MEMKMCENA").text();
    return std::nullopt;
  });
  KVORFILE(200);
  // The probe refers to the local text, so it must not stay installed after this test returns.
  installModuleDefinitions();
  EXPECT_EQ(seen, "FILER");
  EXPECT_FALSE(rt::Variables::exists("NAZWADBF"));
}

TEST(Catalogue, FileNamesByNumber) {
  EXPECT_EQ(KVORDBF(3).text(), "UZYTK.DBF");
  ASSERT_TRUE(KVORNTX(3).isArray());
  EXPECT_EQ(KVORNTX(3).array()->size(), 3u);
  EXPECT_EQ(KVORNTX(3).array()->at(2).text(), "UZYTKID.NTX");
  // A known table without indexes gives an empty array, while an unknown number gives nil.
  EXPECT_EQ(KVORNTX(7).array()->size(), 0u);
  EXPECT_TRUE(KVORDBT(1).isNil());
  EXPECT_TRUE(KVORDBF(200).isNil());
  EXPECT_TRUE(KVORNTX(200).isNil());
  EXPECT_EQ(KVORFILE(2)->number, 1);  // the help editor's view opens in area 1
  EXPECT_EQ(KVORFILE(12)->number, 12);
}

class CatalogueOpen : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
    ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
  }
};

// Numbers 1 and 2 share area 1, so the second open replaces the first and leaves one order instead
// of four. The fourth index file stays on disk.
TEST_F(CatalogueOpen, HelpTableOpensInAreaOneWithOneOrFourIndexes) {
  ASSERT_TRUE(KVOROPEN(2, {}, "AE"));
  EXPECT_EQ(workAreas().alias(1), "KVORHELP");
  EXPECT_EQ(workAreas().orders(1).count(), 4u);
  ASSERT_TRUE(KVOROPEN(1, {}, "E"));
  EXPECT_EQ(workAreas().orders(1).count(), 1u);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/QZ/INSTAL/KVORHEL4.NTX"));
}

TEST_F(CatalogueOpen, UnknownNumbersAndClosing) {
  EXPECT_FALSE(KVOROPEN(200, {}, "E"));
  // An empty list counts as a failure, just like a list with an unknown number in it.
  EXPECT_FALSE(KVOROPENALL({}, "E"));
  EXPECT_FALSE(KVOROPENALL({8, 200}, "E"));
  ASSERT_TRUE(KVOROPENALL({3, 4}, "AE"));
  EXPECT_TRUE(workAreas().used(3));
  EXPECT_TRUE(workAreas().used(4));
  KVORCLOSE(rt::Value(9));         // empty area: nothing
  KVORCLOSE(rt::Value("NOSUCH"));  // alias not open: nothing
  // The alias is matched regardless of case, and closing it frees area 4.
  KVORCLOSE(rt::Value("uzp"));
  EXPECT_FALSE(workAreas().used(4));

  rt::Args spot{rt::Value(251), rt::Value("SPOT"), rt::Value(), rt::Value("SPOT.DBF"),
                rt::Value(),    rt::Value(),       rt::Value(), rt::arrayOf({rt::arrayOf({"A", "C", 3, 0})})};
  auto d = KVORFILE(spot);
  ASSERT_TRUE(DBFOPEN(KVORPREPARE(*d), "AE"));
  ASSERT_TRUE(KVOROPEN(1, {}, "AE"));
  // Closes the table made on the spot in area 251 but leaves the catalogue's areas 1 and 3 open.
  DBCLOSEANY();
  EXPECT_TRUE(workAreas().used(1));
  EXPECT_TRUE(workAreas().used(3));
  EXPECT_FALSE(workAreas().used(251));
}

}  // namespace
}  // namespace kvor

namespace kvor {
namespace {

TEST_F(CatalogueOpen, RoutinesByNameAndInStoredKeys) {
  registerDataRoutines();
  EXPECT_EQ(rt::evalText("SSS(12)", rt::ExprMode::Restricted).text(), "    12");
  EXPECT_TRUE(rt::evalText("EQ(0.005, 0.01)", rt::ExprMode::Restricted).logical());
  EXPECT_EQ(rt::evalText("XROUND(2.675, 2)", rt::ExprMode::Restricted).num(), 2.68);
  rt::Value dbf = rt::evalText("KVORDBF(20)");
  EXPECT_EQ(dbf.text(), "SETHEADS.DBF");
  // The restricted mode lets the pure functions above through but refuses to compile a call that
  // opens a table.
  EXPECT_FALSE(rt::compileExpression("KVOROPEN(20)", rt::ExprMode::Restricted));
  ASSERT_TRUE(rt::evalText("KVOROPEN(20, , \"AE\")").logical());
  EXPECT_EQ(workAreas().orders(20).keyText(2), "SSS(FIELD->SET)");
  // The definition crosses into the evaluator as a plain value, and fromValue must rebuild it with
  // nothing lost, including the initial value of a field and the condition of an index.
  rt::Value back = rt::evalText("KVORFILE(3)");
  auto def = fromValue(back);
  ASSERT_TRUE(def);
  EXPECT_EQ(def->fields[10].name, "WYDRUK");
  EXPECT_TRUE(def->fields[10].hasInit());
  EXPECT_EQ(def->indexes[0].forText, "FIELD->AKTYWNY");
}

}  // namespace
}  // namespace kvor
