// Small BMP files written by the tests, in every form the bitmap reader takes, so that a case names
// only what it changes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace kvor::testing {

// Raw bytes by their values (0 to 255), as a file holds them.
inline std::string bytesOf(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += static_cast<char>(v);
  return s;
}

inline void putLE(std::string& s, uint64_t at, uint64_t value, int bytes) {
  if (s.size() < at + uint64_t(bytes)) s.resize(at + uint64_t(bytes), '\0');
  for (int i = 0; i < bytes; ++i) s[at + uint64_t(i)] = static_cast<char>(value >> (8 * i) & 0xFF);
}

struct BmpFile {
  uint32_t headerSize = 40;  // 12 core, 40 information, 52, 56, 108 (v4), 124 (v5)
  int32_t width = 0, height = 0;
  uint16_t bits = 24;
  uint16_t planes = 1;
  uint32_t compression = 0;
  uint32_t coloursUsed = 0;
  std::vector<uint32_t> palette;  // 0xRRGGBB
  std::vector<uint32_t> masks;    // red, green, blue: written for bit fields
  std::string pixels;             // the pixel data as stored
  int64_t pixelOffset = -1;       // -1: right after the palette

  std::string bytes() const {
    std::string s;
    const bool core = headerSize == 12;
    s += "BM";
    putLE(s, 14, headerSize, 4);
    if (core) {
      putLE(s, 18, uint32_t(width), 2);
      putLE(s, 20, uint32_t(height), 2);
      putLE(s, 22, planes, 2);
      putLE(s, 24, bits, 2);
    } else {
      putLE(s, 18, uint32_t(width), 4);
      putLE(s, 22, uint32_t(height), 4);
      putLE(s, 26, planes, 2);
      putLE(s, 28, bits, 2);
      putLE(s, 30, compression, 4);
      putLE(s, 34, pixels.size(), 4);
      putLE(s, 46, coloursUsed, 4);
      putLE(s, 14 + headerSize - 1, 0, 1);
    }
    uint64_t at = 14 + headerSize;
    if (!masks.empty()) {
      const uint64_t masksAt = headerSize == 40 ? at : 14 + 40;
      for (size_t i = 0; i < masks.size(); ++i) putLE(s, masksAt + 4 * i, masks[i], 4);
      if (headerSize == 40) at += 4 * masks.size();
    }
    for (uint32_t c : palette) {
      putLE(s, at, c, core ? 3 : 4);
      at += core ? 3 : 4;
    }
    const uint64_t offset = pixelOffset >= 0 ? uint64_t(pixelOffset) : at;
    putLE(s, 10, offset, 4);
    if (s.size() < offset) s.resize(offset, '\0');
    s.replace(offset, std::string::npos, pixels);
    putLE(s, 2, s.size(), 4);
    return s;
  }
};

}  // namespace kvor::testing
