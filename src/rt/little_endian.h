// Fixed-width little-endian numbers inside byte buffers: the one way the file codecs (tables, memo
// files, indexes, memory-variable files) read and write them, whatever the byte order of the machine.
// The caller makes sure the bytes are there; nothing here checks a length.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rt {

namespace le_detail {
template <class T>
T load(const void* at) {
  const auto* p = static_cast<const unsigned char*>(at);
  T v = 0;
  for (size_t i = sizeof(T); i-- > 0;) v = static_cast<T>(static_cast<T>(v << 8) | p[i]);
  return v;
}

template <class T>
void store(void* at, T v) {
  auto* p = static_cast<unsigned char*>(at);
  for (size_t i = 0; i < sizeof(T); ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
}  // namespace le_detail

inline uint16_t loadLE16(const void* at) { return le_detail::load<uint16_t>(at); }
inline uint32_t loadLE32(const void* at) { return le_detail::load<uint32_t>(at); }
inline uint64_t loadLE64(const void* at) { return le_detail::load<uint64_t>(at); }
// An IEEE 754 double stored as its eight bytes, lowest first.
inline double loadLEDouble(const void* at) { return std::bit_cast<double>(loadLE64(at)); }

inline void storeLE16(void* at, uint16_t v) { le_detail::store(at, v); }
inline void storeLE32(void* at, uint32_t v) { le_detail::store(at, v); }
inline void storeLE64(void* at, uint64_t v) { le_detail::store(at, v); }
inline void storeLEDouble(void* at, double v) { storeLE64(at, std::bit_cast<uint64_t>(v)); }

// The same reads from bytes held in a text, at a byte offset.
inline uint16_t loadLE16(std::string_view bytes, size_t at) { return loadLE16(bytes.data() + at); }
inline uint32_t loadLE32(std::string_view bytes, size_t at) { return loadLE32(bytes.data() + at); }
inline double loadLEDouble(std::string_view bytes, size_t at) { return loadLEDouble(bytes.data() + at); }

}  // namespace rt
