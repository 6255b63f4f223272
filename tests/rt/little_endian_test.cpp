/*
 * Checks that numbers are stored lowest byte first and read back unchanged. The first test
 * compares the stored bytes with fixed ones, the second sends values through store and load, and
 * the third reads from inside a longer text. The fixed bytes matter because a round trip alone
 * would also pass if store and load shared the same wrong order.
 */
#include "rt/little_endian.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace rt {
namespace {

// Takes int, so that bytes above 0x7F can be listed without a cast at each call.
std::string bytesOf(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

TEST(LittleEndian, WritesLowestByteFirst) {
  struct Case {
    const char* name;
    std::string written;
    std::string expected;
  };
  // The bytes one of the store functions puts down for a value.
  auto written = [](auto store, auto value) {
    // The buffer is exactly as long as the value, so the comparison covers the length as well as
    // the order.
    std::string b(sizeof value, '\0');
    store(b.data(), value);
    return b;
  };
  const Case cases[] = {
      {"16 bits", written(storeLE16, uint16_t{0x1234}), bytesOf({0x34, 0x12})},
      {"16 bits, high bit set", written(storeLE16, uint16_t{0xFF01}), bytesOf({0x01, 0xFF})},
      {"32 bits", written(storeLE32, uint32_t{0x89ABCDEF}), bytesOf({0xEF, 0xCD, 0xAB, 0x89})},
      {"64 bits", written(storeLE64, uint64_t{0x0102030405060708ULL}), bytesOf({8, 7, 6, 5, 4, 3, 2, 1})},
      {"double 1.0", written(storeLEDouble, 1.0), bytesOf({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
      {"double -2.5", written(storeLEDouble, -2.5), bytesOf({0, 0, 0, 0, 0, 0, 0x04, 0xC0})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.written, c.expected);
  }
}

TEST(LittleEndian, ReadsBackWhatWasWritten) {
  // Bytes above 0x7F in every position catch a sign extension of char.
  for (uint32_t v : {0u, 1u, 0x80u, 0xFFu, 0x8000u, 0x80808080u, 0xFFFFFFFFu, 0x7F00FF80u}) {
    SCOPED_TRACE(v);
    unsigned char b[4];
    storeLE32(b, v);
    EXPECT_EQ(loadLE32(b), v);
    // The cast keeps the low 16 bits: 0x7F00FF80 is stored as 0xFF80.
    storeLE16(b, static_cast<uint16_t>(v));
    EXPECT_EQ(loadLE16(b), static_cast<uint16_t>(v));
  }
  for (uint64_t v : {0ULL, 0x8000000000000000ULL, 0xFFFFFFFFFFFFFFFFULL, 0x0123456789ABCDEFULL}) {
    char b[8];
    storeLE64(b, v);
    EXPECT_EQ(loadLE64(b), v);
  }
  for (double d : {0.0, -0.0, 3.14159, -1e300, std::numeric_limits<double>::denorm_min()}) {
    char b[8];
    storeLEDouble(b, d);
    // -0.0 == 0.0 is true, so a lost sign of zero shows only here.
    EXPECT_EQ(std::signbit(loadLEDouble(b)), std::signbit(d));
    EXPECT_EQ(loadLEDouble(b), d);
  }
}

TEST(LittleEndian, ReadsAtAnOffsetOfAText) {
  // 0xAA and 0xBB frame the data, so a load at a wrong offset picks one of them up. The load at
  // offset 2 takes the last four bytes and so includes 0xBB.
  const std::string bytes = bytesOf({0xAA, 0x01, 0x02, 0x03, 0x04, 0xBB});
  EXPECT_EQ(loadLE16(bytes, 1), 0x0201);
  EXPECT_EQ(loadLE32(bytes, 1), 0x04030201u);
  EXPECT_EQ(loadLE32(bytes, 2), 0xBB040302u);
}

}  // namespace
}  // namespace rt
