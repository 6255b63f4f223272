/*
 * Checks the sort order of code page 852 texts at three levels that must agree: the weight of a
 * single byte, collate on two texts, and collationKey, whose bytes sort the same way under memcmp.
 * The weight tests fix where the Polish letters stand; the later ones build on that with whole
 * words, prefixes and byte 255 as an end marker.
 */
#include "rt/collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "polish_text.h"

namespace rt {
namespace {

using testing::cp852;

TEST(Collation, WeightsAreAPermutation) {
  // 256 distinct weights mean that no two bytes tie, so different letters cannot pass for equal.
  std::set<int> seen;
  for (int b = 0; b < 256; ++b) seen.insert(collationWeight(uint8_t(b)));
  EXPECT_EQ(seen.size(), 256u);
}

TEST(Collation, PolishLettersFollowTheirBaseLetters) {
  struct Case {
    const char* name;
    // The three weights must be consecutive, with no other byte between them: Z, Ź, Ż in that
    // order.
    std::string before, letter, after;
  } cases[] = {
      {"A", "A", cp852("Ą"), "B"},        {"C", "C", cp852("Ć"), "D"},        {"E", "E", cp852("Ę"), "F"},
      {"L", "L", cp852("Ł"), "M"},        {"N", "N", cp852("Ń"), "O"},        {"O", "O", cp852("Ó"), "P"},
      {"S", "S", cp852("Ś"), "T"},        {"Z", "Z", cp852("Ź"), cp852("Ż")}, {"a", "a", cp852("ą"), "b"},
      {"c", "c", cp852("ć"), "d"},        {"e", "e", cp852("ę"), "f"},        {"l", "l", cp852("ł"), "m"},
      {"n", "n", cp852("ń"), "o"},        {"o", "o", cp852("ó"), "p"},        {"s", "s", cp852("ś"), "t"},
      {"z", "z", cp852("ź"), cp852("ż")},
  };
  for (const auto& c : cases) {
    uint8_t letter = collationWeight(uint8_t(c.letter[0]));
    EXPECT_EQ(letter, collationWeight(uint8_t(c.before[0])) + 1) << c.name;
    EXPECT_EQ(collationWeight(uint8_t(c.after[0])), letter + 1) << c.name;
  }
  // Ż closes the capitals: the next ASCII byte after Z follows it directly.
  EXPECT_EQ(collationWeight('['), collationWeight(uint8_t(cp852("Ż")[0])) + 1);
}

TEST(Collation, BlankBelowPrintablesAnd255AboveAll) {
  for (int b = 33; b < 256; ++b) EXPECT_LT(collationWeight(' '), collationWeight(uint8_t(b))) << b;
  for (int b = 0; b < 255; ++b) EXPECT_LT(collationWeight(uint8_t(b)), collationWeight(255)) << b;
  EXPECT_EQ(collationWeight(255), 255);
}

TEST(Collation, SortsPolishWords) {
  std::vector<std::string> expected = {
      "",          "LWOW",       cp852("Lwów"), cp852("Łódź"), "Mielec", cp852("Ósma"),
      "Pszczyna",  "ZAZ",        cp852("ZAŹ"),  cp852("ZAŻ"),  "Zab",    cp852("Zażółć"),
      cp852("ąb"), cp852("źle"), cp852("żaba"),
  };
  std::vector<std::string> shuffled(expected.rbegin(), expected.rend());
  // Reversing the 15 words and then rotating them by five puts ZAŻ first, so the sort starts from
  // input that is neither sorted nor simply reversed.
  std::rotate(shuffled.begin(), shuffled.begin() + 5, shuffled.end());
  std::sort(shuffled.begin(), shuffled.end(),
            [](const std::string& a, const std::string& b) { return collate(a, b) < 0; });
  EXPECT_EQ(shuffled, expected);
}

TEST(Collation, Ordering) {
  // The first differing byte decides before length does: KOD\xFF comes after the longer KODŻŻŻ
  // because of its fourth byte. Length counts when one text is a prefix of the other.
  struct Case {
    const char* name;
    std::string a, b;
    int sign;
  } cases[] = {
      {"equal", "ABC", "ABC", 0},
      {"prefix first", "AB", "ABC", -1},
      {"longer after", "ABC", "AB", 1},
      {"blank before letters", "A B", "AAB", -1},
      {"block end marker after any key", "KOD\xFF", cp852("KODŻŻŻ"), 1},
      {"marker after high bytes", "A\xFF", "A\xFE", 1},
      {"case: capitals first", "Zebra", "apple", -1},
      {"last letter decides", cp852("ZAŹ"), cp852("ZAŻ"), -1},
  };
  for (const auto& c : cases) {
    int r = collate(c.a, c.b);
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.name;
  }
}

TEST(Collation, KeysCompareLikeTexts) {
  std::vector<std::string> words = {cp852("Łódź"), "Lwow", "Mielec", cp852("ZAŻ"), cp852("ZAŹ"),
                                    "ZA\xFF",      "ZA ",  "",       cp852("ćma"), "cma"};
  for (const auto& a : words)
    for (const auto& b : words) {
      std::string ka = collationKey(a), kb = collationKey(b);
      // memcmp covers just the common length, so on a tie the shorter key goes first, as collate
      // puts AB before ABC.
      int m = std::memcmp(ka.data(), kb.data(), std::min(ka.size(), kb.size()));
      if (m == 0) m = int(ka.size()) - int(kb.size());
      int c = collate(a, b);
      // Only the signs are compared, since the two results may differ in size.
      EXPECT_EQ((m > 0) - (m < 0), (c > 0) - (c < 0)) << a << " vs " << b;
    }
}

}  // namespace
}  // namespace rt
