#include "rt/collation.h"

#include <array>

namespace rt {

namespace {

// Code page 852 bytes of the Polish letters, each paired with the ASCII letter it follows.  Where
// two letters follow the same base they are listed in their own order (Ź before Ż).
struct PolishLetter {
  uint8_t base;
  uint8_t byte;
};
constexpr PolishLetter kPolishLetters[] = {
    {'A', 0xA4}, {'C', 0x8F}, {'E', 0xA8}, {'L', 0x9D}, {'N', 0xE3}, {'O', 0xE0},
    {'S', 0x97}, {'Z', 0x8D}, {'Z', 0xBD}, {'a', 0xA5}, {'c', 0x86}, {'e', 0xA9},
    {'l', 0x88}, {'n', 0xE4}, {'o', 0xA2}, {'s', 0x98}, {'z', 0xAB}, {'z', 0xBE},
};

bool isPolishLetter(unsigned byte) {
  for (const auto& p : kPolishLetters)
    if (p.byte == byte) return true;
  return false;
}

// Ranks are handed out in order: bytes 0..127 in their own order with the Polish letters slotted
// in after their base letters, then the remaining upper bytes in their own order, 255 last.
std::array<uint8_t, 256> buildWeights() {
  std::array<uint8_t, 256> weight{};
  unsigned next = 0;
  for (unsigned b = 0; b < 128; ++b) {
    weight[b] = static_cast<uint8_t>(next++);
    for (const auto& p : kPolishLetters)
      if (p.base == b) weight[p.byte] = static_cast<uint8_t>(next++);
  }
  for (unsigned b = 128; b < 255; ++b)
    if (!isPolishLetter(b)) weight[b] = static_cast<uint8_t>(next++);
  weight[255] = static_cast<uint8_t>(next);
  return weight;
}

const std::array<uint8_t, 256>& weights() {
  static const std::array<uint8_t, 256> table = buildWeights();
  return table;
}

}  // namespace

uint8_t collationWeight(uint8_t byte) { return weights()[byte]; }

int collate(std::string_view a, std::string_view b) {
  const auto& w = weights();
  size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    int d = int(w[uint8_t(a[i])]) - int(w[uint8_t(b[i])]);
    if (d != 0) return d;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

std::string collationKey(std::string_view text) {
  const auto& w = weights();
  std::string key(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) key[i] = static_cast<char>(w[uint8_t(text[i])]);
  return key;
}

}  // namespace rt
