/*
 * Checks how print text is split into pieces, each a run of text with the control tokens that
 * follow it, and what the token and file code tables hold. A token starts with ~~ and takes eight
 * characters, padded with spaces, so it ends by its width and not by a closing mark.
 */
#include "kvor/print/control_tokens.h"

#include <gtest/gtest.h>

namespace kvor {
namespace {

TEST(ControlTokens, SplitAtTokens) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<TextPiece> pieces;
  };
  // Ten tildes show the fixed width: the first eight are one token and the two left over are
  // another, cut short by the end. The NUL case gives its length, 11, because a string made from
  // the bare literal would stop at the NUL.
  const Case cases[] = {
      {"empty text, no piece", "", {}},
      {"no token, one piece", "Cennik", {{"Cennik", {}}}},
      {"text, token, text", "AB~~BON   CD", {{"AB", {"~~BON   "}}, {"CD", {}}}},
      {"tokens in a row before a letter", "~~BON   ~~ION   X", {{"", {"~~BON   ", "~~ION   "}}, {"X", {}}}},
      {"a token cut short at the end", "AB~~NL", {{"AB", {"~~NL"}}}},
      {"a lone ~~ at the end", "A~~", {{"A", {"~~"}}}},
      {"a token that is all tildes", "~~~~~~~~~~", {{"", {"~~~~~~~~", "~~"}}}},
      {"a NUL byte is text", std::string("A\0B~~NP    ", 11), {{std::string("A\0B", 3), {"~~NP    "}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WINCONVERT(c.text), c.pieces);
  }
  // The count goes in as 7 so that the 0 expected afterwards can only come from the call.
  int count = 7;
  EXPECT_EQ(PLCONVERT("AB~~BON   CD", count).size(), 2u);
  EXPECT_EQ(count, 0);
}

TEST(ControlTokens, LongTextOfTokensSplitsWhole) {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += "x~~NL    ";
  const auto pieces = WINCONVERT(text);
  ASSERT_EQ(pieces.size(), 100000u);
  EXPECT_EQ(pieces.back(), (TextPiece{"x", {"~~NL    "}}));
}

// The number is held between 1 and 99: 240 gives 99, while 0 and -5 give 1.
TEST(ControlTokens, DensityTokenHoldsTwoDigits) {
  EXPECT_EQ(densityToken(12), "~~W12   ");
  EXPECT_EQ(densityToken(7), "~~W7    ");
  EXPECT_EQ(densityToken(240), "~~W99   ");
  EXPECT_EQ(densityToken(0), "~~W1    ");
  EXPECT_EQ(densityToken(-5), "~~W1    ");
}

TEST(ControlTokens, TablesGiveLineAndPageEnds) {
  EXPECT_EQ(tokenTable()[4], "~~NL    ");
  EXPECT_EQ(tokenTable()[5], "~~NP    ");
  EXPECT_EQ(fileCodeTable()[4], "\x0d\x0a");
  EXPECT_EQ(fileCodeTable()[5], "\x0c\x0d");
  for (std::size_t i = 0; i < tokenTable().size(); ++i) {
    // The trace counts slots from 1 and the tables from 0, so a failure at index 4 is reported as
    // 5.
    SCOPED_TRACE(i + 1);
    // Every token is a whole eight-character word; the slots the page printer has none for are empty.
    if (i < 4) {
      EXPECT_TRUE(tokenTable()[i].empty());
    } else {
      EXPECT_EQ(tokenTable()[i].size(), 8u);
      EXPECT_TRUE(tokenTable()[i].starts_with("~~"));
    }
    if (i != 4 && i != 5) {
      EXPECT_TRUE(fileCodeTable()[i].empty());
    }
  }
  EXPECT_EQ(codeLabels().size(), 22u);
}

}  // namespace
}  // namespace kvor
