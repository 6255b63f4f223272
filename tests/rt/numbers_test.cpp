/*
 * Checks the number functions against tables of cases, each row with a name that a failed
 * comparison prints. Most tests call the C++ functions directly and compare the text or the value,
 * and often the count of decimals that the Value carries beside it. The last one reaches the same
 * functions by name through callRoutine. Where bad arguments are tested, an ErrorBlockGuard puts a
 * block in place first, and what that block returns decides whether the call yields a result or
 * throws.
 */
#include "rt/numbers.h"

#include <gtest/gtest.h>

#include <string>

#include "rt/error.h"
#include "rt/routines.h"
#include "rt/sets.h"

namespace rt {
namespace {

// Halves must round away from zero by the decimal number as written. The double nearest 2.675 lies
// slightly below it, so rounding the binary value would give 2.67, not the expected 2.68. When the
// width is short, decimals go first: 3.14159 with width 4 and 3 decimals needs five characters and
// becomes 3.14. Stars appear only when the whole part with its sign does not fit, as -1234 in four
// places.
TEST(Numbers, StrWithWidthAndDecimals) {
  struct Case {
    const char* name;
    double v;
    int width, dec;
    const char* expected;
  } cases[] = {
      {"whole", 42, 5, 0, "   42"},
      {"rounds half up", 2.5, 3, 0, "  3"},
      {"rounds half away from zero", -2.5, 3, 0, " -3"},
      {"decimals", 3.14159, 8, 3, "   3.142"},
      {"2.675 as written", 2.675, 6, 2, "  2.68"},
      {"1.005 as written", 1.005, 5, 2, " 1.01"},
      {"negative 2.675", -2.675, 6, 2, " -2.68"},
      {"pads decimals", 7, 6, 2, "  7.00"},
      {"exact fit", 12345, 5, 0, "12345"},
      {"overflow", 123456, 5, 0, "*****"},
      {"sign overflows", -1234, 4, 0, "****"},
      {"no minus for zero", -0.001, 5, 2, " 0.00"},
      {"decimals cut to width", 3.14159, 4, 3, "3.14"},
      {"key of six", 17, 6, 0, "    17"},
      {"big number", 123456789012.0, 15, 2, "123456789012.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(STR(c.v, c.width, c.dec), c.expected) << c.name;
}

// Without a width the text has ten whole places, plus the point and the decimals the Value
// carries: 3.5 with 2 decimals takes 10 + 1 + 2 = 13 characters. An eleven-digit number widens the
// text instead of turning into stars.
TEST(Numbers, StrDefaultWidth) {
  struct Case {
    const char* name;
    Value v;
    const char* expected;
  } cases[] = {
      {"whole", Value(42), "        42"},
      {"negative", Value(-42), "       -42"},
      {"ten whole places, point and decimals", Value(3.5, 2), "         3.50"},
      {"three decimals", Value(1234567.891, 3), "   1234567.891"},
      {"wider than ten is not cut", Value(12345678901.0, 0), "12345678901"},
  };
  for (const auto& c : cases) EXPECT_EQ(STR(c.v), c.expected) << c.name;
  // A width given alone means no decimals, whatever the Value carries, so 42.7 is rounded to 43.
  EXPECT_EQ(STR(Value(42.7, 1), 4), "  43");
}

// The number ends at the first character that cannot belong to it, and a text without a leading
// number gives 0 rather than an error.
TEST(Numbers, Val) {
  struct Case {
    const char* name;
    const char* text;
    double v;
    int dec;
  } cases[] = {
      {"whole", "123", 123, 0},
      {"decimals carried", "12.50", 12.5, 2},
      {"leading blanks and sign", "   -7.125", -7.125, 3},
      {"plus sign", "+3", 3, 0},
      {"stops at junk", "12ab", 12, 0},
      {"comma is junk", "1,5", 1, 0},
      {"empty", "", 0, 0},
      {"blank", "   ", 0, 0},
      {"letters", "abc", 0, 0},
      {"point only", ".5", 0.5, 1},
  };
  for (const auto& c : cases) {
    Value r = VAL(c.text);
    EXPECT_DOUBLE_EQ(r.num(), c.v) << c.name;
    // Decimals are counted from the text, not from the value: "12.50" equals 12.5 yet carries 2.
    EXPECT_EQ(r.decimals(), c.dec) << c.name;
  }
}

// A negative count of decimals rounds to the left of the point: 1250 at -2 becomes 1300, and -1250
// becomes -1300.
TEST(Numbers, RoundIntAbs) {
  struct Case {
    const char* name;
    double v;
    int dec;
    double expected;
  } cases[] = {
      {"2.675", 2.675, 2, 2.68},
      {"-2.675", -2.675, 2, -2.68},
      {"1.005", 1.005, 2, 1.01},
      {"1.004", 1.004, 2, 1.0},
      {"0.5", 0.5, 0, 1},
      {"-0.5", -0.5, 0, -1},
      {"tens", 1234.5, -1, 1230},
      {"hundreds half", 1250, -2, 1300},
      {"negative hundreds", -1250, -2, -1300},
      {"computed 0.1 * 3", 0.1 * 3, 1, 0.3},
      {"large money", 1234567.125, 2, 1234567.13},
  };
  for (const auto& c : cases) {
    // The input carries 4 decimals in every case, so the count checked below can only come from
    // the rounding.
    Value r = ROUND(Value(c.v, 4), c.dec);
    EXPECT_DOUBLE_EQ(r.num(), c.expected) << c.name;
    // Rounding to tens or hundreds leaves 0 decimals, not a negative count.
    EXPECT_EQ(r.decimals(), std::max(c.dec, 0)) << c.name;
  }
  // INT cuts towards zero; a floor would give -8 here.
  EXPECT_EQ(INT(Value(-7.9, 1)).num(), -7);
  EXPECT_EQ(INT(Value(7.9, 1)).decimals(), 0);
  EXPECT_EQ(ABS(Value(-7.25, 2)).num(), 7.25);
  EXPECT_EQ(ABS(Value(-7.25, 2)).decimals(), 2);
}

// The result follows a - b * floor(a / b), unlike the C++ remainder, which takes the sign of the
// dividend. For -1 and 3 the floor is -1, so the result is -1 + 3 = 2, where std::fmod gives -1.
TEST(Numbers, ModTakesTheDivisorsSign) {
  struct Case {
    double a, b, expected;
  } cases[] = {
      {3, -2, -1}, {-3, 2, 1}, {-1, 3, 2},   {-2, 3, 1},    {2, -3, -1},
      {1, -3, -2}, {27, 6, 3}, {-3, -2, -1}, {3.5, 2, 1.5},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(MOD(Value(c.a, 1), Value(c.b, 0)).num(), c.expected) << c.a << " mod " << c.b;
}

TEST(Numbers, ModByZeroGoesToHandler) {
  int seen = 0;
  {
    ErrorBlockGuard guard(Value(makeBlock([&](Args& a) {
      auto e = std::dynamic_pointer_cast<ErrorObject>(a[0].object());
      EXPECT_EQ(e->code(), ErrorCode::ZeroDiv);
      EXPECT_TRUE(e->canSubstitute);
      ++seen;
      return Value(99);
    })));
    EXPECT_EQ(MOD(Value(5), Value(0)).num(), 99);
  }
  {
    // A block that returns false offers no substitute. MOD then yields 0, while maxOf on mixed
    // types throws in the same situation.
    ErrorBlockGuard guard(Value(makeBlock([&](Args&) {
      ++seen;
      return Value(false);
    })));
    EXPECT_EQ(MOD(Value(5), Value(0)).num(), 0);
  }
  // Proves that the block ran in both calls; the 0 above alone would not show it.
  EXPECT_EQ(seen, 2);
}

TEST(Numbers, MaxMin) {
  // The winning argument comes back with its own decimals, here the 1 of 3.5.
  EXPECT_EQ(maxOf(Value(2), Value(3.5, 1)).decimals(), 1);
  EXPECT_EQ(minOf(Value(2), Value(3.5, 1)).num(), 2);
  EXPECT_EQ(maxOf(Value(Date{10}), Value(Date{9})).date().day, 10);
  // An empty date has day 0 and so counts as earlier than a filled one.
  EXPECT_EQ(minOf(Value(Date{10}), Value(Date{})).date().day, 0);
  ErrorBlockGuard guard(Value(makeBlock([](Args&) { return Value(false); })));
  EXPECT_THROW(maxOf(Value(1), Value(Date{1})), ErrorException);
}

TEST(NumberRoutines, CallThroughRegistry) {
  struct Case {
    const char* name;
    const char* routine;
    Args args;
    Value expected;
  } cases[] = {
      {"str default", "STR", {Value(5)}, Value("         5")},
      {"str width", "STR", {Value(5), Value(3)}, Value("  5")},
      {"str width dec", "STR", {Value(5), Value(6), Value(2)}, Value("  5.00")},
      {"round", "ROUND", {Value(2.675, 3), Value(2)}, Value(2.68, 2)},
      {"val", "VAL", {Value("1.25")}, Value(1.25, 2)},
      {"mod", "MOD", {Value(-1), Value(3)}, Value(2)},
      {"max", "MAX", {Value(1), Value(2)}, Value(2)},
      {"int", "INT", {Value(2.9, 1)}, Value(2)},
  };
  for (auto& c : cases) {
    Value r = callRoutine(c.routine, c.args);
    // The type is compared first, since only the text or number checks that fit the result run
    // after it.
    EXPECT_EQ(r.typeLetter(), c.expected.typeLetter()) << c.name;
    if (r.isText()) {
      EXPECT_EQ(r.text(), c.expected.text()) << c.name;
    }
    if (r.isNumber()) {
      EXPECT_DOUBLE_EQ(r.num(), c.expected.num()) << c.name;
      EXPECT_EQ(r.decimals(), c.expected.decimals()) << c.name;
    }
  }
  ErrorBlockGuard guard(Value(makeBlock([](Args&) { return Value(-1); })));
  Args bad{Value("5")};
  // The value from the block becomes the result of the call, even a number where STR would give
  // text.
  EXPECT_EQ(callRoutine("STR", bad).num(), -1);
}

}  // namespace
}  // namespace rt
