/*
 * Checks TRANSFORM, which lays a value out by a picture: functions after "@", then a template
 * after a blank, either of which can be missing. Cases are grouped by the type of the value,
 * because the same function letter can act differently: "@E" swaps point and comma in numbers but
 * reorders a date. Each group goes through expectAll, which compares whole texts, so blanks and
 * width count too. Dates also depend on settings kept outside the call, which that test resets
 * before and after itself.
 */
#include "rt/transform.h"

#include <gtest/gtest.h>

#include <string>

#include "polish_text.h"
#include "rt/error.h"
#include "rt/routines.h"
#include "rt/sets.h"

namespace rt {
namespace {

using testing::cp852;

// A day number: 2451545 is 2000.01.01, as a test below shows, and this is 8770 days later.
constexpr Date k2024Jan5{2460315};

struct Case {
  const char* name;
  Value value;
  std::string picture;
  std::string expected;
};

void expectAll(std::initializer_list<Case> cases) {
  for (const auto& c : cases) EXPECT_EQ(TRANSFORM(c.value, c.picture), c.expected) << c.name;
}

// The template fixes the width: shorter texts are padded with blanks and longer ones cut. A
// literal in it normally replaces the character at its place, so "12345" under "99-99" loses its
// 3. With "@R" it is inserted instead and "1234" becomes "12-34".
TEST(Transform, Texts) {
  expectAll({
      {"no picture", Value("ab c"), "", "ab c"},
      {"upper function", Value(cp852("łódź ab")), "@!", cp852("ŁÓDŹ AB")},
      {"file name field", Value("raport1 "), "@! NNNNNNNN", "RAPORT1 "},
      {"keyboard clear has no effect", Value("jan"), "@K@!", "JAN"},
      {"keyboard clear with template", Value("ab"), "@K@! XXXXXXXX", "AB      "},
      {"template pads to its width", Value("KARTA"), "XXXXXXXX", "KARTA   "},
      {"template cuts", Value("ABCDEFGHIJ"), "XXXXXXXX", "ABCDEFGH"},
      {"upper template", Value("ab"), "!!", "AB"},
      {"thirteen upper", Value(cp852("ąb")), std::string(13, '!'), cp852("ĄB") + std::string(11, ' ')},
      {"digits template keeps text", Value("05"), "99", "05"},
      {"unit of measure", Value("szt"), "XXX", "szt"},
      {"names", Value("Nazwa"), "@X", "Nazwa"},
      {"scroll width cuts", Value("abcdefghijklmnopqrst"), "@S13", "abcdefghijklm"},
      {"scroll with upper", Value(std::string(60, 'a')), "@!S48", std::string(48, 'A')},
      {"short text with scroll", Value("abc"), "@S13", "abc"},
      {"literal laid over", Value("12345"), "99-99", "12-45"},
      {"literal inserted", Value("1234"), "@R 99-99", "12-34"},
      {"lower case function letters", Value("ab"), "@s1", "a"},
  });
}

// The result is as wide as the template, and commas before the first digit turn into blanks. The
// sign uses up a free position: -99.95 fits "99999" as " -100", but -1234 fills all four digits of
// "9,999" and leaves no room, which gives stars. "@E" is written with the usual comma and point,
// and they change places only in the result.
TEST(Transform, NumbersWithTemplates) {
  // Twenty whole positions, the point and two decimals make 23 characters, so "2.68" is expected
  // after 19 blanks.
  std::string roundingPicture = std::string(20, '9') + ".99";
  expectAll({
      {"thousands", Value(1234567), "9,999,999,999", "    1,234,567"},
      {"zero keeps one digit", Value(0), "9,999,999,999", "            0"},
      {"rounds to template", Value(1234567.5, 1), "999,999,999", "  1,234,568"},
      {"european price", Value(1234.5, 2), "@E 9999,999.99", "   1.234,50"},
      {"european full width", Value(1234567.891, 3), "@E 9999,999.99", "1234.567,89"},
      {"european half up", Value(12.345, 3), "@E 999,999.99", "     12,35"},
      {"percent", Value(12.25, 2), "@E 999.9", " 12,3"},
      {"negative percent", Value(-5), "@E 999.9", " -5,0"},
      {"overflow keeps the point", Value(1000), "@E 999.9", "***,*"},
      {"rate", Value(3.8, 1), "@E 99999.9999", "    3,8000"},
      {"rounding levels", Value(0.5, 1), "@E 9999.99", "   0,50"},
      {"whole prices", Value(1999999.5, 1), "9999999", "2000000"},
      {"commission", Value(1234.56, 2), "99999", " 1235"},
      {"negative commission", Value(-99.95, 2), "99999", " -100"},
      {"overflow", Value(123456), "99999", "*****"},
      {"sign needs room", Value(-1234), "9,999", "*****"},
      {"sign before digits", Value(-5), "9,999", "   -5"},
      {"2.675 as written", Value(2.675, 3), roundingPicture, std::string(19, ' ') + "2.68"},
      {"1.005 as written", Value(1.005, 3), roundingPicture, std::string(19, ' ') + "1.01"},
      {"negative half", Value(-2.675, 3), roundingPicture, std::string(18, ' ') + "-2.68"},
      {"no whole positions", Value(0.5, 1), ".99", ".50"},
      {"asterisk fill", Value(12), "*****", "***12"},
  });
}

// "@Z" keeps the width and blanks only a zero. "@X" drops the minus of a negative number and adds
// " DB" behind the template's width, so "999.99" gives nine characters for -5 and six for 5.
// Without a template the width is that of STR: ten whole places, then the point and decimals.
TEST(Transform, NumberFunctions) {
  expectAll({
      {"zero blank", Value(0.0, 2), "@Z 999,999.99", "          "},
      {"zero blank keeps others", Value(5), "@Z 999,999.99", "      5.00"},
      {"zero blank without template", Value(0), "@Z", "          "},
      {"debit", Value(-5), "@X 999.99", "  5.00 DB"},
      {"debit not for positives", Value(5), "@X 999.99", "  5.00"},
      {"debit default width", Value(-15), "@X", "        15 DB"},
      {"left justify", Value(5), "@B 999.99", "5.00  "},
      {"european without template", Value(1234.5, 2), "@E", "      1234,50"},
      {"no picture", Value(3.5, 1), "", "         3.5"},
  });
}

TEST(Transform, DatesAndLogicals) {
  // The century setting outlives a test, so the two-digit years expected here need the defaults
  // whatever ran before.
  resetSettings();
  expectAll({
      {"date format", Value(k2024Jan5), "", "24.01.05"},
      {"date function", Value(k2024Jan5), "@D", "24.01.05"},
      {"british", Value(k2024Jan5), "@E", "05/01/24"},
      {"empty date", Value(Date{}), "@D", "  .  .  "},
      {"true", Value(true), "", "T"},
      {"false as L", Value(false), "L", "F"},
      {"yes", Value(true), "Y", "Y"},
      {"no", Value(false), "Y", "N"},
  });
  setCentury(true);
  EXPECT_EQ(TRANSFORM(Value(k2024Jan5), "@D"), "2024.01.05");
  EXPECT_EQ(TRANSFORM(Value(Date{2451545}), ""), "2000.01.01");
  // A failed EXPECT does not leave the test, so the settings are put back for later tests even
  // then.
  resetSettings();
}

TEST(Transform, RoutineAndWrongTypes) {
  Args args{Value(5), Value("@Z 99")};
  // "@Z" leaves the 5 alone, and the template "99" pads it to two places.
  EXPECT_EQ(callRoutine("TRANSFORM", args).text(), " 5");
  ErrorBlockGuard guard(Value(makeBlock([](Args& a) {
    auto e = std::dynamic_pointer_cast<ErrorObject>(a[0].object());
    EXPECT_EQ(e->code(), ErrorCode::Arg);
    return Value("?");
  })));
  // An array cannot be laid out at all, and below a number is refused as a picture; both calls end
  // with the "?" of the block.
  Args array{arrayOf({1}), Value("")};
  EXPECT_EQ(callRoutine("TRANSFORM", array).text(), "?");
  Args badPicture{Value(1), Value(5)};
  EXPECT_EQ(callRoutine("TRANSFORM", badPicture).text(), "?");
}

}  // namespace
}  // namespace rt
