/*
 * Checks the small helper functions on their own: decimal rounding and comparison, calendar
 * periods, bit flags, empty values, file names and checks, and texts used in keys. Many of the
 * tests run a local table of cases and pass the case name to the failure message, so a new rule
 * usually needs just one more row. Tests that work on real files use a fixture with a temporary
 * root, and those that depend on shared settings or the clock set them first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kvor/base/bits.h"
#include "kvor/base/money.h"
#include "kvor/base/periods.h"
#include "kvor/base/value_tests.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/file_checks.h"
#include "kvor/data/output_file_names.h"
#include "os/files.h"
#include "os/temp_root.h"
#include "rt/clock_source.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/sets.h"
#include "rt/strings.h"

namespace kvor {
namespace {

// Lets the cases state calendar dates; the comparisons then use the day number inside the result.
rt::Date ymd(int y, int m, int d) { return rt::Date{rt::dayNumber(y, m, d)}; }

// 2.675 and 1.005 have no exact binary form and are stored slightly too low, so rounding the
// binary value would give 2.67 and 1.00. The expected 2.68 and 1.01 come out only if the decimal
// digits decide.
TEST(Money, XroundRoundsHalfAwayFromZeroOnTheDecimalText) {
  struct Case {
    const char* name;
    double x;
    int n;
    std::string text;  // STR of the result with its own decimals
  } cases[] = {
      {"binary 2.675 still rounds up", 2.675, 2, "2.68"},
      {"negative rounds away from zero", -2.675, 2, "-2.68"},
      {"1.005 rounds up", 1.005, 2, "1.01"},
      {"half to whole", 2.5, 0, "3"},
      {"negative half to whole", -2.5, 0, "-3"},
      {"below half", 1.2349, 3, "1.235"},
      {"negative count goes to plain rounding", 1250, -2, "1300"},
  };
  for (const Case& c : cases) {
    // Four decimals are enough for the longest input, 1.2349. The result is printed with the
    // decimals it carries itself, so a wrong count fails as well as a wrong value: 1250 with count
    // -2 must read "1300", with no decimal point.
    rt::Value r = XROUND(rt::Value(c.x, 4), rt::Value(c.n));
    EXPECT_EQ(rt::ALLTRIM(rt::STR(r.num(), 30, r.decimals())), c.text) << c.name;
  }
}

TEST(Money, XroundLimitsTheCountTo16Decimals) {
  rt::Value r = XROUND(rt::Value(0.5, 1), rt::Value(20));
  EXPECT_EQ(r.decimals(), 16);
  EXPECT_DOUBLE_EQ(r.num(), 0.5);
}

// Counts from stored texts can be anything: they are limited before they are computed with, so
// nothing overflows (UBSan) and no picture of three billion nines is built.
TEST(Money, CountsFarOutOfRangeAreLimitedFirst) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double n;
    double value;
    int decimals;
  } cases[] = {
      {"three billion decimals round to 16", 3e9, 1.25, 16},
      {"infinite decimals round to 16", inf, 1.25, 16},
      {"minus three billion rounds to nothing", -3e9, 0, 0},
      {"not a number counts as 0", std::nan(""), 1, 0},
  };
  for (const Case& c : cases) {
    // The value is the same in all cases and only the count changes. Not a number acts as 0, so
    // 1.25 becomes 1, while a huge negative count leaves 0 with no decimals.
    rt::Value r = XROUND(rt::Value(1.25, 2), rt::Value(c.n, 0));
    EXPECT_DOUBLE_EQ(r.num(), c.value) << c.name;
    EXPECT_EQ(r.decimals(), c.decimals) << c.name;
  }
  EXPECT_TRUE(EQ(rt::Value(1.25, 2), rt::Value(1.25, 2), rt::Value(3e9, 0)));
  // Equal values must not become greater than each other through an infinite count.
  EXPECT_FALSE(GT(rt::Value(1.25, 2), rt::Value(1.25, 2), rt::Value(inf, 0)));
  EXPECT_TRUE(EQ(rt::Value(1.4, 2), rt::Value(1.0, 2), rt::Value(-3e9, 0)));
}

// Both sides are rounded before they are compared. At two decimals 0.005 becomes 0.01 and equals
// 0.01, and 0.995 becomes 1.00 and so reaches 1, while 0.994 becomes 0.99 and does not.
TEST(Money, ComparisonsNormaliseBothSides) {
  struct Case {
    const char* name;
    bool (*fn)(const rt::Value&, const rt::Value&, const rt::Value&);
    double a, b;
    // Left empty, this means two decimals, the same as a count that is not a number.
    rt::Value n;
    bool expected;
  } cases[] = {
      {"0.005 and 0.01 meet at two decimals", EQ, 0.005, 0.01, {}, true},
      {"whole numbers for n 0", EQ, 1.4, 1.0, rt::Value(0), true},
      {"negative n is whole numbers too", EQ, 1.4, 1.0, rt::Value(-3), true},
      {"n not a number means 2", EQ, 1.004, 1.0, rt::Value("x"), true},
      {"three decimals tell them apart", EQ, 1.004, 1.0, rt::Value(3), false},
      {"1.006 is above 1", GT, 1.006, 1.0, {}, true},
      {"1.004 is not above 1", GT, 1.004, 1.0, {}, false},
      {"0.995 reaches 1", GE, 0.995, 1.0, {}, true},
      {"0.994 does not", GE, 0.994, 1.0, {}, false},
  };
  // The operands carry three decimals so that 1.004 and 1.006 still differ from 1 when they reach
  // the comparison.
  for (const Case& c : cases)
    EXPECT_EQ(c.fn(rt::Value(c.a, 3), rt::Value(c.b, 3), c.n), c.expected) << c.name;
}

// The ten-day periods begin on the 1st and the 11th, and the last one runs to the end of the month
// whatever its length, so 25 February 2023 gives the 28th.
TEST(Periods, BoundsOfMonthWeekQuarterAndTenDays) {
  struct Case {
    const char* name;
    rt::Date (*fn)(rt::Date);
    rt::Date in, out;
  } cases[] = {
      {"begin of month", BEGINMONTH, ymd(2023, 2, 10), ymd(2023, 2, 1)},
      {"end of February", ENDMONTH, ymd(2023, 2, 10), ymd(2023, 2, 28)},
      {"end of leap February", ENDMONTH, ymd(2024, 2, 3), ymd(2024, 2, 29)},
      {"week begins on Sunday", BEGINWEEK, ymd(2024, 3, 13), ymd(2024, 3, 10)},
      {"Sunday begins itself", BEGINWEEK, ymd(2024, 3, 10), ymd(2024, 3, 10)},
      {"Saturday ends itself", ENDWEEK, ymd(2024, 3, 9), ymd(2024, 3, 9)},
      {"Sunday ends on Friday", ENDWEEK, ymd(2024, 3, 10), ymd(2024, 3, 15)},
      {"quarter begins", BEGINKWART, ymd(2024, 8, 15), ymd(2024, 7, 1)},
      {"quarter ends", ENDKWART, ymd(2024, 8, 15), ymd(2024, 9, 30)},
      {"first quarter ends in March", ENDKWART, ymd(2024, 1, 1), ymd(2024, 3, 31)},
      {"eleventh begins its period", BOD, ymd(2024, 5, 11), ymd(2024, 5, 11)},
      {"tenth is in the first period", BOD, ymd(2024, 5, 10), ymd(2024, 5, 1)},
      {"middle period ends on the 20th", EOD, ymd(2024, 5, 15), ymd(2024, 5, 20)},
      {"last period ends with February", EOD, ymd(2023, 2, 25), ymd(2023, 2, 28)},
      {"empty stays empty", ENDKWART, rt::Date{}, rt::Date{}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fn(c.in).day, c.out.day) << c.name;
}

TEST(Periods, DatallFormatsDatesAndLeavesTheDateFormatAlone) {
  // Starts from the default settings, so that the check of the date format at the end does not
  // depend on tests run before.
  rt::resetSettings();
  EXPECT_EQ(DATALL(rt::Value(ymd(2009, 2, 15))).text(), "2009.02.15");
  EXPECT_EQ(DATALL(rt::Value(ymd(2009, 2, 15)), rt::Value("dd/mm/yy")).text(), "15/02/09");
  EXPECT_EQ(DATALL(rt::Value("as is")).text(), "as is");
  // A value that is neither a date nor a text gives an empty text.
  EXPECT_EQ(DATALL(rt::Value(5)).text(), "");
  // The picture passed to one call must not stay behind in the shared setting.
  EXPECT_EQ(rt::sets().dateFormat, "yy.mm.dd");
}

TEST(Bits, FlagsAndTheirFourByteForm) {
  // 0x5 sets bits 0 and 2, and 0x4 then tests and clears bit 2 alone.
  uint32_t f = BON(BNEW(), 0x5);
  EXPECT_TRUE(BISON(f, 0x4));
  EXPECT_FALSE(BISON(BOFF(f, 0x4), 0x4));
  // The lowest byte comes first, so 0x01020304 is stored as 04 03 02 01.
  EXPECT_EQ(BB2S(0x01020304), std::string("\x04\x03\x02\x01", 4));
  // The way there and back must also keep values with the top bit set.
  EXPECT_EQ(BS2B(BB2S(0xFFFFFFFE)), 0xFFFFFFFEu);
}

TEST(ValueTests, EmptyValuesOfEachType) {
  // The empty text keeps the width of the original: three characters give three blanks.
  EXPECT_EQ(PUSTE(rt::Value("abc")).text(), "   ");
  EXPECT_EQ(PUSTE(rt::Value(7.5, 1)).num(), 0);
  EXPECT_TRUE(PUSTE(rt::Value(ymd(2020, 1, 1))).date().empty());
  EXPECT_FALSE(PUSTE(rt::Value(true)).logical());
  EXPECT_TRUE(PUSTE(rt::arrayOf({1})).isNil());
  EXPECT_FALSE(ISGET(rt::Value("GET")));
}

// A dot counts only near the end and only in the last part of the path. "AB.C\X" has its dot among
// the last four characters, but a backslash follows it, so the extension is still added. Trailing
// blanks stay behind the new extension, which makes the text four characters longer.
TEST(Files, ExtensionLooksAtTheLastFourCharactersOnly) {
  struct Case {
    const char* name;
    std::string in;
    rt::Value ext;
    std::string out;
  } cases[] = {
      {"default DBF", "REPORT", {}, "REPORT.DBF"},
      {"given extension", "REPORT", rt::Value("TXT"), "REPORT.TXT"},
      {"has one", "A.TXT", {}, "A.TXT"},
      {"dot in a folder name", "C:\\DIR.X\\NAME", {}, "C:\\DIR.X\\NAME.DBF"},
      {"dot before a short last name", "AB.C\\X", {}, "AB.C\\X.DBF"},
      {"trailing blanks move behind", "REPORT  ", {}, "REPORT.DBF  "},
      {"empty stays empty", "", {}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EXTENSION(c.in, c.ext), c.out) << c.name;
}

TEST(Files, SafeFileNamesFromDeviceNames) {
  EXPECT_EQ(CHKGENFNAME(rt::Value("LPT1:")), "LPT1_");
  EXPECT_EQ(CHKGENFNAME(rt::Value("")), "");
  EXPECT_EQ(CHKGENFNAME(rt::Value(5)), "");
  // The second argument replaces the default underscore; of "-x" only the first character is used.
  EXPECT_EQ(CHKGENFNAME(rt::Value("a*b?c|d"), rt::Value("-x")), "a-b-c-d");
}

TEST(Files, CanOpenZeroIsAlwaysTrue) {
  EXPECT_TRUE(CAN_OPEN(rt::Value(0)));
  EXPECT_TRUE(CAN_OPEN(rt::Value("x")));
  EXPECT_TRUE(CAN_OPEN(rt::Value(3)));
  EXPECT_GT(FILES(), 3);
}

// Tests here name files as the program does, while dir_ is the real directory behind them.
class FileChecks : public os::testing::TempRoot {};

// The answer for a new name must leave no file behind, and for an existing one the contents must
// survive. Blank names, wildcards and unreachable directories are refused.
TEST_F(FileChecks, CanCreateNeverTouchesAnExistingFile) {
  put("KEEP.TXT", "precious");
  EXPECT_TRUE(CAN_CREATE("KEEP.TXT"));
  EXPECT_EQ(slurp("KEEP.TXT"), "precious");
  EXPECT_TRUE(CAN_CREATE("NEW.TXT"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/NEW.TXT"));
  EXPECT_FALSE(CAN_CREATE("  "));
  EXPECT_FALSE(CAN_CREATE("A*.TXT"));
  EXPECT_FALSE(CAN_CREATE("\\NO\\SUCH\\DIR\\X.TXT"));
}

// The name is changed in place even when the answer is false, so the caller must pass a variable
// and goes on with the completed name.
TEST_F(FileChecks, IsFileAddsTheExtensionToTheCallersName) {
  put("DATA.DBF");
  std::string name = "DATA";
  EXPECT_TRUE(IS_FILE(name));
  EXPECT_EQ(name, "DATA.DBF");
  std::string other = "OTHER";
  EXPECT_FALSE(IS_FILE(other, rt::Value("TXT")));
  EXPECT_EQ(other, "OTHER.TXT");
}

TEST(KeyText, SssRightAlignsInSixCharacters) {
  EXPECT_EQ(SSS(rt::Value(0)), "     0");
  EXPECT_EQ(SSS(rt::Value(12)), "    12");
  EXPECT_EQ(SSS(rt::Value(123456)), "123456");
  // Only the last six digits are kept, so 1234567 and 234567 give the same key.
  EXPECT_EQ(SSS(rt::Value(1234567)), "234567");
}

TEST(KeyText, DatespFindsAPlausibleDateInAText) {
  rt::resetSettings();
  // Today is fixed at 1 March 2009, which makes 15 February 2009 acceptable and 20 March 2009 too
  // late. The time source outlives the test, so the previous one is put back at the end.
  auto previous = rt::setTimeSource([] { return rt::LocalDateTime{ymd(2009, 3, 1), 0}; });
  rt::Value fallback(ymd(2000, 1, 1));
  EXPECT_EQ(DATASP(rt::Value("ARCH09.02.15.ZIP"), fallback).date().day, ymd(2009, 2, 15).day);
  EXPECT_EQ(DATASP(rt::Value("no date here"), fallback).date().day, fallback.date().day);
  EXPECT_EQ(DATASP(rt::Value("X84.12.31.ZIP"), fallback).date().day, fallback.date().day);  // too early
  EXPECT_EQ(DATASP(rt::Value("X09.03.20.ZIP"), fallback).date().day, fallback.date().day);  // too late
  rt::setTimeSource(previous);
}

}  // namespace
}  // namespace kvor

namespace kvor {
namespace {

// The field has a fixed width and the completed name is cut to it. "THERE" in eight characters
// becomes "THERE.TX", which does not exist, while in ten characters the whole "THERE.TXT" fits and
// is found.
TEST_F(FileChecks, OutputFileNameChecks) {
  put("THERE.TXT", "x");
  struct Case {
    const char* name;
    std::string field;
    rt::Value required;
    rt::Value mode;
    int code;
    std::string after;
    bool leftBehind;  // the named file exists afterwards
  } cases[] = {
      {"empty and not required", "        ", rt::Value(false), rt::Value(2), kNameValid, "        ", false},
      {"empty but required", "        ", rt::Value(true), rt::Value(0), kNameEmpty, "        ", false},
      {"wildcard", "A*      ", {}, rt::Value(0), kNameWildcard, "A*      ", false},
      {"mode 0 takes any name", "NEW     ", {}, rt::Value(0), kNameValid, "NEW.TXT ", false},
      {"existing file", "THERE     ", {}, rt::Value(2), kNameValid, "THERE.TXT ", true},
      {"extension cut to the width", "THERE   ", {}, rt::Value(2), kNameMissing, "THERE.TX", false},
      {"missing in mode 2", "NEW     ", {}, rt::Value(2), kNameMissing, "NEW.TXT ", false},
      {"mode 1 creates and erases", "NEW     ", {}, rt::Value(1), kNameValid, "NEW.TXT ", false},
      {"mode 3 leaves the file", "KEPT    ", {}, rt::Value(3), kNameValid, "KEPT.TXT", true},
      {"cannot be created", "\\NO\\X   ", {}, rt::Value(1), kNameCannotCreate, "\\NO\\X.TX", false},
  };
  // The cases share one directory and run in order, so a file left by one would be seen by the
  // next.
  for (Case& c : cases) {
    // The call rewrites its argument; the untouched original still gives the width for the next
    // check.
    std::string field = c.field;
    EXPECT_EQ(NEWVALIDFILE(field, rt::Value("TXT"), c.required, c.mode), c.code) << c.name;
    EXPECT_EQ(field, c.after.substr(0, c.field.size())) << c.name;
    std::string file = rt::ALLTRIM(field);
    // A blank field or a wildcard names no single file to look for.
    if (!file.empty() && file.find('*') == std::string::npos) {
      EXPECT_EQ(os::exists(file), c.leftBehind) << c.name;
    }
  }
  // The mode 1 case erased NEW.TXT again, so mode 2 must refuse it here.
  std::string field = "NEW     ";
  EXPECT_FALSE(VALIDFILE(field, rt::Value("TXT"), {}, rt::Value(2)));
  EXPECT_TRUE(VALIDFILE(field, rt::Value("TXT"), {}, rt::Value(3)));  // a mode of its own here: passes
}

}  // namespace
}  // namespace kvor
