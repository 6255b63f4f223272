/*
 * Checks the conversion of dates to and from text, the reading of their parts, the clock functions
 * and their registration as routines. Text becomes a date through the current format, with the
 * epoch setting choosing the century of a short year, and comes back with two or four year digits
 * according to the century switch. Blank or impossible text gives the empty date and not an error;
 * a wrong argument type does raise one. The settings and the time source are shared, so the
 * fixture resets them around each test.
 */
#include "rt/dates.h"

#include <gtest/gtest.h>

#include "rt/clock_source.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/routines.h"
#include "rt/sets.h"

using namespace rt::cp852_literals;

namespace rt {
namespace {

// Builds the expected dates from the same day numbering the functions use, which keeps the tables
// readable.
Date ymd(int y, int m, int d) { return Date{dayNumber(y, m, d)}; }

class DatesTest : public ::testing::Test {
 protected:
  void SetUp() override { resetSettings(); }
  void TearDown() override {
    resetSettings();
    // An empty source takes the fake clock away, so later tests do not run on a fixed time.
    setTimeSource({});
  }
};

// With the epoch at 1930, short years cover 1930 to 2029: 29 becomes 2029 and 30 becomes 1930. A
// one-digit year counts as short too, while four digits bypass the window.
TEST_F(DatesTest, TwoDigitYearsFallInTheHundredYearsFromEpoch) {
  struct Case {
    const char* name;
    const char* text;
    Date expected;
  } cases[] = {
      {"last year of the window", "29.12.31", ymd(2029, 12, 31)},
      {"first year of the window", "30.01.01", ymd(1930, 1, 1)},
      {"before the turn of the century", "99.12.31", ymd(1999, 12, 31)},
      {"leap day of 2000", "00.02.29", ymd(2000, 2, 29)},
      {"single digits", "5.1.2", ymd(2005, 1, 2)},
      {"four digits taken as they are", "1929.12.31", ymd(1929, 12, 31)},
      {"blanks around the parts", " 24. 1. 5 ", ymd(2024, 1, 5)},
  };
  for (const auto& c : cases) EXPECT_EQ(CTOD(c.text), c.expected) << c.name;

  // Moving the epoch to 1950 shifts the window to 1950 to 2049, so 49 and 50 now fall on either
  // side of the break.
  sets().epoch = 1950;
  EXPECT_EQ(CTOD("49.06.15"), ymd(2049, 6, 15)) << "epoch moved";
  EXPECT_EQ(CTOD("50.06.15"), ymd(1950, 6, 15)) << "epoch moved";
}

// Besides days that do not exist, such as 29 February 2023, this covers a missing or extra part, a
// three-digit month, a five-digit year and stray characters.
TEST_F(DatesTest, InvalidOrBlankTextGivesTheEmptyDate) {
  const char* texts[] = {"",         "  .  .  ",  "    .  .  ",    "24.13.01", "23.02.29",    "24.04.31",
                         "24.00.10", "24.01.00",  "ab.01.01",      "24.01",    "24.01.01.01", "24.011.01",
                         "24.01.5x", "12345.1.1", "24ą01.01"_cp852};
  for (const char* t : texts) EXPECT_TRUE(CTOD(t).empty()) << '"' << t << '"';
}

// The empty date keeps the width of a filled one, so its blank year grows from two to four places
// with the switch. Reading does not depend on the switch: both year forms are accepted while it is
// on.
TEST_F(DatesTest, CenturySwitchesTheShownYear) {
  Date d = ymd(2029, 12, 31);
  EXPECT_EQ(DTOC(d), "29.12.31");
  EXPECT_EQ(DTOC(Date{}), "  .  .  ");
  setCentury(true);
  EXPECT_EQ(DTOC(d), "2029.12.31");
  EXPECT_EQ(DTOC(ymd(1929, 12, 31)), "1929.12.31");
  EXPECT_EQ(DTOC(ymd(33, 3, 3)), "0033.03.03");
  EXPECT_EQ(DTOC(Date{}), "    .  .  ");
  EXPECT_EQ(CTOD("2029.12.31"), d);
  EXPECT_EQ(CTOD("29.12.31"), d) << "two-digit years still follow the epoch";
  setCentury(false);
  EXPECT_EQ(DTOC(ymd(1929, 12, 31)), "29.12.31");
  // Two digits lose the century: 1929 is shown as 29 and read back as 2029.
  EXPECT_EQ(CTOD(DTOC(ymd(1929, 12, 31))), ymd(2029, 12, 31)) << "outside the window";
}

TEST_F(DatesTest, TextFormsRoundTripOverTheWholeWindow) {
  // Two-digit years can be read back only inside the window, so this loop stays between its first
  // and last day. The step of 37 days keeps the run short while landing on varying days and
  // months.
  for (int32_t day = dayNumber(1930, 1, 1); day <= dayNumber(2029, 12, 31); day += 37) {
    Date d{day};
    EXPECT_EQ(CTOD(DTOC(d)), d) << DTOC(d);
    EXPECT_EQ(STOD(DTOS(d)), d) << DTOS(d);
  }
  // With four digits shown the window no longer limits the round trip, so the range widens to
  // years 1 through 9999.
  setCentury(true);
  for (int32_t day = dayNumber(1, 1, 1); day <= dayNumber(9999, 12, 31); day += 997) {
    Date d{day};
    EXPECT_EQ(CTOD(DTOC(d)), d) << DTOC(d);
    EXPECT_EQ(STOD(DTOS(d)), d) << DTOS(d);
  }
}

// The key form is always eight characters, blanks for the empty date, whatever the century switch
// says. Its reader wants exactly eight digits forming a real date, so "2024-3-9" fails despite its
// length, and so does year 0.
TEST_F(DatesTest, KeyFormAndItsReader) {
  EXPECT_EQ(DTOS(ymd(2024, 3, 9)), "20240309");
  EXPECT_EQ(DTOS(ymd(999, 1, 1)), "09990101");
  EXPECT_EQ(DTOS(Date{}), "        ");
  EXPECT_EQ(STOD("20240309"), ymd(2024, 3, 9));
  const char* bad[] = {"",         "        ", "2024039",  "202403091", "20241301",
                       "20230229", "2024-3-9", " 2024039", "00000101"};
  for (const char* t : bad) EXPECT_TRUE(STOD(t).empty()) << '"' << t << '"';
}

// The last argument of formatDate sets the year's width: "dd/mm/yy" with true leaves four blanks
// for the year. In parseDate the last argument is the epoch, which turns 07 into 2007. Parts are
// not swapped to make a date fit, so month 13 is refused.
TEST_F(DatesTest, OtherFormatsUseTheirPartOrderAndSeparators) {
  Date d = ymd(2007, 8, 9);
  EXPECT_EQ(formatDate(d, "dd/mm/yyyy", true), "09/08/2007");
  EXPECT_EQ(formatDate(d, "mm-dd-yy", false), "08-09-07");
  EXPECT_EQ(formatDate(Date{}, "dd/mm/yy", true), "  /  /    ");
  EXPECT_EQ(parseDate("09/08/2007", "dd/mm/yyyy", 1930), d);
  EXPECT_EQ(parseDate("08-09-07", "mm-dd-yy", 1930), d);
  EXPECT_TRUE(parseDate("13-09-07", "mm-dd-yy", 1930).empty());
  EXPECT_TRUE(parseDate("08-09-07", "mm-dd", 1930).empty()) << "format without a year";
}

// Days of the week run from 1 for Sunday to 7 for Saturday, which leaves 0 free for the empty
// date.
TEST_F(DatesTest, PartsAndDayOfWeek) {
  struct Case {
    const char* name;
    Date date;
    int dow;
  } cases[] = {
      {"Thursday 1970-01-01", ymd(1970, 1, 1), 5}, {"Saturday 2000-01-01", ymd(2000, 1, 1), 7},
      {"Sunday 2024-03-03", ymd(2024, 3, 3), 1},   {"Monday 2024-03-04", ymd(2024, 3, 4), 2},
      {"Friday 1930-01-03", ymd(1930, 1, 3), 6},   {"empty", Date{}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DOW(c.date), c.dow) << c.name;
  Date d = ymd(2031, 11, 28);
  EXPECT_EQ(YEAR(d), 2031);
  EXPECT_EQ(MONTH(d), 11);
  EXPECT_EQ(DAY(d), 28);
  EXPECT_EQ(YEAR(Date{}) + MONTH(Date{}) + DAY(Date{}), 0);
}

TEST_F(DatesTest, ClockFunctionsReadTheTimeSource) {
  setTimeSource([] { return LocalDateTime{ymd(2024, 2, 29), 13 * 3600 + 5 * 60 + 7.456}; });
  EXPECT_EQ(DATE(), ymd(2024, 2, 29));
  EXPECT_EQ(TIME(), "13:05:07");
  // The source gives 46800 + 300 + 7.456 = 47107.456 seconds; the expected .45 shows the value is
  // cut to hundredths, as rounding would give .46.
  EXPECT_DOUBLE_EQ(SECONDS(), 47107.45);
  Value s = callRoutine("SECONDS");
  EXPECT_EQ(s.decimals(), 2);
  EXPECT_EQ(callRoutine("TIME").text(), "13:05:07");
  setTimeSource([] { return LocalDateTime{ymd(2024, 1, 1), 0.004}; });
  EXPECT_EQ(TIME(), "00:00:00");
  EXPECT_DOUBLE_EQ(SECONDS(), 0);
}

// The three clock functions must not carry the pure flag, because their result changes between
// calls with the same arguments.
TEST_F(DatesTest, RegisteredForExpressions) {
  struct Case {
    const char* name;
    bool pure;
  } cases[] = {{"DATE", false}, {"TIME", false}, {"SECONDS", false}, {"DTOS", true},
               {"STOD", true},  {"DTOC", true},  {"CTOD", true},     {"YEAR", true},
               {"MONTH", true}, {"DAY", true},   {"DOW", true}};
  for (const auto& c : cases) {
    const Routine* r = findRoutine(c.name);
    ASSERT_NE(r, nullptr) << c.name;
    EXPECT_TRUE(r->flags & kRoutineStandard) << c.name;
    EXPECT_EQ((r->flags & kRoutinePure) != 0, c.pure) << c.name;
  }
  Args a{Value(ymd(2024, 3, 9))};
  EXPECT_EQ(callRoutine("dtos", a).text(), "20240309");
  EXPECT_EQ(callRoutine("DTOC", a).text(), "24.03.09");
  EXPECT_EQ(callRoutine("DOW", a).num(), 7);
  Args t{Value("24.03.09")};
  EXPECT_EQ(callRoutine("CTOD", t).date(), ymd(2024, 3, 9));
  Args k{Value("20240309")};
  EXPECT_EQ(callRoutine("STOD", k).date(), ymd(2024, 3, 9));
  // A missing argument gives the empty date, unlike an argument of the wrong type, which raises an
  // error.
  EXPECT_TRUE(callRoutine("STOD").date().empty());
}

// The handler's value becomes the call's result even where a number is normal, as with YEAR. The
// operation is checked after each call because the next error overwrites it.
TEST_F(DatesTest, WrongArgumentTypeRaisesArgumentError) {
  int code = 0;
  std::string operation;
  ErrorBlockGuard guard(Value(makeBlock([&](Args& args) {
    auto e = std::dynamic_pointer_cast<ErrorObject>(args[0].object());
    code = e->genCode;
    operation = e->operation;
    return Value("substituted");
  })));
  Args a{Value(5)};
  EXPECT_EQ(callRoutine("DTOC", a).text(), "substituted");
  EXPECT_EQ(code, static_cast<int>(ErrorCode::Arg));
  EXPECT_EQ(operation, "DTOC");
  Args b{Value(ymd(2024, 1, 1))};
  EXPECT_EQ(callRoutine("CTOD", b).text(), "substituted");
  EXPECT_EQ(operation, "CTOD");
  EXPECT_EQ(callRoutine("YEAR", a).text(), "substituted");
  EXPECT_EQ(operation, "YEAR");
}

}  // namespace
}  // namespace rt
