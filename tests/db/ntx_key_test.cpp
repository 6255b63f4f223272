/*
 * Checks how numbers, dates and text become fixed-width index keys whose collated order must
 * follow the order of the values, and that weighing a key can be undone.
 */
#include "db/ntx_key.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "rt/clock_source.h"
#include "rt/collation.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

TEST(NtxKey, NumericKeysInThePublicTextForm) {
  struct Case {
    double value;
    size_t width, dec;
    // In a negative key each digit d becomes the character with code 92 - d and the point stays:
    // -12.5 goes from 012.50 to ,+*.', here. -0.001 rounds to zero and keeps plain digits.
    const char* key;
  } cases[] = {
      {12.5, 6, 2, "012.50"}, {0, 4, 0, "0000"},       {-1, 4, 0, ",,,+"}, {-12.5, 6, 2, ",+*.',"},
      {123456, 4, 0, "****"}, {-0.001, 5, 2, "00.00"}, {7, 1, 0, "7"},
  };
  for (const auto& c : cases) EXPECT_EQ(numericKey(c.value, c.width, c.dec), c.key) << c.value;
}

TEST(NtxKey, NumericKeyOrderIsNumericOrder) {
  std::vector<double> values = {-999.99, -100, -12.5, -12.25, -1, -0.01, 0, 0.01, 1, 9.99, 10, 12.25, 999.99};
  std::vector<std::string> keys;
  for (double v : values) keys.push_back(numericKey(v, 8, 2));
  // Comparing neighbours is enough because the values ascend; -12.5 precedes -12.25 as 5 turns
  // into code 39 and 2 into code 42.
  for (size_t i = 1; i < keys.size(); ++i)
    EXPECT_LT(rt::collate(keys[i - 1], keys[i]), 0) << values[i - 1] << " vs " << values[i];
}

TEST(NtxKey, DateKeysAreYearMonthDay) {
  EXPECT_EQ(dateKey(rt::Date{rt::dayNumber(2009, 2, 15)}), "20090215");
  EXPECT_EQ(dateKey(rt::Date{}), "        ");
}

TEST(NtxKey, CharacterKeysAreCutOrPadded) {
  EXPECT_EQ(characterKey("ABC", 5), "ABC  ");
  EXPECT_EQ(characterKey("ABCDEF", 4), "ABCD");
}

TEST(NtxKey, WeighingRoundTripsEveryByteAndKeepsTheCollation) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += char(b);
  // Weighing may not merge two byte values, or the key could not be read back.
  EXPECT_EQ(unweighKey(weighKey(all)), all);
  std::string a = "ZŹ"_cp852, b = "ZZ";  // Z followed by Ź sorts after ZZ
  EXPECT_EQ(weighKey(a) > weighKey(b), rt::collate(a, b) > 0);
}

}  // namespace
}  // namespace db
