// A program text that stays UTF-8 on purpose: one written to the terminal's error stream, or an
// entry of a table that is converted to code page 852 where it is shown.
//
//   using namespace rt::utf8_literals;
//   const char* const kReasons[] = {"nieznany indeks", "mniej niż dwa pola"_utf8};
//
// The literal keeps its bytes; like "..."_cp852 it stops the build on a character that code page 852
// cannot show, since the text is shown in that code page in the end.  Marking a text this way is
// what tests/cp852_literals.py asks of every literal outside ASCII that is not a "..."_cp852 one.
#pragma once

#include "rt/cp852_literal.h"

namespace rt {

namespace utf8_literals {

template <cp852_detail::Utf8Literal Text>
constexpr const auto& operator""_utf8() {
  // Converting the text at compile time is what refuses a character code page 852 cannot show.
  static_assert(cp852_detail::Converted<Text>::bytes.text[cp852_detail::Converted<Text>::length] == 0);
  return Text.bytes;
}

}  // namespace utf8_literals

}  // namespace rt
