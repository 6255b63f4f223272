// The routines the dictionary's initial values call, and initial values of the families' tables
// filling the fields the opener adds to a table that lacks them.
#include "kvor/data/dictionary_routines.h"

#include <gtest/gtest.h>

#include "data_fixture.h"
#include "kvor/data/catalogue.h"
#include "rt/dates.h"
#include "rt/strings.h"

namespace kvor {
namespace {

using testing::DataTest;

rt::Date day(int y, int m, int d) { return rt::Date{rt::dayNumber(y, m, d)}; }

TEST(DictionaryRoutines, LastDayOfTheMonth) {
  struct Case {
    const char* year;
    const char* month;
    const char* last;
  } cases[] = {{"1900", "02", "29"},  // only divisibility by 4 counts
               {"2009", "02", "28"}, {"08", "02", "29"},   {"2009", "04", "30"},
               {"2009", "11", "30"}, {"2009", "01", "31"}, {"2009", "12", "31"}};
  for (const Case& c : cases) EXPECT_EQ(LAST_DAY(c.year, c.month), c.last) << c.year << "-" << c.month;
}

TEST(DictionaryRoutines, DatesOfBookkeepingTexts) {
  rt::resetSettings();
  EXPECT_EQ(WEZ_DATA("200913"), day(2009, 12, 31));  // a month above "12" is December
  EXPECT_EQ(WEZ_DATA("200902"), day(2009, 2, 28));
  EXPECT_EQ(WEZ_DATA("200802"), day(2008, 2, 29));
  EXPECT_EQ(WEZ_DATA("199906"), day(1999, 6, 30));
  EXPECT_EQ(WST_DATA("090215 przelew"), day(2009, 2, 15));
  EXPECT_EQ(WST_DATA("991231"), day(1999, 12, 31));
  EXPECT_TRUE(WST_DATA("850215").empty());  // a year beginning with 8
  EXPECT_TRUE(WST_DATA("090230").empty());  // no such day
  EXPECT_TRUE(WST_DATA("").empty());
}

class DictionaryValues : public DataTest {
 protected:
  static bool open(int number) { return KVOROPEN(number, {}, "AEP", nullptr, std::string("\\DATA\\")); }
  static rt::Value field(const char* name) {
    db::Table& t = workAreas().current();
    return t.get(t.fieldIndex(name));
  }
  static void record(uint32_t n) { workAreas().current().goTo(n); }
};

// A negative rate of a payment type moves into STAWKAPROC, which is added to an older table.
TEST_F(DictionaryValues, PaymentTypesSplitANegativeRate) {
  makeTable("TYPY.DBF",
            {{"WSK", 'C', 1, 0},
             {"RODZAJ", 'C', 1, 0},
             {"TYP", 'C', 2, 0},
             {"P_I", 'C', 1, 0},
             {"STAWKA", 'N', 7, 2}},
            {{rt::Value("+"), rt::Value("N"), rt::Value("01"), rt::Value("N"), rt::Value(-12.5, 2)},
             {rt::Value("+"), rt::Value("A"), rt::Value("02"), rt::Value("T"), rt::Value(7.0, 2)}});
  ASSERT_TRUE(open(160));
  record(1);
  EXPECT_EQ(field("STAWKAPROC").num(), 12.5);
  EXPECT_EQ(field("STAWKA").num(), 0);
  EXPECT_EQ(field("P_URL").text(), "T");
  EXPECT_EQ(field("P_ST").text(), "T");
  record(2);
  EXPECT_EQ(field("STAWKAPROC").num(), 0);
  EXPECT_EQ(field("STAWKA").num(), 7);
  EXPECT_EQ(field("P_URL").text(), "N");
  EXPECT_EQ(field("P_ST").text(), "T");  // through P_I
}

// DATAFIS of a correcting invoice is its sale date when it went through the fiscal printer, and
// stays empty otherwise (the initial value gives nothing).
TEST_F(DictionaryValues, AnInitialValueOfNothingLeavesTheFieldEmpty) {
  makeTable("FAKOR.DBF", {{"FISKUS", 'L', 1, 0}, {"DATASP", 'D', 8, 0}},
            {{rt::Value(true), rt::Value(day(2009, 2, 15))}, {rt::Value(false), rt::Value(day(2009, 3, 1))}});
  ASSERT_TRUE(open(46));
  record(1);
  EXPECT_EQ(field("DATAFIS").date(), day(2009, 2, 15));
  EXPECT_EQ(field("DATAVAT").date(), day(2009, 2, 15));
  record(2);
  EXPECT_TRUE(field("DATAFIS").date().empty());
  EXPECT_EQ(field("DATAVAT").date(), day(2009, 3, 1));
}

// The account-structure mask of the revenue book is filled up to five "#" when it is widened.
TEST_F(DictionaryValues, TheStructureMaskIsFilledUpToFivePlaces) {
  makeTable("DEFPLK.DBF", {{"STRUKT", 'C', 10, 0}},
            {{rt::Value("AB#")}, {rt::Value(" #X# ")}, {rt::Value("")}});
  ASSERT_TRUE(open(168));
  EXPECT_EQ(workAreas().current().layout().fields()[0].len, 26);
  const char* expected[] = {"AB#####", "#X####", "#####"};
  for (uint32_t n = 1; n <= 3; ++n) {
    record(n);
    EXPECT_EQ(rt::TRIM(field("STRUKT").text()), expected[n - 1]) << n;
  }
}

// A contract position's group comes from its kind when the older table has one.
TEST_F(DictionaryValues, InitialValuesAskWhetherAFieldExists) {
  makeTable("UMOWYP.DBF", {{"INDEKS", 'C', 6, 0}, {"RODZAJ", 'C', 1, 0}, {"JEDN", 'C', 6, 0}},
            {{rt::Value("P1"), rt::Value("T"), rt::Value("szt")}});
  ASSERT_TRUE(open(39));
  record(1);
  EXPECT_EQ(field("GRUPA").text(), "T  ");
  EXPECT_EQ(field("CENA0").num(), 0);  // there is no CENAJ to take it from
  EXPECT_EQ(field("JEDNW").text(), "szt   ");
  EXPECT_EQ(field("WSK_REZ").text(), "N");
}

// The staff file's remaining leave needs the payroll module's routine: the field is added empty,
// while the program's own initial values are computed.
TEST_F(DictionaryValues, AnotherModulesInitialValueLeavesTheFieldEmpty) {
  makeTable("PERSONEL.DBF",
            {{"NREWID", 'C', 6, 0},
             {"IMIE", 'C', 15, 0},
             {"DZIAL", 'C', 6, 0},
             {"ZWOLN", 'C', 1, 0},
             {"AKTYWNY", 'C', 1, 0},
             {"URLOP", 'N', 3, 0},
             {"EMERYT", 'C', 1, 0},
             {"INWALIDA", 'N', 1, 0}},
            {{rt::Value("000001"), rt::Value("Jan"), rt::Value("D1"), rt::Value("N"), rt::Value("T"),
              rt::Value(26), rt::Value("T"), rt::Value(1)}});
  ASSERT_TRUE(open(150));
  record(1);
  EXPECT_EQ(field("POZOSTAJE").num(), 0);
  EXPECT_EQ(field("TYTUB").text(), "    13");
  EXPECT_EQ(field("PPE").text(), "N");
}

}  // namespace
}  // namespace kvor
