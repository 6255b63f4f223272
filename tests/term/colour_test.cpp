/*
 * Checks the text form of colour settings against the DOS attribute numbers behind it. Each row of
 * the first test parses its text over a default ColourSpec and prints the result, so a string
 * comparison covers both directions and shows which pairs kept their old value. The other tests
 * pin the numbers themselves and feed in noise.
 */
#include "term/colour.h"

#include <gtest/gtest.h>

namespace {

using term::ColourSpec;
using term::makeAttr;

TEST(ColourStrings, PairsReadOverTheCurrentSetting) {
  ColourSpec base;  // W/N, N/W, N/N, N/N, W/N
  struct Row {
    const char* name;
    const char* text;
    const char* expected;
  };
  const Row rows[] = {
      {"one pair", "W+/B", "W+/B,N/W,N/N,N/N,W/N"},
      {"bright background", "N+/W*", "N+/W*,N/W,N/N,N/N,W/N"},
      {"all eight letters", "BG/RB,GR/R", "BG/RB,GR/R,N/N,N/N,W/N"},
      {"letters in any order and case", "gb/br", "BG/RB,N/W,N/N,N/N,W/N"},
      {"five pairs with blanks", "N+/W*, W+/N, N/N, N/N, N/BG*", "N+/W*,W+/N,N/N,N/N,N/BG*"},
      {"sixth pair ignored", "B/N,B/N,B/N,B/N,B/N,R/R", "B/N,B/N,B/N,B/N,B/N"},
      {"empty pair keeps", ",R/G", "W/N,R/G,N/N,N/N,W/N"},
      {"missing background keeps", "GR+", "GR+/N,N/W,N/N,N/N,W/N"},
      {"missing foreground keeps", "/B", "W/B,N/W,N/N,N/N,W/N"},
      {"sign alone brightens", "+/", "W+/N,N/W,N/N,N/N,W/N"},
      {"plus before the letter", "+W/B", "W+/B,N/W,N/N,N/N,W/N"},
      {"colour numbers", "15/1", "W+/B,N/W,N/N,N/N,W/N"},
      {"garbage is ignored", "xyz/???,@@", "W/N,N/W,N/N,N/N,W/N"},
      {"empty text keeps all", "", "W/N,N/W,N/N,N/N,W/N"},
      {"many slashes", "R/G/B", "R/BG,N/W,N/N,N/N,W/N"},
  };
  // For "R/G/B" both letters after the first slash count for the background: 2 + 1 = 3, printed as
  // BG.
  for (const auto& r : rows) {
    EXPECT_EQ(term::colourSpecText(term::parseColourSpec(r.text, base)), r.expected) << r.name;
  }
}

TEST(ColourStrings, AttributesHoldDosColourNumbers) {
  EXPECT_EQ(term::parseColourPair("W+/B", 0), makeAttr(15, 1));
  // Foreground comes first. The star adds 8 to the background, so R* is 4 + 8 = 12.
  EXPECT_EQ(term::parseColourPair("BG/R*", 0), makeAttr(3, 12));
  EXPECT_EQ(term::colourPairText(makeAttr(14, 9)), "GR+/B*");
}

TEST(ColourStrings, LongGarbageNeverCrashes) {
  std::string noise;
  // 37 is odd, so the bytes run through all 256 values before repeating.
  for (int i = 0; i < 2000; ++i) noise += static_cast<char>((i * 37) % 256);
  ColourSpec colours = term::parseColourSpec(noise, ColourSpec{});
  EXPECT_EQ(term::parseColourSpec(term::colourSpecText(colours), ColourSpec{}), colours);
}

}  // namespace
