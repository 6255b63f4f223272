// Test helper: writes code page 852 text from readable UTF-8 source (Polish letters only).
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace rt::testing {

// Bytes below 0x80 are the same in both encodings and are copied; anything else must be one of the
// 18 letters in the table, or the function throws so that a mistyped test text cannot pass
// unnoticed.
inline std::string cp852(std::string_view utf8) {
  struct Letter {
    const char* utf8;
    char byte;
  };
  static const Letter letters[] = {
      {"ą", '\xA5'}, {"ć", '\x86'}, {"ę", '\xA9'}, {"ł", '\x88'}, {"ń", '\xE4'}, {"ó", '\xA2'},
      {"ś", '\x98'}, {"ź", '\xAB'}, {"ż", '\xBE'}, {"Ą", '\xA4'}, {"Ć", '\x8F'}, {"Ę", '\xA8'},
      {"Ł", '\x9D'}, {"Ń", '\xE3'}, {"Ó", '\xE0'}, {"Ś", '\x97'}, {"Ź", '\x8D'}, {"Ż", '\xBD'},
  };
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    if (static_cast<unsigned char>(utf8[i]) < 0x80) {
      out += utf8[i++];
      continue;
    }
    bool found = false;
    for (const auto& l : letters) {
      std::string_view u(l.utf8);
      // Near the end substr returns a shorter view, which simply does not match.
      if (utf8.substr(i, u.size()) == u) {
        out += l.byte;
        // Skips the whole UTF-8 sequence: "Ż" takes two bytes in and gives one, 0xBD, out.
        i += u.size();
        found = true;
        break;
      }
    }
    if (!found) throw std::invalid_argument("not a Polish letter in test text");
  }
  return out;
}

}  // namespace rt::testing
