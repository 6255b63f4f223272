/*
 * Checks the text form of values: A2S writes it, S2A and S2AConsume read it from a string, and
 * WRITEARRAY, READARRAY and F2A carry it through files. An item starts with a letter for its type;
 * texts, numbers and arrays add a length or count and a blank. Most checks compare A2S output, so
 * a value read back is judged by writing it again. Damaged input must give nil or an error code,
 * never a partly trusted length.
 */
#include "kvor/base/typed_text.h"

#include <gtest/gtest.h>

#include "os/fault.h"
#include "os/handles.h"
#include "os/temp_root.h"
#include "rt/clock_source.h"

namespace kvor {
namespace {

rt::Date day(int y, int m, int d) { return rt::Date{rt::dayNumber(y, m, d)}; }

// In "A4 N2 12C2 abLTU" the array announces four items: N2 with the two characters 12, C2 with ab,
// LT for true and U for nil. Nothing separates the items, so the lengths alone show where each one
// ends.
TEST(TypedText, WritesTheGrammar) {
  struct Case {
    const char* name;
    rt::Value value;
    const char* text;
  } cases[] = {
      {"example array", rt::arrayOf({12, "ab", true, {}}), "A4 N2 12C2 abLTU"},
      {"empty text", "", "C0 "},
      {"two empty slots", rt::arrayOf({{}, {}}), "A2 UU"},
      {"empty array", rt::Value(rt::Array::make()), "A0 "},
      {"decimals carried", rt::Value(-3.25, 2), "N5 -3.25"},
      {"whole number with decimals", rt::Value(7.0, 2), "N1 7"},
      {"date", day(2009, 2, 15), "D2009.02.15"},
      {"empty date", rt::Date{}, "D    .  .  "},
      {"false", false, "LF"},
      {"block", rt::Value(rt::makeBlock([](rt::Args&) { return rt::Value(); })), "B"},
  };
  for (const Case& c : cases) EXPECT_EQ(A2S(c.value), c.text) << c.name;
}

// Reading is more lenient than writing: an unknown letter or an empty string gives nil, and a
// logical letter other than T gives false. For those cases the text written again differs from the
// text read.
TEST(TypedText, ReadsBack) {
  struct Case {
    const char* name;
    const char* text;
    const char* expectedAgain;  // A2S of what was read
  } cases[] = {
      {"example array", "A4 N2 12C2 abLTU", "A4 N2 12C2 abLTU"},
      {"empty text", "C0 ", "C0 "},
      {"logical other than T is false", "LX", "LF"},
      {"date", "D2009.02.15", "D2009.02.15"},
      {"empty date", "D    .  .  ", "D    .  .  "},
      {"nested", "A2 A1 C1 xN3 1.5", "A2 A1 C1 xN3 1.5"},
      {"unknown letter", "Q", "U"},
      {"empty string", "", "U"},
  };
  for (const Case& c : cases) EXPECT_EQ(A2S(S2A(c.text)), c.expectedAgain) << c.name;
  EXPECT_EQ(S2A("D2009.02.15").date(), day(2009, 2, 15));
  // The decimals come from the digits after the point, so -3.25 gives 2.
  EXPECT_EQ(S2A("N5 -3.25").decimals(), 2);
}

// After damage the rest of the text is dropped as well, since the start of the next item can no
// longer be found. A loop that reads until the text is empty therefore ends.
TEST(TypedText, DamagedTextReadsAsNothingAndIsConsumed) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"text longer than data", "C9 ab"},
      {"huge count", "A999999999999 U"},
      {"count runs out", "A3 UU"},
      {"no blank after length", "C2"},
      {"letters in length", "C2x ab"},
      {"cut date", "D2009.0"},
      {"cut logical", "L"},
      {"letters where the count belongs", std::string(200, 'A') + "1 "},
      {"array nests itself deeper than the limit",
       [] {
         std::string s;
         // One level more than the limit, and otherwise well formed, so that only the depth can
         // make it fail.
         for (int i = 0; i < kTypedTextMaxDepth + 1; ++i) s += "A1 ";
         return s + "U";
       }()},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    EXPECT_TRUE(S2AConsume(text).isNil()) << c.name;
    EXPECT_TRUE(text.empty()) << c.name;
  }
}

// The first call takes "N1 5", the second "C2 ok", and the X that remains is an unknown letter: it
// reads as nil and is still used up.
TEST(TypedText, ConsumesOneItemAtATime) {
  std::string text = "N1 5C2 okX";
  EXPECT_EQ(S2AConsume(text).num(), 5);
  EXPECT_EQ(S2AConsume(text).text(), "ok");
  EXPECT_TRUE(S2AConsume(text).isNil());
  EXPECT_EQ(text, "");
}

TEST(TypedText, ProgressBlockRunsBeforeEveryItem) {
  int calls = 0;
  rt::Value tick(rt::makeBlock([&](rt::Args&) {
    ++calls;
    return rt::Value();
  }));
  A2S(rt::arrayOf({1, rt::arrayOf({2, 3})}), tick);
  // The arrays count as items too: the outer array, 1, the inner array, 2 and 3.
  EXPECT_EQ(calls, 5);
}

TEST(TypedText, ASelfContainingArrayIsWrittenWithoutEndlessRecursion) {
  auto a = rt::Array::make();
  a->add(rt::Value(a));
  std::string text = A2S(rt::Value(a));
  // The nesting is cut off at some depth, where a U stands in place of the next array.
  EXPECT_EQ(text.substr(0, 3), "A1 ");
  EXPECT_EQ(text.back(), 'U');
  a->items().clear();  // break the cycle so that the array is freed
}

class TypedTextFile : public os::testing::TempRoot {};

TEST_F(TypedTextFile, WriteArrayRoundTrip) {
  rt::Value value = rt::arrayOf({12, "ab", true, {}, day(2009, 2, 15)});
  ASSERT_TRUE(WRITEARRAY("LAST.CFG", value));
  EXPECT_EQ(slurp("LAST.CFG"), A2S(value));
  rt::Value back;
  ASSERT_TRUE(READARRAY("LAST.CFG", back));
  EXPECT_EQ(A2S(back), A2S(value));
}

TEST_F(TypedTextFile, DamagedFilesReadAsNothingWithFalse) {
  struct Case {
    const char* name;
    const char* content;
  } cases[] = {
      {"cut text", "C10 abc"},
      {"huge count", "A99999999999 "},
      {"array cut short", "A3 N1 1"},
      {"length without blank", "C12"},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    put("BAD.CFG", c.content);
    // A text as the starting value shows that a damaged file sets the variable to nil, whereas a
    // missing file leaves it alone.
    rt::Value value = "untouched";
    EXPECT_FALSE(READARRAY("BAD.CFG", value)) << c.name;
    EXPECT_TRUE(value.isNil()) << c.name;
  }
}

TEST_F(TypedTextFile, MissingFileLeavesTheValue) {
  rt::Value value = "kept";
  EXPECT_FALSE(READARRAY("NONE.CFG", value));
  EXPECT_EQ(value.text(), "kept");
}

TEST_F(TypedTextFile, F2AKeepsTheElementsBeforeABreakAndStopsAfterTheItem) {
  put("PART.CFG", "A3 N1 1C1 xC9 yLT");
  int handle = os::openHandle("PART.CFG", 0);
  ASSERT_GE(handle, 0);
  rt::Value value;
  // The array promises three items, but the third wants nine characters and only "yLT" is left.
  // The two elements already read stay in the value, and the damage is told by the return code.
  EXPECT_EQ(F2A(handle, value), kDamagedData);
  ASSERT_TRUE(value.isArray());
  EXPECT_EQ(value.array()->size(), 2u);
  os::closeHandle(handle);

  put("TWO.CFG", "N1 7LT");
  handle = os::openHandle("TWO.CFG", 0);
  EXPECT_EQ(F2A(handle, value), 0);
  EXPECT_EQ(value.num(), 7);
  // The same handle carries on at "LT", which shows that the first call read nothing beyond the 7.
  EXPECT_EQ(F2A(handle, value), 0);
  EXPECT_TRUE(value.logical());
  os::closeHandle(handle);
}

TEST_F(TypedTextFile, FailedWriteKeepsTheOldFile) {
  put("KEEP.CFG", "C3 old");
  // A non-zero result from the hook makes that operation fail; other points return 0 and go on as
  // usual.
  os::setFaultHook(
      [](os::FaultPoint point, const std::string&) { return point == os::FaultPoint::Write ? 39 : 0; });
  bool written = WRITEARRAY("KEEP.CFG", rt::arrayOf({"new", "content"}));
  // The hook is global, so it is removed before any check can end the test and before the file is
  // read back.
  os::setFaultHook({});
  EXPECT_FALSE(written);
  EXPECT_EQ(slurp("KEEP.CFG"), "C3 old");
}

}  // namespace
}  // namespace kvor
