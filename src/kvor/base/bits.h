// Bit flags: a whole number holding up to 32 flags, and its 4-byte little-endian form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kvor {

inline uint32_t BNEW() { return 0; }
inline uint32_t BON(uint32_t flags, uint32_t bits) { return flags | bits; }
inline uint32_t BOFF(uint32_t flags, uint32_t bits) { return flags & ~bits; }
inline bool BISON(uint32_t flags, uint32_t bits) { return (flags & bits) != 0; }
std::string BB2S(uint32_t flags);
// Reads the 4-byte form; missing bytes count as zero.
uint32_t BS2B(std::string_view bytes);

}  // namespace kvor
