// The module's tables opened from nothing and from a small fixture holding only the fields the
// suite's other programs create; the routines their keys and initial values call.
#include <gtest/gtest.h>

#include "data_fixture.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/table_routines.h"
#include "os/mem_file.h"
#include "os/path_mapper.h"
#include "rt/strings.h"
#include "rt/variables.h"

namespace kvor {
namespace {

using testing::DataTest;

// One table of the module, with its number in the catalogue and the least that its file can hold
// when another program made it.
struct TableCase {
  const char* name;
  int number;
  std::vector<db::FieldDesc> mustExist;  // what the suite's other programs create
  bool opensFromNothing;                 // false: a key needs a field only those programs create
};

const TableCase kTables[] = {
    {"price list",
     170,
     {{"SWW", 'C', 13, 0}, {"NAZWA", 'C', 40, 0}, {"CENNIK", 'C', 4, 0}, {"CENNIKPOZ", 'C', 4, 0}},
     false},
    {"price groups", 172, {{"GRUPA", 'C', 4, 0}, {"NAZWA", 'C', 40, 0}}, false},
    {"selection CE", 173, {{"FIELD_NAME", 'C', 10, 0}}, false},
    {"selection KC", 174, {{"FIELD_NAME", 'C', 10, 0}}, false},
    {"card file", 71, {{"SWW", 'C', 13, 0}, {"STANAKT", 'N', 12, 3}}, false},
    {"percentage codes", 75, {{"KOD", 'C', 3, 0}, {"OPIS", 'C', 30, 0}}, false},
    {"currencies", 15, {{"WALUTA", 'C', 3, 0}}, true},
    {"rates", 16, {{"WALUTA", 'C', 3, 0}, {"DATA", 'D', 8, 0}}, true},
    {"users", 3, {{"NR_UZYTK", 'C', 2, 0}, {"IDENT", 'C', 8, 0}}, true},
    {"help texts", 1, {{"POLE", 'C', 10, 0}}, true},
    {"data sets", 20, {{"SET", 'N', 6, 0}}, true},
    {"set items", 21, {{"SET", 'N', 6, 0}}, true},
    {"classes", 22, {{"CLASS", 'N', 6, 0}}, true},
    {"departments", 23, {{"SETGROUP", 'C', 15, 0}, {"GROUPTYPE", 'C', 20, 0}}, true},
    {"department registers", 24, {{"DEPT", 'C', 6, 0}}, true},
};

class ModuleTables : public DataTest {
 protected:
  // Gives the definition with the same data directory that open() uses, so a test can compare it
  // with the file that appears on disk.
  static TableDefinition prepared(int number) {
    auto def = KVORFILE(number);
    EXPECT_TRUE(def);
    return KVORPREPARE(*def, {}, nullptr, std::string("\\DATA\\"));
  }
  // On success the opened table is the current work area, which the tests rely on when they read
  // it.
  static bool open(int number) { return KVOROPEN(number, {}, "AEP", nullptr, std::string("\\DATA\\")); }
  // Prepares an empty data directory for the next case. The tables are closed before their files
  // are removed, and the directory is made again because it is removed with its contents.
  void eraseData() {
    workAreas().closeAllExcept({});
    ERASECHECKED();
    std::filesystem::remove_all(dir_ + "/DATA");
    ASSERT_EQ(os::makeDirectory("\\DATA"), 0);
  }
};

TEST_F(ModuleTables, EachTableFromNothingHasTheDefinitionsFieldsOnly) {
  for (const TableCase& c : kTables) {
    TableDefinition def = prepared(c.number);
    // A failed opening does not mean that no file was made: the table can be created and the
    // opening still fail on a key that needs a missing field.
    EXPECT_EQ(open(c.number), c.opensFromNothing) << c.name;
    // Tables without fields, and the card file whose OPAK takes the width of SWW, are not created.
    bool made = std::filesystem::exists(dir_ + "/DATA/" + def.dbf);
    EXPECT_EQ(made, !def.fields.empty() && c.number != 71) << c.name;
    if (made) {
      auto t = db::Table::open(dbfPathOf(def));
      ASSERT_TRUE(t) << c.name;
      // Equal counts show that no field of the other programs was added on the way.
      EXPECT_EQ(t->layout().fields().size(), def.fields.size()) << c.name;
    }
    eraseData();
  }
}

TEST_F(ModuleTables, EachTableOpensFromItsMustHaveFieldsWithTheRestAddedAndIndexed) {
  for (const TableCase& c : kTables) {
    TableDefinition def = prepared(c.number);
    // One record without values, so the missing fields are added to a table that is not empty.
    makeTable(def.dbf, c.mustExist, {{}});
    ASSERT_TRUE(open(c.number)) << c.name;
    db::Table& t = workAreas().current();
    // Adding fields must not lose those that were there before.
    for (const db::FieldDesc& f : c.mustExist) EXPECT_GE(t.fieldIndex(f.name), 0) << c.name << " " << f.name;
    for (const FieldSpec& f : def.fields) {
      int i = t.fieldIndex(f.name);
      // Stops here when the field is missing, since the index is used as a subscript next.
      ASSERT_GE(i, 0) << c.name << " " << f.name;
      EXPECT_EQ(t.layout().fields()[size_t(i)].type, f.type) << c.name << " " << f.name;
    }
    ASSERT_EQ(workAreas().orders().count(), def.indexes.size()) << c.name;
    for (size_t i = 0; i < def.indexes.size(); ++i) {
      // Orders are numbered from 1 and the definition's list from 0.
      EXPECT_EQ(workAreas().orders().keyText(i + 1), def.indexes[i].key) << c.name;
      EXPECT_EQ(workAreas().orders().forText(i + 1), def.indexes[i].forText) << c.name;
    }
    eraseData();
  }
}

// The initial values depend on the record: ZLN gets type "S" and EUR gets "P", and of the
// percentage codes the one with 23 becomes the default while the one with 8 does not.
TEST_F(ModuleTables, InitialValuesFillTheAddedFields) {
  makeTable("WALUTY.DBF", {{"WALUTA", 'C', 3, 0}}, {{rt::Value("ZLN")}, {rt::Value("EUR")}});
  // SWW is 8 wide here instead of 13, to show that OPAK and the index width follow the file and
  // not a fixed number.
  makeTable("KC.DBF", {{"SWW", 'C', 8, 0}, {"STANAKT", 'N', 12, 3}}, {{rt::Value("P1")}});
  makeTable("KODYPR.DBF", {{"KOD", 'C', 3, 0}, {"OPIS", 'C', 30, 0}, {"PROCENT", 'N', 9, 2}},
            {{rt::Value("V23"), rt::Value("VAT"), rt::Value(23.0, 2)},
             {rt::Value("V08"), rt::Value("VAT"), rt::Value(8.0, 2)}});
  ASSERT_TRUE(open(15));
  // Reads from whichever table is current, so its meaning changes with each opening below.
  auto field = [](const char* name) {
    return workAreas().current().get(workAreas().current().fieldIndex(name));
  };
  workAreas().current().goTo(1);
  EXPECT_EQ(field("TYP_WAL").text(), "S");
  workAreas().current().goTo(2);
  EXPECT_EQ(field("TYP_WAL").text(), "P");
  EXPECT_EQ(field("JEDNOSTKA").num(), 1);
  ASSERT_TRUE(open(71));
  workAreas().current().goTo(1);
  EXPECT_EQ(field("P_TONA").num(), 1);
  EXPECT_EQ(field("ZMCEN").text(), "     00000");
  EXPECT_EQ(workAreas().current().layout().fields()[size_t(workAreas().current().fieldIndex("OPAK"))].len, 8);
  // Without a data set the card file's class directory is the current one.
  ASSERT_EQ(os::changeDirectory("\\DATA"), 0);
  // The width comes from the card file found in the current directory.
  EXPECT_EQ(DLIND(), 8);
  EXPECT_TRUE(workAreas().used(71));  // it was open before, so it stays
  os::changeDirectory("\\");
  ASSERT_TRUE(open(75));
  workAreas().current().goTo(1);
  EXPECT_TRUE(field("DOMYSLNY").logical());
  workAreas().current().goTo(2);
  EXPECT_FALSE(field("DOMYSLNY").logical());
}

TEST(TableRoutines, KeysAndDefaults) {
  // Only the digits are kept, and blanks fill the text to 80 characters whatever the input, so
  // five digits are followed by 75 blanks.
  EXPECT_EQ(CYFRY("12-34 5"), "12345" + std::string(75, ' '));
  EXPECT_EQ(CYFRY(""), std::string(80, ' '));
  rt::Value day(rt::Date{rt::dayNumber(2009, 2, 15)});
  // The key is the year, the second text in exactly three characters and then the third. "AB" is
  // padded and "ABCDEF" is cut to "ABC", so the last part starts at the same place in both.
  EXPECT_EQ(RK1DOBR(day, "AB", "KP"), "2009AB KP");
  EXPECT_EQ(RK1DOBR(day, "ABCDEF", "KP"), "2009ABCKP");
}

// The price letters and the customers' currency come from other modules' parameter files, which
// may hold anything: only the letters and the currency are taken, each only as a text.
TEST_F(ModuleTables, TheOtherModulesParameterFilesGiveOnlyTheirOwnTexts) {
  {
    // These variables exist only inside the block and end up in the two files. Once it closes, the
    // values can reach the routines only through the files.
    rt::Scope scope;
    scope.declare("MKCSC1", rt::Value("X"));
    // A number where a text is expected must be ignored, as must the one for the currency below.
    scope.declare("MKCSC2", rt::Value(5));
    scope.declare("MKLWAL", rt::Value(7));
    scope.declare("DIRINST", rt::Value("\\OBCY\\"));
    ASSERT_EQ(os::saveMemFile("\\kcmem.mem", "*"), 0);
    ASSERT_EQ(os::saveMemFile("\\klmem.mem", "*"), 0);
  }
  // The files hold another value under this same name, and reading them must not overwrite this
  // one.
  rt::Variables::assign("DIRINST", rt::Value("\\QZ\\"));
  makeTable("CENY.DBF", {{"CENA", 'C', 1, 0}}, {{rt::Value("X")}, {rt::Value("H")}});
  ASSERT_TRUE(workAreas().use(1, "\\DATA\\CENY.DBF"));
  workAreas().current().goTo(1);
  // The letter "X" in record 1 is the text stored for the first price.
  EXPECT_TRUE(RABKL(rt::Value(1)));
  workAreas().current().goTo(2);
  EXPECT_TRUE(RABKL(rt::Value(2)));  // the number left out: the letter stays "H"
  // The stored currency is a number, so there is none to return.
  EXPECT_TRUE(WALKL().isNil());
  EXPECT_EQ(rt::Variables::get("DIRINST").textOr(), "\\QZ\\");
  // The letters are taken from the file without leaving its variables behind.
  EXPECT_FALSE(rt::Variables::exists("MKCSC1"));
}

// With no file to measure, the width falls back to 5 and the attempt leaves area 71 unused.
TEST_F(ModuleTables, TheIndexWidthIsFiveWithoutACardFile) {
  EXPECT_EQ(DLIND(), 5);
  EXPECT_FALSE(workAreas().used(71));
}

}  // namespace
}  // namespace kvor
