/*
 * Checks the BMP reader by storing one small picture in many forms and comparing what decodeBmp
 * returns, or by spoiling a file and expecting no picture at all. The index table goes through
 * packRows into stored rows, the builders wrap those in a BmpFile with matching header fields, and
 * bytes() turns that into the file handed to the reader. Decoded pixels are 0xAARRGGBB with the
 * top row first, whatever the order in the file. Header fields and pixel data are set separately,
 * so a test that changes one has to change the other unless the mismatch is its point.
 */
#include "kvor/print/bitmap.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "bmp_writer.h"
#include "os/temp_root.h"

namespace kvor {
namespace {

using testing::BmpFile;
using testing::putLE;

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// The picture every form below stores: three by two, read from the top.
const std::vector<std::vector<int>> kIndexes = {{0, 1, 2}, {3, 0, 1}};
const std::vector<uint32_t> kPalette = {kRed, kGreen, kBlue, kWhite};
// Opaque alpha is added here because the palette holds plain 0xRRGGBB. The result is red, green,
// blue, then white, red, green.
std::vector<uint32_t> expectedPixels() {
  std::vector<uint32_t> out;
  for (const auto& row : kIndexes)
    for (int i : row) out.push_back(0xFF000000 | kPalette[size_t(i)]);
  return out;
}

// The stored rows: bottom-up unless asked otherwise, each padded to four bytes.
std::string packRows(int bits, bool topDown, const std::function<uint32_t(uint32_t)>& value) {
  std::string data;
  for (size_t r = 0; r < kIndexes.size(); ++r) {
    const auto& row = kIndexes[topDown ? r : kIndexes.size() - 1 - r];
    std::string bytes;
    uint64_t bit = 0;
    for (int i : row) {
      const uint32_t v = value(uint32_t(i));
      if (bits < 8) {
        if (bytes.size() <= bit / 8) bytes.push_back('\0');
        // Pixels narrower than a byte fill it from the high bits down. At 4 bits the shift is 4
        // for the first pixel and 0 for the second, so the row 0 1 2 becomes 0x01 0x20.
        bytes[bit / 8] = static_cast<char>(bytes[bit / 8] | v << (8 - bits - bit % 8));
      } else {
        putLE(bytes, bit / 8, v, bits / 8);
      }
      bit += uint64_t(bits);
    }
    // Rounds the row up to a multiple of four: three pixels take 9 bytes at 24 bits and become 12,
    // while 12 bytes at 32 bits stay as they are.
    bytes.resize((bytes.size() + 3) / 4 * 4, '\0');
    data += bytes;
  }
  return data;
}

std::string indexed(int bits, bool topDown = false) {
  return packRows(bits, topDown, [](uint32_t i) { return i; });
}
std::string direct(int bits, bool topDown = false) {
  return packRows(bits, topDown, [](uint32_t i) { return kPalette[i]; });
}

// The palette is filled up with black to the full 16 or 256 entries, because the count of colours
// used is not set here. A test that shortens the palette must set coloursUsed too, or the reader
// will look for the full table.
BmpFile paletted(int bits, uint32_t headerSize = 40) {
  BmpFile f;
  f.headerSize = headerSize;
  f.width = 3;
  f.height = 2;
  f.bits = uint16_t(bits);
  f.palette = kPalette;
  f.palette.resize(size_t(1) << bits, 0);
  f.pixels = indexed(bits);
  return f;
}

// A negative height marks rows stored from the top, so its sign and the order of the rows change
// together. At 32 bits the stored fourth byte is 0 although the expected alpha is 0xFF: the reader
// must not take it as alpha.
BmpFile trueColour(int bits, bool topDown = false) {
  BmpFile f;
  f.width = 3;
  f.height = topDown ? -2 : 2;
  f.bits = uint16_t(bits);
  f.pixels = direct(bits, topDown);
  return f;
}

// Compression 3 means that the masks say where each colour lies, so value must place its bits to
// suit them.
BmpFile withMasks(int bits, uint32_t headerSize, std::vector<uint32_t> masks,
                  const std::function<uint32_t(uint32_t)>& value) {
  BmpFile f;
  f.headerSize = headerSize;
  f.width = 3;
  f.height = 2;
  f.bits = uint16_t(bits);
  f.compression = 3;
  f.masks = std::move(masks);
  f.pixels = packRows(bits, false, value);
  return f;
}

// RGB of the palette colour as a 5-6-5 or 5-5-5 pixel, or as red in the low byte.
uint32_t as565(uint32_t i) {
  // Keeps the top 5, 6 and 5 bits of red, green and blue; pure green 0x00FF00 becomes 0x07E0. As
  // the palette's channels are only 0 or 0xFF, the reader has to widen a full 31 or 63 back to
  // exactly 255 for the pictures to match.
  const uint32_t c = kPalette[i];
  return (c >> 19 & 0x1F) << 11 | (c >> 10 & 0x3F) << 5 | (c >> 3 & 0x1F);
}
uint32_t as555(uint32_t i) {
  const uint32_t c = kPalette[i];
  return (c >> 19 & 0x1F) << 10 | (c >> 11 & 0x1F) << 5 | (c >> 3 & 0x1F);
}
uint32_t asRgbx(uint32_t i) {
  const uint32_t c = kPalette[i];
  return (c >> 16 & 0xFF) | (c & 0xFF00) | (c & 0xFF) << 16;
}

// A pair is a count and a colour; a zero count introduces a command: 0 0 ends the row, 0 1 ends
// the picture, 0 3 announces three literal pixels. Literals are padded to an even number of bytes,
// hence the 0 after 0 1 2 at 8 bits; at 4 bits they fill two bytes and need none. A 4-bit run
// alternates between the two halves of its byte, so 2, 0x01 draws 0 and then 1. The braces keep
// the zero bytes, where a string literal would end at the first.
BmpFile runLength(int bits) {
  BmpFile f = paletted(bits);
  f.compression = bits == 8 ? 1 : 2;
  // Bottom row 3 0 1 as runs of one colour, then the top row 0 1 2 given pixel by pixel.
  f.pixels = bits == 8 ? std::string{1, 3, 1, 0, 1, 1, 0, 0, 0, 3, 0, 1, 2, 0, 0, 1}
                       : std::string{1, 0x30, 2, 0x01, 0, 0, 0, 3, 0x01, 0x20, 0, 1};
  return f;
}

BmpFile changed(BmpFile f, const std::function<void(BmpFile&)>& change) {
  change(f);
  return f;
}

TEST(BitmapReader, EveryStoredFormGivesThePicture) {
  struct Case {
    const char* name;
    BmpFile file;
  };
  const Case cases[] = {
      {"4 bits", paletted(4)},
      {"8 bits", paletted(8)},
      {"8 bits, a palette of the colours used only", changed(paletted(8),
                                                             [](BmpFile& f) {
                                                               // Four entries instead of 256 also move the pixels
                                                               // 1008 bytes forward, so this shows that the reader
                                                               // follows the stated count.
                                                               f.palette = kPalette;
                                                               f.coloursUsed = 4;
                                                             })},
      {"8 bits, top-down", changed(paletted(8),
                                   [](BmpFile& f) {
                                     f.height = -2;
                                     f.pixels = indexed(8, true);
                                   })},
      {"8 bits, core header", paletted(8, 12)},
      {"4 bits, v5 header", paletted(4, 124)},
      {"24 bits", trueColour(24)},
      {"24 bits, top-down", trueColour(24, true)},
      {"24 bits, core header", changed(trueColour(24), [](BmpFile& f) { f.headerSize = 12; })},
      {"32 bits", trueColour(32)},
      {"32 bits, v4 header", changed(trueColour(32), [](BmpFile& f) { f.headerSize = 108; })},
      {"16 bits, 5-5-5", changed(trueColour(16), [](BmpFile& f) { f.pixels = packRows(16, false, as555); })},
      {"16 bits, bit fields 5-6-5 after the header", withMasks(16, 40, {0xF800, 0x07E0, 0x001F}, as565)},
      {"32 bits, bit fields in a v5 header, red lowest",
       withMasks(32, 124, {0x000000FF, 0x0000FF00, 0x00FF0000}, asRgbx)},
      {"32 bits, bit fields in a v2 header",
       withMasks(32, 52, {0xFF0000, 0xFF00, 0xFF}, [](uint32_t i) { return kPalette[i]; })},
      {"8 bits, run-length", runLength(8)},
      {"4 bits, run-length", runLength(4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Bitmap> b = decodeBmp(c.file.bytes());
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->width, 3);
    EXPECT_EQ(b->height, 2);
    EXPECT_EQ(b->pixels, expectedPixels());
  }
}

// Written out byte by byte, so that it does not depend on packRows. The pixels start at 14 + 40 +
// 8 = 62. The ninth pixel is the high bit of the row's second byte: 0x7F 0x80 reads as one 0 and
// eight 1s.
TEST(BitmapReader, OneBitPictureSpeltOut) {
  // 9 pixels wide, so that a row takes two bytes and two of padding; black and white swapped in
  // the palette.
  const std::string file = std::string("BM", 2) + std::string{62 + 8, 0, 0, 0, 0, 0, 0, 0, 62, 0, 0, 0} +
                           std::string{40, 0, 0, 0, 9, 0, 0, 0, 2, 0, 0, 0, 1, 0, 1, 0} +
                           std::string(24, '\0') +
                           testing::bytesOf({0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}) +  // 0 white, 1 black
                           testing::bytesOf({0x80, 0, 0, 0}) +                    // bottom: black, 8 white
                           testing::bytesOf({0x7F, 0x80, 0, 0});                  // top: white, 8 black
  const std::optional<Bitmap> b = decodeBmp(file);
  ASSERT_TRUE(b.has_value());
  constexpr uint32_t W = 0xFFFFFFFF, K = 0xFF000000;
  EXPECT_EQ(b->pixels, (std::vector<uint32_t>{W, K, K, K, K, K, K, K, K, K, W, W, W, W, W, W, W, W}));
}

TEST(BitmapReader, WhatTheFileLeavesOpen) {
  constexpr uint32_t R = 0xFFFF0000, G = 0xFF00FF00, K = 0xFF000000;
  struct Case {
    const char* name;
    BmpFile file;
    std::vector<uint32_t> pixels;
  };
  // Black for a missing colour is opaque, while a pixel never drawn is 0, fully transparent. In
  // the move case 0 2 1 1 goes one right and one up from the bottom left, so the single green
  // pixel lands in the middle of the top row. In the last case one red pixel is followed by a row
  // end, then one green pixel by the end of the picture; the rest of both rows stays clear.
  const Case cases[] = {
      // A palette shorter than the bits allow: a colour past it is black.
      {"a colour past the palette",
       changed(paletted(8),
               [](BmpFile& f) {
                 f.palette = {kRed, kGreen};
                 f.coloursUsed = 2;
               }),
       {R, G, K, K, R, G}},
      // Pixels a run-length file skips with a move, an early row end or the picture's end stay
      // clear.
      {"skipped by a move",
       changed(runLength(8), [](BmpFile& f) { f.pixels = std::string{0, 2, 1, 1, 1, 1, 0, 1}; }),
       {0, G, 0, 0, 0, 0}},
      {"ended early",
       changed(runLength(8), [](BmpFile& f) { f.pixels = std::string{1, 0, 0, 0, 1, 1, 0, 1}; }),
       {G, 0, 0, R, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<Bitmap> b = decodeBmp(c.file.bytes());
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->pixels, c.pixels);
  }
}

TEST(BitmapReader, EveryCutOfAFileIsNoPicture) {
  for (const BmpFile& f : {paletted(4), paletted(8, 12), trueColour(24),
                           withMasks(16, 40, {0xF800, 0x07E0, 0x1F}, as565), runLength(8), runLength(4)}) {
    const std::string whole = f.bytes();
    // Without this, a file refused for some other reason would pass every cut below. The cuts
    // include those that lose only row padding or the closing 0 1 of a run-length file; these too
    // must give no picture.
    ASSERT_TRUE(decodeBmp(whole).has_value());
    for (size_t n = 0; n < whole.size(); ++n) {
      // A copy of its own, so that a read past the cut is a read past the buffer for the sanitizer.
      const std::string cut = whole.substr(0, n);
      EXPECT_FALSE(decodeBmp(cut).has_value()) << "cut at " << n;
    }
  }
}

TEST(BitmapReader, HostileFilesAreNoPicture) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const auto file = [](BmpFile f, const std::function<void(BmpFile&)>& change) {
    change(f);
    return f.bytes();
  };
  // Overwrites bytes of the finished file, for values the builder would work out itself: offset 10
  // holds the start of the pixels, offset 14 the header size. The other helper changes the fields
  // before the file is put together.
  const auto patched = [](std::string bytes, uint64_t at, uint64_t value, int width) {
    putLE(bytes, at, value, width);
    return bytes;
  };
  const std::string rle8 = runLength(8).bytes();
  // Start of the run data behind file header, info header and full palette, 1078. Byte 0 there is
  // the first run's count and byte 9 the count of the literals; setting either to 4 overruns the
  // row of three.
  const uint64_t rleData = 14 + 40 + 256 * 4;
  const Case cases[] = {
      {"nothing", ""},
      {"only the mark", "BM"},
      {"no bitmap", "GIF89a" + std::string(64, 'x')},
      {"all NUL bytes", std::string(4096, '\0')},
      {"NUL bytes after the mark", "BM" + std::string(4096, '\0')},
      {"a header size it does not know", patched(trueColour(24).bytes(), 14, 64, 4)},
      {"a header size past the file", patched(trueColour(24).bytes(), 14, 0xFFFFFFFF, 4)},
      {"a header longer than the file", patched(trueColour(24).bytes(), 14, 124, 4)},
      {"no width", file(trueColour(24), [](BmpFile& f) { f.width = 0; })},
      {"no height", file(trueColour(24), [](BmpFile& f) { f.height = 0; })},
      {"a negative width", file(trueColour(24), [](BmpFile& f) { f.width = -3; })},
      {"the most negative height", file(trueColour(24), [](BmpFile& f) { f.height = INT_MIN; })},
      {"a width past what a page takes", file(trueColour(24), [](BmpFile& f) { f.width = 40000; })},
      {"sides whose product overflows 32 bits", file(trueColour(32),
                                                     [](BmpFile& f) {
                                                       // Multiplied in 32 bits these sides wrap round to 1,
                                                       // which would pass for a tiny picture; the check has
                                                       // to use a wider type or test each side first.
                                                       f.width = 0x7FFFFFFF;
                                                       f.height = 0x7FFFFFFF;
                                                     })},
      {"more pixels than any form needs, in a few bytes of runs", file(runLength(8),
                                                                       [](BmpFile& f) {
                                                                         // The data is a proper end mark, which elsewhere
                                                                         // just leaves pixels clear, so the refusal has to
                                                                         // come from the sides: 8192 by 8192 is over 67
                                                                         // million pixels.
                                                                         f.width = 8192;
                                                                         f.height = 8192;
                                                                         f.pixels = std::string{0, 1};
                                                                       })},
      {"thirty million pixels claimed by two bytes of runs", file(runLength(8),
                                                                  [](BmpFile& f) {
                                                                    f.width = 5000;
                                                                    f.height = 6000;
                                                                    f.pixels = std::string{0, 1};
                                                                  })},
      {"a size far past the file", file(trueColour(24),
                                        [](BmpFile& f) {
                                          f.width = 5000;
                                          f.height = 5000;
                                        })},
      {"two planes", file(trueColour(24), [](BmpFile& f) { f.planes = 2; })},
      {"no bits", file(trueColour(24), [](BmpFile& f) { f.bits = 0; })},
      {"2 bits", file(paletted(4), [](BmpFile& f) { f.bits = 2; })},
      {"64 bits", file(trueColour(32), [](BmpFile& f) { f.bits = 64; })},
      {"16 bits under a core header", file(trueColour(16), [](BmpFile& f) { f.headerSize = 12; })},
      {"a palette larger than the bits allow", file(paletted(4), [](BmpFile& f) { f.coloursUsed = 17; })},
      {"a palette count past 32 bits", file(paletted(8), [](BmpFile& f) { f.coloursUsed = 0xFFFFFFFF; })},
      {"a palette larger than the file", file(paletted(8),
                                              [](BmpFile& f) {
                                                f.palette = kPalette;
                                                f.coloursUsed = 200;
                                              })},
      {"pixels that begin past the file", patched(trueColour(24).bytes(), 10, 0xFFFFFF00, 4)},
      {"pixels that begin inside the headers", patched(trueColour(24).bytes(), 10, 20, 4)},
      {"pixel data shorter than the rows", trueColour(24).bytes().substr(0, 14 + 40 + 12)},
      {"JPEG inside", file(trueColour(24), [](BmpFile& f) { f.compression = 4; })},
      {"PNG inside", file(trueColour(24), [](BmpFile& f) { f.compression = 5; })},
      {"run-length at 24 bits", file(trueColour(24), [](BmpFile& f) { f.compression = 1; })},
      {"4-bit runs at 8 bits", file(paletted(8), [](BmpFile& f) { f.compression = 2; })},
      {"run-length top-down", file(runLength(8), [](BmpFile& f) { f.height = -2; })},
      {"bit fields at 24 bits", file(trueColour(24), [](BmpFile& f) { f.compression = 3; })},
      {"overlapping masks", file(withMasks(16, 40, {0xF800, 0x0FE0, 0x1F}, as565), [](BmpFile&) {})},
      {"a mask with a gap", file(withMasks(16, 40, {0xF801, 0x07E0, 0x1E}, as565), [](BmpFile&) {})},
      {"a run past the row's end", patched(rle8, rleData, 4, 1)},
      {"4-bit run past the row's end", file(runLength(4), [](BmpFile& f) { f.pixels[0] = 4; })},
      {"literal pixels past the row's end", patched(rle8, rleData + 9, 4, 1)},
      {"literal pixels past the data", file(runLength(8),
                                            [](BmpFile& f) {
                                              // Announces 255 literals and supplies two. bytesOf
                                              // is used because 0xFF does not fit a signed char
                                              // inside std::string's braces.
                                              f.pixels = testing::bytesOf({0, 0xFF, 1, 2});
                                            })},
      {"a move past the right edge",
       file(runLength(8), [](BmpFile& f) { f.pixels = std::string{0, 2, 4, 0, 0, 1}; })},
      {"a move past the top",
       file(runLength(8), [](BmpFile& f) { f.pixels = std::string{0, 2, 0, 3, 0, 1}; })},
      {"a move cut by the file's end", file(runLength(8),
                                            [](BmpFile& f) {
                                              f.pixels = std::string{0, 2, 1};
                                            })},
      {"a row past the top",
       file(runLength(8), [](BmpFile& f) { f.pixels = std::string{0, 0, 0, 0, 1, 0, 0, 1}; })},
      {"row ends past the top",
       file(runLength(8), [](BmpFile& f) { f.pixels = std::string{0, 0, 0, 0, 0, 0, 0, 1}; })},
      {"no end of the picture",
       file(runLength(8), [](BmpFile& f) { f.pixels = std::string{3, 0, 0, 0, 3, 1}; })},
  };
  // The last run-length cases turn on position and ending: a third row end leaves a picture of two
  // rows even if nothing is drawn there, and runs that fill both rows are still refused without
  // the closing 0 1.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(decodeBmp(c.bytes).has_value());
  }
}

class BitmapFileTest : public os::testing::TempRoot {};

// The file is stored as LOGO.BMP and asked for in small letters with backslashes, so the path must
// be resolved without regard to case. A missing file, a file of two bytes and a folder all give an
// empty result.
TEST_F(BitmapFileTest, LoadedByItsDosPath) {
  put("FORMY/LOGO.BMP", trueColour(24).bytes());
  put("FORMY/ZLY.BMP", "BM");
  const std::optional<Bitmap> b = loadBmp("\\FORMY\\logo.bmp");
  ASSERT_TRUE(b.has_value());
  EXPECT_EQ(b->pixels, expectedPixels());
  EXPECT_FALSE(loadBmp("\\FORMY\\BRAK.BMP").has_value());
  EXPECT_FALSE(loadBmp("\\FORMY\\ZLY.BMP").has_value());
  EXPECT_FALSE(loadBmp("\\FORMY").has_value());  // a folder
}

}  // namespace
}  // namespace kvor
