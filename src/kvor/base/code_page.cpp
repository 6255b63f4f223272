#include "kvor/base/code_page.h"

#include <array>
#include <cstdint>

namespace kvor {

namespace {
constexpr int kColumns = 20;
constexpr int kOverstrike = 3;
constexpr int kPlain = 4;

// One row per code, one column per character; the same column stands for the same character in
// every row: a, c, e, l, n, o, s, z-acute, z-dot with their marks, the box lines - and |, then the
// capitals in the same order.  The overstrike row holds the mark printed over the plain letter.
constexpr std::array<std::array<uint8_t, kColumns>, 6> kRows = {{
    // Windows-1250
    {0xB9, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0x9C, 0x9F, 0xBF, 0x97,
     0x7C, 0xA5, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0x8C, 0x8F, 0xAF},
    // code page 852
    {0xA5, 0x86, 0xA9, 0x88, 0xE4, 0xA2, 0x98, 0xAB, 0xBE, 0xC4,
     0xB3, 0xA4, 0x8F, 0xA8, 0x9D, 0xE3, 0xE0, 0x97, 0x8D, 0xBD},
    // overstrike marks
    {0x2C, 0x27, 0x2C, 0x2F, 0x27, 0x27, 0x27, 0x27, 0x27, 0xC4,
     0xB3, 0x2C, 0x27, 0x2C, 0x2F, 0x27, 0x27, 0x27, 0x27, 0x27},
    // plain letters
    {0x61, 0x63, 0x65, 0x6C, 0x6E, 0x6F, 0x73, 0x7A, 0x7A, 0xC4,
     0xB3, 0x41, 0x43, 0x45, 0x4C, 0x4E, 0x4F, 0x53, 0x5A, 0x5A},
    // ISO-8859-2
    {0xB1, 0xE6, 0xEA, 0xB3, 0xF1, 0xF3, 0xB6, 0xBC, 0xBF, 0xC4,
     0xB3, 0xA1, 0xC6, 0xCA, 0xA3, 0xD1, 0xD3, 0xA6, 0xAC, 0xAF},
    // Mazovia
    {0x86, 0x8D, 0x91, 0x92, 0xA4, 0xA2, 0x9E, 0xA6, 0xA7, 0xC4,
     0xB3, 0x8F, 0x95, 0x90, 0x9C, 0xA5, 0xA3, 0x98, 0xA0, 0xA1},
}};

// For each byte, the first column of the source row that holds it, or -1.
std::array<int, 256> columnsOf(int code) {
  std::array<int, 256> column;
  column.fill(-1);
  for (int c = kColumns - 1; c >= 0; --c) column[kRows[code - 1][c]] = c;
  return column;
}
}  // namespace

std::string CPXCHANGE(std::string_view text, int from, int to, int* added) {
  if (added) *added = 0;
  if (text.empty() || to < 1 || to > 6 || from < 1 || from > 6) return std::string(text);
  const std::array<int, 256> column = columnsOf(from);
  const bool overstrike = to == kOverstrike;
  size_t convertible = 0;
  if (overstrike)
    for (unsigned char b : text) convertible += column[b] >= 0;
  std::string out;
  out.reserve(text.size() + 2 * convertible);
  for (unsigned char b : text) {
    int c = column[b];
    if (c < 0) {
      out += static_cast<char>(b);
    } else if (overstrike) {
      out += static_cast<char>(kRows[kPlain - 1][c]);
      out += '\x08';
      out += static_cast<char>(kRows[kOverstrike - 1][c]);
    } else {
      out += static_cast<char>(kRows[to - 1][c]);
    }
  }
  if (added) *added = static_cast<int>(out.size() - text.size());
  return out;
}

}  // namespace kvor
