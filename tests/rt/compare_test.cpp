/*
 * Runs text and value comparison over tables of cases, and the text tests take both the loose rule
 * and the exact one. Under the loose rule the right operand sets how much of the left one is
 * looked at; under the exact rule trailing blanks are ignored and the rest must match. Values of
 * mixed types go to the installed error handler, whose refusal ends in an exception.
 */
#include "rt/compare.h"

#include <gtest/gtest.h>

#include <string>

#include "polish_text.h"
#include "rt/error.h"

namespace rt {
namespace {

using testing::cp852;

// Reduces a comparison result to -1, 0 or 1, so the tables pin the order without fixing how large
// a result may be.
int sign(int r) { return (r > 0) - (r < 0); }

// The loose rule is not symmetric: "abcd" against "abc" is equal, "abc" against "abcd" is not. A
// blank on the right still counts there, so "ab" differs from "ab " until the exact rule pads it.
TEST(TextCompare, EqualsUnderExactRule) {
  struct Case {
    const char* name;
    std::string a, b;
    bool loose, exact;
  } cases[] = {
      {"same", "abc", "abc", true, true},
      {"right empty", "abc", "", true, false},
      {"both empty", "", "", true, true},
      {"left empty", "", "abc", false, false},
      {"left begins with right", "abcd", "abc", true, false},
      {"left shorter", "abc", "abcd", false, false},
      {"left shorter than padded right", "ab", "ab ", false, true},
      {"trailing blanks on left", "abc  ", "abc", true, true},
      {"leading blanks count", " abc", "abc", false, false},
      {"blank right against text", "abc", "   ", false, false},
      {"blank right against blanks", "", "   ", false, true},
      {"case matters", "ABC", "abc", false, false},
      {"Polish letters", cp852("Łódź"), cp852("Łó"), true, false},
      {"Polish letter is not its base", cp852("Łódź"), "Lodz", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textEquals(c.a, c.b, false), c.loose) << c.name;
    EXPECT_EQ(textEquals(c.a, c.b, true), c.exact) << c.name;
  }
}

TEST(TextCompare, IdenticalIsByteEquality) {
  EXPECT_TRUE(textIdentical("ab", "ab"));
  EXPECT_FALSE(textIdentical("ab ", "ab"));
  EXPECT_FALSE(textIdentical("abc", "ab"));
  EXPECT_FALSE(textIdentical("", " "));
}

// A zero here has to go with equality above: "abc" against "ab" is 0 when loose and 1 when exact.
// Ł has a code above M in code page 852, so placing "Łódź" before "Mielec" needs a letter order
// and not plain byte order.
TEST(TextCompare, OrderUnderExactRule) {
  struct Case {
    const char* name;
    std::string a, b;
    int loose, exact;
  } cases[] = {
      {"right is prefix", "abc", "ab", 0, 1},
      {"left is prefix", "ab", "abc", -1, -1},
      {"right empty", "abc", "", 0, 1},
      {"trailing blanks", "ab  ", "ab", 0, 0},
      {"Polish after base", cp852("Łódź"), "Lwow", 1, 1},
      {"Polish before next letter", cp852("Łódź"), "Mielec", -1, -1},
      {"Z acute before Z dot", cp852("ZAŹ"), cp852("ZAŻ"), -1, -1},
      {"end marker after block", "AB\xFF", "ABZZZ", 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(compareText(c.a, c.b, false)), c.loose) << c.name;
    EXPECT_EQ(sign(compareText(c.a, c.b, true)), c.exact) << c.name;
  }
}

TEST(ValueCompare, OrdersEachType) {
  struct Case {
    const char* name;
    Value a, b;
    int expected;
  } cases[] = {
      {"numbers", Value(1.5, 1), Value(2), -1},
      {"equal numbers of other decimals", Value(2.0, 2), Value(2), 0},
      {"negative", Value(-3), Value(-4), 1},
      {"dates", Value(Date{2451545}), Value(Date{2451544}), 1},
      {"empty date first", Value(Date{}), Value(Date{1}), -1},
      {"false before true", Value(false), Value(true), -1},
      {"same logical", Value(true), Value(true), 0},
      {"texts by the EXACT rule", Value("abc"), Value("ab"), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sign(compareValues(c.a, c.b, false)), c.expected) << c.name;
    // Equality has to agree with the ordering, including numbers that differ in decimals alone.
    EXPECT_EQ(valuesEqual(c.a, c.b, false), c.expected == 0) << c.name;
  }
  EXPECT_EQ(sign(compareValues(Value("abc"), Value("ab"), true)), 1);
}

TEST(ValueCompare, NilEqualsOnlyNil) {
  EXPECT_TRUE(valuesEqual(Value(), Value(), false));
  EXPECT_FALSE(valuesEqual(Value(), Value(""), false));
  EXPECT_FALSE(valuesEqual(Value(0), Value(), true));
}

// Two arrays are refused although their types match, so having the same type is not enough to be
// comparable.
TEST(ValueCompare, MismatchedTypesRaiseArgumentError) {
  struct Case {
    const char* name;
    Value a, b;
  } cases[] = {
      {"text and number", Value("1"), Value(1)},
      {"date and number", Value(Date{5}), Value(5)},
      {"arrays", arrayOf({1}), arrayOf({1})},
      {"logical and nil", Value(true), Value()},
  };
  for (const auto& c : cases) {
    int delivered = 0;
    ErrorBlockGuard guard(Value(makeBlock([&](Args& args) {
      auto e = std::dynamic_pointer_cast<ErrorObject>(args[0].object());
      EXPECT_EQ(e->code(), ErrorCode::Arg);
      ++delivered;
      return Value(false);
    })));
    EXPECT_THROW(compareValues(c.a, c.b, false), ErrorException) << c.name;
    // Equality accepts nil on the right without an error, so such a case reaches the handler once,
    // from compareValues, and the others twice.
    if (!c.b.isNil()) {
      EXPECT_THROW(valuesEqual(c.a, c.b, false), ErrorException) << c.name;
    }
    EXPECT_EQ(delivered, c.b.isNil() ? 1 : 2) << c.name;
  }
}

}  // namespace
}  // namespace rt
