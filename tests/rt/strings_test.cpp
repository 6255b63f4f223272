/*
 * Checks the text functions on code page 852 bytes, where one letter is one byte, so positions and
 * lengths count letters. Polish test texts are written in UTF-8 and pass through cp852() before
 * they reach a function. The first tests call the C++ functions directly; the later ones go
 * through callRoutine, where arguments are Values of any type and can be left out. Wrong types
 * there go to the installed error block, whose answer replaces the result or, when it is false,
 * makes the call throw.
 */
#include "rt/strings.h"

#include <gtest/gtest.h>

#include <string>

#include "polish_text.h"
#include "rt/error.h"
#include "rt/routines.h"

namespace rt {
namespace {

using testing::cp852;

// Positions start at 1, and 0 is taken as 1. A negative start counts from the end, so -2 in
// "abcdef" begins at "e", and one that reaches before the text is moved to its first character.
// Counts that are too large stop at the end of the text.
TEST(Strings, SubstrLeftRight) {
  struct Case {
    const char* name;
    // The calls run while the table is being built, before the first comparison.
    std::string got, expected;
  } cases[] = {
      {"middle", SUBSTR("abcdef", 2, 3), "bcd"},
      {"rest", SUBSTR("abcdef", 4), "def"},
      {"start zero is one", SUBSTR("abcdef", 0, 2), "ab"},
      {"negative from end", SUBSTR("abcdef", -2), "ef"},
      {"negative with count", SUBSTR("abcdef", -3, 2), "de"},
      {"negative before start", SUBSTR("abcdef", -10, 2), "ab"},
      {"past end", SUBSTR("abcdef", 7), ""},
      {"count past end", SUBSTR("abcdef", 5, 10), "ef"},
      {"zero count", SUBSTR("abcdef", 2, 0), ""},
      {"left", LEFT("abc", 2), "ab"},
      {"left too long", LEFT("abc", 5), "abc"},
      {"left negative", LEFT("abc", -1), ""},
      {"right", RIGHT("abc", 2), "bc"},
      {"right too long", RIGHT("abc", 9), "abc"},
      {"right zero", RIGHT("abc", 0), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

// Padding also cuts, and the start of the text is kept even by PADL: "abcdef" to 3 gives "abc",
// not "def". PADC puts an odd surplus on the right: "ab" to 5 has three blanks to share, one
// before and two after. Trimming removes spaces only, so tabs stay.
TEST(Strings, PaddingAndTrimming) {
  struct Case {
    const char* name;
    std::string got, expected;
  } cases[] = {
      {"padr", PADR("ab", 5), "ab   "},
      {"padr fill", PADR("ab", 4, '.'), "ab.."},
      {"padr cut", PADR("abcdef", 3), "abc"},
      {"padl", PADL("7", 3, '0'), "007"},
      {"padl cut keeps the start", PADL("abcdef", 3), "abc"},
      {"padc even", PADC("ab", 6, '*'), "**ab**"},
      {"padc odd surplus right", PADC("ab", 5), " ab  "},
      {"pad negative width", PADR("ab", -2), ""},
      {"trim", TRIM("  a b  "), "  a b"},
      {"ltrim", LTRIM("  a b  "), "a b  "},
      {"alltrim", ALLTRIM("  a b  "), "a b"},
      {"all blanks", ALLTRIM("    "), ""},
      {"tabs are not blanks", ALLTRIM("\ta\t"), "\ta\t"},
      {"space", SPACE(3), "   "},
      {"replicate", REPLICATE("ab", 3), "ababab"},
      {"replicate none", REPLICATE("ab", -1), ""},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(Strings, SearchAndReplace) {
  // Positions found are counted from 1, which leaves 0 free to mean not found; an empty search
  // text is never found either.
  EXPECT_EQ(AT("b", "abcb"), 2u);
  EXPECT_EQ(RAT("b", "abcb"), 4u);
  EXPECT_EQ(AT("", "abc"), 0u);
  EXPECT_EQ(AT("x", "abc"), 0u);
  EXPECT_EQ(RAT("abcd", "abc"), 0u);
  EXPECT_EQ(NUMAT("#", "AB#"), 1u);
  EXPECT_EQ(NUMAT("#", "###"), 3u);
  EXPECT_EQ(NUMAT("##", "#####"), 2u);  // occurrences do not overlap
  EXPECT_EQ(NUMAT("", "abc"), 0u);
  EXPECT_EQ(NUMAT("x", ""), 0u);
  // The two numbers after the replacement are the first occurrence to change and how many to
  // change: 2 and 1 on "a.b.c.d" touch only the second point. The search goes on behind each
  // replacement, so "aaaa" with "aa" to "a" gives "aa" and is not reduced again to "a".
  struct Case {
    const char* name;
    std::string got, expected;
  } cases[] = {
      {"all", STRTRAN("a.b.c", "."), "abc"},
      {"with replacement", STRTRAN("a.b.c", ".", "->"), "a->b->c"},
      {"from second", STRTRAN("a.b.c.d", ".", "-", 2), "a.b-c-d"},
      {"count", STRTRAN("a.b.c.d", ".", "-", 1, 2), "a-b-c.d"},
      {"from and count", STRTRAN("a.b.c.d", ".", "-", 2, 1), "a.b-c.d"},
      {"no overlap rescans", STRTRAN("aaaa", "aa", "a"), "aa"},
      {"empty search", STRTRAN("abc", "", "x"), "abc"},
      {"longer search", STRTRAN("ab", "abc", "x"), "ab"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}

TEST(Strings, CaseOfPolishLetters) {
  EXPECT_EQ(UPPER(cp852("zażółć gęślą jaźń")), cp852("ZAŻÓŁĆ GĘŚLĄ JAŹŃ"));
  EXPECT_EQ(LOWER(cp852("ZAŻÓŁĆ GĘŚLĄ JAŹŃ")), cp852("zażółć gęślą jaźń"));
  // Box-drawing and other upper bytes are not letters and stay as they are.
  EXPECT_EQ(UPPER("\xC4\xB3\xFF"
                  "1"),
            "\xC4\xB3\xFF"
            "1");
  // The literals break before the 1 because a hex escape takes every hex digit that follows: \xFF1
  // would be read as one number too large for a char.
  EXPECT_EQ(LOWER("\xC4\xB3\xFF"
                  "1"),
            "\xC4\xB3\xFF"
            "1");
  EXPECT_TRUE(ISALPHA(cp852("Łódź")));
  EXPECT_TRUE(ISALPHA(cp852("ź")));
  // Only the first character decides, so "1a" is not alphabetic although "7x" counts as a digit.
  EXPECT_FALSE(ISALPHA("1a"));
  EXPECT_FALSE(ISALPHA("\xC4"));
  EXPECT_TRUE(ISDIGIT("7x"));
  EXPECT_FALSE(ISDIGIT(""));
  // The code comes back as 0 to 255; with a signed char 0xBD would turn negative.
  EXPECT_EQ(ASC(cp852("Ż")), 0xBD);
  EXPECT_EQ(ASC(""), 0);
  EXPECT_EQ(CHR(65), "A");
  // Codes wrap at 256: 322 gives the character 66.
  EXPECT_EQ(CHR(256 + 66), "B");
  // The expected text is built with a length, since the literal "\0" would convert to an empty
  // string.
  EXPECT_EQ(CHR(0), std::string(1, '\0'));
}

// Tabs and line ends count as empty here, although ALLTRIM keeps them. An array is judged by its
// length alone, so one holding a single nil is not empty, and a block is never empty, whatever it
// returns.
TEST(Strings, EmptyOfEveryType) {
  struct Case {
    const char* name;
    Value v;
    bool empty;
  } cases[] = {
      {"nil", Value(), true},
      {"empty text", Value(""), true},
      {"white space", Value(" \t\r\n "), true},
      {"text", Value("  x"), false},
      {"zero", Value(0.0, 2), true},
      {"number", Value(0.01, 2), false},
      {"empty date", Value(Date{}), true},
      {"date", Value(Date{2451545}), false},
      {"false", Value(false), true},
      {"true", Value(true), false},
      {"empty array", Value(Array::make()), true},
      {"array", arrayOf({Value()}), false},
      {"empty hash", Value(Hash::make()), true},
      {"block", Value(makeBlock([](Args&) { return Value(); })), false},
  };
  for (const auto& c : cases) EXPECT_EQ(EMPTY(c.v), c.empty) << c.name;
}

TEST(Strings, Descend) {
  // Each byte b becomes (256 - b) modulo 256: 0x41 gives 0xBF, 0xFF gives 0x01, and 0 stays 0. The
  // length 3 is passed because the text holds a zero byte.
  Value t = DESCEND(Value(std::string("A\0\xFF", 3)));
  EXPECT_EQ(t.text(), std::string("\xBF\0\x01", 3));
  Value n = DESCEND(Value(12.5, 1));
  EXPECT_EQ(n.num(), -12.5);
  EXPECT_EQ(n.decimals(), 1);
  EXPECT_FALSE(DESCEND(Value(true)).logical());
  // Later dates give smaller positive numbers, so STR(DESCEND(date)) keys sort newest first.
  Value d1 = DESCEND(Value(Date{2451545})), d2 = DESCEND(Value(Date{2451546}));
  EXPECT_TRUE(d1.isNumber());
  EXPECT_EQ(d1.num() - d2.num(), 1);
  // The numbers have to stay positive for keys made of text: with minus signs "-11" would sort
  // behind "-10", although it is the smaller number.
  EXPECT_GT(d2.num(), 0);
}

TEST(Strings, LenOfContainers) {
  EXPECT_EQ(LEN(Value("abc")), 3u);
  EXPECT_EQ(LEN(arrayOf({1, 2})), 2u);
  auto h = Hash::make();
  h->put(Value("k"), Value(1));
  EXPECT_EQ(LEN(Value(h)), 1u);
}

// Takes the arguments by value so that a test can write them as a braced list.
Value call(const char* name, Args args) { return callRoutine(name, args); }

TEST(StringRoutines, CallThroughRegistry) {
  // The number is turned into text without leading blanks before padding. The ten-place form of
  // STR would be cut to three blanks, as padding keeps the start.
  EXPECT_EQ(call("PADL", {Value(7), Value(3), Value("0")}).text(), "007");
  EXPECT_EQ(call("padr", {Value("ab"), Value(4)}).text(), "ab  ");
  // A negative count gives an empty text, while a count left out, as in the next call, means the
  // rest of the text.
  EXPECT_EQ(call("SUBSTR", {Value("abcdef"), Value(2), Value(-1)}).text(), "");
  EXPECT_EQ(call("SUBSTR", {Value("abcdef"), Value(-2)}).text(), "ef");
  EXPECT_EQ(call("STRTRAN", {Value("a.b"), Value(".")}).text(), "ab");
  EXPECT_EQ(call("LEN", {Value("abcd")}).num(), 4);
  EXPECT_EQ(call("NUMAT", {Value("#"), Value("#a#")}).num(), 2);
  // A missing argument is treated like nil, which is empty.
  EXPECT_TRUE(call("EMPTY", {}).logical());
  // Compares the whole set of flags, so an extra flag fails the test as well as a missing one.
  EXPECT_EQ(findRoutine("UPPER")->flags, unsigned(kRoutineStandard | kRoutinePure));
}

// The error must carry the name of the routine as its operation and allow a substitute, and the
// text the block returns must come out as the result of the call.
TEST(StringRoutines, WrongArgumentGoesToHandler) {
  struct Case {
    const char* name;
    const char* routine;
    Args args;
  } cases[] = {
      {"upper of number", "UPPER", {Value(1)}},
      {"left without count type", "LEFT", {Value("abc"), Value("x")}},
      {"len of date", "LEN", {Value(Date{1})}},
      {"descend of array", "DESCEND", {arrayOf({})}},
      {"substr without start", "SUBSTR", {Value("abc")}},
  };
  for (auto& c : cases) {
    // New for each case, so a name left from the case before cannot satisfy the check below.
    std::string seen;
    ErrorBlockGuard guard(Value(makeBlock([&](Args& a) {
      auto e = std::dynamic_pointer_cast<ErrorObject>(a[0].object());
      EXPECT_EQ(e->code(), ErrorCode::Arg);
      EXPECT_TRUE(e->canSubstitute);
      seen = e->operation;
      return Value("substitute");
    })));
    Value r = callRoutine(c.routine, c.args);
    EXPECT_EQ(seen, c.routine) << c.name;
    EXPECT_EQ(r.textOr(), "substitute") << c.name;
  }
  // Without a substitute the call cannot go on.
  ErrorBlockGuard guard(Value(makeBlock([](Args&) { return Value(false); })));
  Args args{Value(1)};
  EXPECT_THROW(callRoutine("LOWER", args), ErrorException);
}

}  // namespace
}  // namespace rt
