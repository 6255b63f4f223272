/*
 * Checks conversion between code page 852 and UTF-8 at run time, and the _cp852 literal that
 * yields the same bytes for texts in the source. One test sends bytes out and back; the others
 * compare with fixed bytes, which also catches two directions that are wrong in the same way. Text
 * with no counterpart becomes a question mark.
 */
#include "rt/codepage852.h"

#include <gtest/gtest.h>

#include <string>

#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace {

TEST(Codepage852, EveryPrintableByteSurvivesTheRoundTrip) {
  // Zero is left out because it turns into a blank, which reads back as 0x20.
  for (int b = 1; b < 256; ++b) {
    if (b == 0x15) continue;  // its glyph is the section sign, which reads back as 0xF5
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(rt::utf8ToCp852(rt::cp852ToUtf8(one)), one) << "byte " << b;
  }
}

TEST(Codepage852, KnownCharacters) {
  struct Row {
    const char* name;
    std::string cp852;
    std::string utf8;
  };
  const Row rows[] = {
      {"polish lower", "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE",
       "\xC4\x85\xC4\x87\xC4\x99\xC5\x82\xC5\x84\xC3\xB3\xC5\x9B\xC5\xBA\xC5\xBC"},
      {"polish upper", "\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD",
       "\xC4\x84\xC4\x86\xC4\x98\xC5\x81\xC5\x83\xC3\x93\xC5\x9A\xC5\xB9\xC5\xBB"},
      {"double frame", "\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},
      {"single frame", "\xDA\xC4\xBF", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90"},
      {"shades and block", "\xB0\xDB", "\xE2\x96\x91\xE2\x96\x88"},
      {"dos glyphs of control bytes", "\x01\x1A\x7F", "\xE2\x98\xBA\xE2\x86\x92\xE2\x8C\x82"},
  };
  for (const auto& r : rows) {
    EXPECT_EQ(rt::cp852ToUtf8(r.cp852), r.utf8) << r.name;
    EXPECT_EQ(rt::utf8ToCp852(r.utf8), r.cp852) << r.name;
  }
}

TEST(Codepage852, UnmappableAndMalformedBecomeQuestionMarks) {
  struct Row {
    const char* name;
    std::string utf8;
    std::string cp852;
  };
  // Each bad sequence costs one question mark and the good letters around it stay: C5 followed by
  // a gives ?a. The literals are split because a hex escape takes every hex digit after it, so
  // \xAC joined to b would be read as one number.
  const Row rows[] = {
      {"euro sign",
       "a\xE2\x82\xAC"
       "b",
       "a?b"},
      {"stray continuation byte",
       "a\x80"
       "b",
       "a?b"},
      {"cut sequence at the end", "ab\xC5", "ab?"},
      {"lead without continuation",
       "\xC5"
       "a",
       "?a"},
      {"control bytes pass", "\r\n", "\r\n"},
  };
  for (const auto& r : rows) EXPECT_EQ(rt::utf8ToCp852(r.utf8), r.cp852) << r.name;
  EXPECT_EQ(rt::cp852ToUtf8(std::string(1, '\0')), " ");
}

// The program's texts are written in UTF-8 and turned into code page 852 by the compiler; the
// expected bytes here are spelled out as escapes, independently of the table.
TEST(Cp852Literal, GivesTheCodePageBytes) {
  struct Row {
    const char* name;
    std::string literal;
    std::string cp852;
  };
  const Row rows[] = {
      {"polish lower", "ąćęłńóśźż"_cp852, "\xA5\x86\xA9\x88\xE4\xA2\x98\xAB\xBE"},
      {"polish upper", "ĄĆĘŁŃÓŚŹŻ"_cp852, "\xA4\x8F\xA8\x9D\xE3\xE0\x97\x8D\xBD"},
      {"ascii, line ends and quotes kept", "Zakończ\r\n\t\"x\""_cp852,
       "Zako\xE4"
       "cz\r\n\t\"x\""},
      {"frames", "╔═╗┌─┐"_cp852, "\xC9\xCD\xBB\xDA\xC4\xBF"},
      {"section sign is its printable byte", "§"_cp852, "\xF5"},
      {"dos glyphs of control bytes", "☺→⌂"_cp852, "\x01\x1A\x7F"},
      {"empty", ""_cp852, ""},
  };
  for (const auto& r : rows) EXPECT_EQ(r.literal, r.cp852) << r.name;
}

TEST(Cp852Literal, StandsWhereAPlainLiteralStood) {
  std::string joined = "Błąd "_cp852 + std::string("X");
  EXPECT_EQ(joined,
            "B\x88\xA5"
            "d X");
  // The pointer is read in a later statement, so the literal's bytes must outlive the expression
  // that made them.
  const char* pointer = "ó"_cp852;
  EXPECT_STREQ(pointer, "\xA2");
  // In UTF-8 the same text takes three bytes and the zero, so a size of 3 instead of 4 shows that
  // the conversion is already in the type.
  static_assert(sizeof("ąb"_cp852) == 3, "one byte a letter and the terminating zero");
}

}  // namespace
