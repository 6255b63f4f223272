/*
 * Converts a flag word to four bytes, lowest first, and back: 0x0102 becomes 02 01 00 00.
 */
#include "kvor/base/bits.h"

namespace kvor {

std::string BB2S(uint32_t flags) {
  std::string out(4, '\0');
  for (int i = 0; i < 4; ++i) out[static_cast<size_t>(i)] = static_cast<char>((flags >> (8 * i)) & 0xFF);
  return out;
}

uint32_t BS2B(std::string_view bytes) {
  uint32_t v = 0;
  // Bytes past the fourth are ignored.
  for (size_t i = 0; i < 4 && i < bytes.size(); ++i)
    v |= uint32_t(static_cast<unsigned char>(bytes[i])) << (8 * i);
  return v;
}

}  // namespace kvor
