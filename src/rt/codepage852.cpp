/*
 * Converts text between code page 852 bytes and UTF-8. Going out, each byte indexes
 * kCp852ToUnicode and appendUtf8 encodes the character found. Coming back, utf8ToCp852 decodes the
 * sequences itself and passes characters beyond ASCII to cp852FromUnicode, which searches a map
 * built from the same table on first use. Malformed input yields '?' and decoding carries on
 * behind it.
 */
#include "rt/codepage852.h"

#include <unordered_map>

#include "rt/codepage852_table.h"

namespace rt {
namespace {

const std::unordered_map<char32_t, unsigned char>& reverseTable() {
  static const auto table = [] {
    // emplace keeps an entry that is already there, so the order of the two loops decides which
    // byte wins.
    std::unordered_map<char32_t, unsigned char> m;
    // Printable bytes first so that a character present twice (the section sign is also the
    // glyph of 0x15) maps back to its printable byte.
    for (int b = 0x20; b < 0x100; ++b) m.emplace(kCp852ToUnicode[b], static_cast<unsigned char>(b));
    for (int b = 1; b < 0x20; ++b) m.emplace(kCp852ToUnicode[b], static_cast<unsigned char>(b));
    return m;
  }();
  return table;
}

}  // namespace

char32_t unicodeFromCp852(unsigned char byte) { return kCp852ToUnicode[byte]; }

unsigned char cp852FromUnicode(char32_t ch) {
  if (ch < 0x20) return static_cast<unsigned char>(ch);
  const auto& m = reverseTable();
  auto it = m.find(ch);
  return it == m.end() ? '?' : it->second;
}

void appendUtf8(std::string& out, char32_t ch) {
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | (ch >> 6));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | (ch >> 12));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (ch >> 18));
    out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
}

std::string cp852ToUtf8(std::string_view cp852) {
  std::string out;
  out.reserve(cp852.size() * 2);
  for (unsigned char b : cp852) appendUtf8(out, kCp852ToUnicode[b]);
  return out;
}

std::string utf8ToCp852(std::string_view utf8) {
  std::string out;
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    int extra = lead < 0x80             ? 0
                : (lead & 0xE0) == 0xC0 ? 1
                : (lead & 0xF0) == 0xE0 ? 2
                : (lead & 0xF8) == 0xF0 ? 3
                                        : -1;
    // A stray continuation byte, an invalid lead or a sequence cut short by the end of the text.
    if (extra < 0 || i + static_cast<size_t>(extra) >= utf8.size()) {
      out += '?';
      ++i;
      continue;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three extra
    // bytes. C4 85 gives 4, then 4 << 6 | 5 = U+0105.
    char32_t ch = extra == 0 ? lead : lead & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      unsigned char c = static_cast<unsigned char>(utf8[i + k]);
      if ((c & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      ch = (ch << 6) | (c & 0x3F);
    }
    if (!ok) {
      // Stepping past the lead alone lets the byte that broke the sequence be read afresh: C4 41
      // becomes "?A".
      out += '?';
      ++i;
      continue;
    }
    // ASCII bypasses the map, which holds byte 0x7F under its screen glyph and not under U+007F.
    out += static_cast<char>(ch < 0x80 ? static_cast<unsigned char>(ch) : cp852FromUnicode(ch));
    i += extra + 1;
  }
  return out;
}

}  // namespace rt
