// The Polish character order of code page 852 used for text comparison and index keys: each Polish
// letter sorts right after its base letter, the blank below every printable character and the byte
// 255 above everything (callers seek "key" + chr(255) to land after a whole block of keys).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

// The rank of a byte in the Polish order; distinct bytes have distinct weights.
uint8_t collationWeight(uint8_t byte);

// <0, 0 or >0 as a sorts before, with or after b: byte by byte by weight, a prefix first.
int collate(std::string_view a, std::string_view b);

// The text with every byte replaced by its weight, so that keys compare with memcmp.
std::string collationKey(std::string_view text);

}  // namespace rt
