// The program's own texts are written in the source as a reader sees them (UTF-8) and turned into
// code page 852 by the compiler:
//
//   using namespace rt::cp852_literals;
//   MYALERT(rt::Value("Brak dostępu do zbioru "_cp852));
//
// The literal is converted once, at compile time, into a static array of chars with its terminating
// zero, and stands where a plain string literal stood: it decays to const char*, adds to a
// std::string and builds a value the same way.  A character that code page 852 cannot show stops the
// build, so a text never reaches a file or the screen with a stray '?' in it.
#pragma once

#include <cstddef>

#include "rt/codepage852_table.h"

namespace rt {

namespace cp852_detail {

// A string literal as a template argument.
template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  constexpr Utf8Literal(const char (&text)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
  }
};

// Not constexpr on purpose: reaching a call during constant evaluation is what makes the build fail
// and names the fault in the compiler's message.
inline void no_cp852_form_for_this_character() {}
inline void malformed_utf8_in_text() {}

struct Decoded {
  char32_t ch;
  std::size_t length;
};

constexpr Decoded decodeUtf8(const char* s, std::size_t available) {
  unsigned char lead = static_cast<unsigned char>(s[0]);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || length > available) malformed_utf8_in_text();
  char32_t ch = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(s[i]);
    if ((next & 0xC0) != 0x80) malformed_utf8_in_text();
    ch = (ch << 6) | (next & 0x3F);
  }
  return {ch, length};
}

// The byte of a character, printable bytes before the DOS glyphs of control bytes (as the run-time
// conversion does); ASCII stands for itself.
constexpr char cp852Byte(char32_t ch) {
  if (ch < 0x80) return static_cast<char>(ch);
  for (int b = 0x7F; b < 0x100; ++b)
    if (kCp852ToUnicode[static_cast<std::size_t>(b)] == ch) return static_cast<char>(b);
  for (int b = 1; b < 0x20; ++b)
    if (kCp852ToUnicode[static_cast<std::size_t>(b)] == ch) return static_cast<char>(b);
  no_cp852_form_for_this_character();
  return '?';
}

template <Utf8Literal Text>
constexpr std::size_t convertedLength() {
  std::size_t count = 0;
  constexpr std::size_t size = sizeof(Text.bytes) - 1;  // without the terminating zero
  for (std::size_t i = 0; i < size; ++count) i += decodeUtf8(Text.bytes + i, size - i).length;
  return count;
}

template <std::size_t N>
struct Bytes {
  char text[N]{};
};

template <Utf8Literal Text>
struct Converted {
  static constexpr std::size_t length = convertedLength<Text>();
  static constexpr Bytes<length + 1> bytes = [] {
    Bytes<length + 1> out{};
    constexpr std::size_t size = sizeof(Text.bytes) - 1;
    std::size_t o = 0;
    for (std::size_t i = 0; i < size;) {
      Decoded d = decodeUtf8(Text.bytes + i, size - i);
      out.text[o++] = cp852Byte(d.ch);
      i += d.length;
    }
    return out;
  }();
};

}  // namespace cp852_detail

namespace cp852_literals {

template <cp852_detail::Utf8Literal Text>
constexpr const auto& operator""_cp852() {
  return cp852_detail::Converted<Text>::bytes.text;
}

}  // namespace cp852_literals

}  // namespace rt
