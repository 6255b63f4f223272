// The data form of the families' definitions: field types in the dictionary's notation, the texts a
// definition fills in when it is built, and the few definitions that depend on the installation.
#include "kvor/data/definition_rows.h"

#include <gtest/gtest.h>

#include "data_fixture.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/data_routines.h"
#include "rt/routines.h"
#include "rt/variables.h"

namespace kvor {
namespace {

// A type text is a letter followed by its width. D, L and M write no width and get a fixed one: 8,
// 1 and 10. "width of" names the field that gives the width alone, while "as" names it for both
// width and decimals. Where a name is given, the number beside it stays 0.
TEST(DefinitionRows, FieldTypesAsTheDictionaryWritesThem) {
  struct Case {
    const char* name;
    const char* type;
    char letter;
    int len;
    const char* lenField;
    int dec;
    const char* decField;
  } cases[] = {
      {"text", "C 3", 'C', 3, "", 0, ""},
      {"number with decimals", "N 17,2", 'N', 17, "", 2, ""},
      {"whole number", "N 13,0", 'N', 13, "", 0, ""},
      {"date", "D", 'D', 8, "", 0, ""},
      {"logical", "L", 'L', 1, "", 0, ""},
      {"memo", "M", 'M', 10, "", 0, ""},
      {"width of another field", "C width of FAKTURA", 'C', 0, "FAKTURA", 0, ""},
      {"as another field", "N as STANAKT", 'N', 0, "STANAKT", 0, "STANAKT"},
  };
  for (const Case& c : cases) {
    FieldSpec f = fieldFrom({"POLE", c.type});
    EXPECT_EQ(f.name, "POLE") << c.name;
    EXPECT_EQ(f.type, c.letter) << c.name;
    EXPECT_EQ(f.len.value, c.len) << c.name;
    EXPECT_EQ(f.len.fieldName, c.lenField) << c.name;
    EXPECT_EQ(f.dec.value, c.dec) << c.name;
    EXPECT_EQ(f.dec.fieldName, c.decField) << c.name;
  }
}

TEST(DefinitionRows, TypesTheNotationDoesNotHaveAreRefused) {
  // Most of these are near misses of valid texts: a C with no width or with decimals, a point
  // where the comma belongs, a width on a type that has a fixed one, "as" with C, two spaces after
  // the letter. The parser must match the whole text exactly.
  for (const char* type :
       {"", "X 3", "C", "C 17,2", "N 17.2", "N 1x", "D 8", "L 1", "C width", "C as SWW", "N DLIND()", "C  3"})
    EXPECT_THROW(fieldFrom({"POLE", type}), std::invalid_argument) << type;
}

TEST(DefinitionRows, InitialValuesOfOtherModulesLeaveTheFieldEmpty) {
  // The initial value is kept as expression text with its quotes, not evaluated when the row is
  // read.
  EXPECT_EQ(fieldFrom({"PPE", "C 1", R"("N")"}).initText, R"("N")");
  FieldSpec payroll = fieldFrom({"ZUS", "N 5,2", otherModule(R"x(&("ZasMem(6)"))x")});
  EXPECT_FALSE(payroll.hasInit());
}

// clang-format off
constexpr IndexRow kKeys[] = {
    {"ONE.NTX", "FIELD->A"},
    {"TWO.NTX", R"(FIELD->B)", R"(FIELD->B$"X.{LISTA()}")"},
};
constexpr FieldRow kFields[] = {
    {"A", "C 2"},
    {"B", "C 3"},
};
// These names replace the index files by position, ONE.NTX by UNO.NTX and TWO.NTX by DUE.NTX. Keys
// and conditions still come from kKeys.
constexpr const char* kOtherFiles[] = {"UNO.NTX", "DUE.NTX"};
// The added "!" makes it visible in the alias that the row's last step ran on the built
// definition.
void finishSeven(TableDefinition& d) { d.alias += "!"; }
// Number 7 stands twice, so a lookup has to stop at the first match. Null texts stand for
// properties the definition does not have.
constexpr TableRow kRows[] = {
    {7, "FIRST", "{STEM}.ALG", "00_ABC", "DIRX", R"(\QZ\X\)", kKeys, kFields},
    {7, "SECOND", "SECOND.DBF", nullptr, nullptr, nullptr},
    {8, "SAME", "SAME.DBF", nullptr, nullptr, nullptr, kKeys, kFields, "SAME.DBT", kOtherFiles, finishSeven},
};
// clang-format on

TEST(DefinitionRows, TheFirstRowOfANumberWithItsTextsFilledIn) {
  rt::Scope scope;
  // The spaces around the stem must be trimmed, or the table would be named "  abc .ALG".
  scope.declare("STEM", rt::Value("  abc "));
  rt::defineRoutine("LISTA", [](rt::Args&) { return rt::Value("Y1.Y2."); });
  auto d = definitionFrom(kRows, 7);
  rt::removeRoutine("LISTA");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->alias, "FIRST");
  EXPECT_EQ(d->dbf, "abc.ALG");
  EXPECT_EQ(d->dataClass.value_or(""), "00_ABC");
  EXPECT_EQ(d->directory.value_or(""), "DIRX");
  EXPECT_EQ(d->defaultDirectory.value_or(""), "\\QZ\\X\\");
  EXPECT_FALSE(d->memo);
  ASSERT_EQ(d->indexes.size(), 2u);
  EXPECT_EQ(d->indexes[1].forText, R"(FIELD->B$"X.Y1.Y2.")");
  ASSERT_EQ(d->fields.size(), 2u);

  // Without the variable and the routine their places stay empty.
  scope.declare("STEM", rt::Value(5));
  d = definitionFrom(kRows, 7);
  EXPECT_EQ(d->dbf, ".ALG");
  EXPECT_EQ(d->indexes[1].forText, R"(FIELD->B$"X.")");

  d = definitionFrom(kRows, 8);
  EXPECT_EQ(d->alias, "SAME!");
  EXPECT_EQ(d->memo.value_or(""), "SAME.DBT");
  EXPECT_FALSE(d->dataClass);
  EXPECT_EQ(d->indexes[0].file, "UNO.NTX");
  EXPECT_EQ(d->indexes[1].file, "DUE.NTX");
  EXPECT_EQ(d->indexes[1].key, "FIELD->B");
  EXPECT_FALSE(definitionFrom(kRows, 9));
}

// The report generator's and algorithm tables are named after the stems the bookkeeping module
// gives in NAZWADBF and AZB; the catalogue's defaults are "FILE".
TEST(DefinitionRows, FileStemsOfTheReportAndAlgorithmTables) {
  registerDataRoutines();
  EXPECT_EQ(KVORFILE(141)->dbf, "FILE.ALG");
  EXPECT_EQ(KVORFILE(141)->indexes[0].file, "FILE.NTX");
  rt::Scope scope;
  // KVORFILE builds the definition anew at each call, so variables declared now change the names
  // that were "FILE" just above. The trailing space is dropped.
  scope.declare("NAZWADBF", rt::Value("BIL2009 "));
  scope.declare("AZB", rt::Value("ALGO"));
  EXPECT_EQ(KVORFILE(140)->dbf, "BIL2009.RIF");
  EXPECT_EQ(KVORFILE(140)->indexes[2].file, "BIL2009.RX3");
  EXPECT_EQ(KVORFILE(144)->indexes[0].file, "BIL2009.EX1");
  EXPECT_EQ(KVORFILE(141)->dbf, "ALGO.ALG");
  // Only the index of 142 follows AZB; its table name is fixed.
  EXPECT_EQ(KVORFILE(142)->dbf, "ALG.WZO");
  EXPECT_EQ(KVORFILE(142)->indexes[0].file, "ALGO.NTX");
}

TEST(DefinitionRows, TheRevenueBooksConditionFollowsMemchngbk) {
  registerDataRoutines();
  const std::string without = R"(left(FIELD->KONTO,2) $ "00;07;08;10;11;12;13;15")";
  const std::string withEmpty = R"(left(FIELD->KONTO,2) $ "00;07;08;10;11;12;13;14;16")";
  EXPECT_EQ(KVORFILE(115)->indexes[3].forText, without);
  rt::Scope scope;
  // Only a declared, empty text puts 14 and 16 in place of 15. An undeclared variable, a filled
  // text and the number 0 all give the other list.
  scope.declare("MEMCHNGBK", rt::Value(""));
  EXPECT_EQ(KVORFILE(115)->indexes[3].forText, withEmpty);
  scope.declare("MEMCHNGBK", rt::Value("T"));
  EXPECT_EQ(KVORFILE(115)->indexes[3].forText, without);
  scope.declare("MEMCHNGBK", rt::Value(0));
  EXPECT_EQ(KVORFILE(115)->indexes[3].forText, without);
}

// The settlement documents' lists of user-defined kinds join the fixed ones once they are read.
TEST(DefinitionRows, DocumentKindsJoinTheSettlementConditions) {
  registerDataRoutines();
  // The definition is taken again at each call, so routines registered between two calls show in
  // the second. Indexes 10 and 11 share one list of kinds, 12 and 13 the other; the second of each
  // pair adds the same !EQ clause.
  auto conditions = [] {
    TableDefinition d = *KVORFILE(65);
    return std::vector<std::string>{d.indexes[10].forText, d.indexes[11].forText, d.indexes[12].forText,
                                    d.indexes[13].forText};
  };
  std::vector<std::string> unread = conditions();
  EXPECT_EQ(unread[0], R"(FIELD->RODZAJ$"FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PM")");
  EXPECT_EQ(
      unread[1],
      R"(FIELD->RODZAJ$"FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PM".and.!EQ(FIELD->WARTOSC,FIELD->ROZLICZONE))");
  EXPECT_EQ(unread[2], R"(FIELD->RODZAJ$"FU.FO.DO.KD.KP.IP.PO.NO.AM.BM.FP.RF.PD.PW")");
  EXPECT_EQ(
      unread[3],
      R"(FIELD->RODZAJ$"FU.FO.DO.KD.KP.IP.PO.NO.AM.BM.FP.RF.PD.PW".and.!EQ(FIELD->WARTOSC,FIELD->ROZLICZONE))");
  // The returned list is joined to the fixed one with nothing between them, so "PM" and "XW."
  // become "PMXW.".
  rt::defineRoutine("GETDRDMALIST", [](rt::Args&) { return rt::Value("XW."); });
  rt::defineRoutine("GETDRDWNLIST", [](rt::Args&) { return rt::Value("XA.XB."); });
  std::vector<std::string> read = conditions();
  rt::removeRoutine("GETDRDMALIST");
  rt::removeRoutine("GETDRDWNLIST");
  EXPECT_EQ(read[0], R"(FIELD->RODZAJ$"FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PMXW.")");
  EXPECT_EQ(
      read[3],
      R"(FIELD->RODZAJ$"FU.FO.DO.KD.KP.IP.PO.NO.AM.BM.FP.RF.PD.PWXA.XB.".and.!EQ(FIELD->WARTOSC,FIELD->ROZLICZONE))");
}

}  // namespace
}  // namespace kvor
