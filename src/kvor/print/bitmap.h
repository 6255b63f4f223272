// The platform's bitmap object: a Windows BMP file (a form's logo, a signature) read into pixels that
// a page printer can draw into a rectangle of character cells.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kvor {

struct Bitmap {
  int width = 0;
  int height = 0;
  // Rows from the top, each pixel 0xAARRGGBB.  Pixels the file colours are opaque; pixels a
  // run-length file skips are transparent (0), so the paper shows through them.
  std::vector<uint32_t> pixels;
};

// The most pixels a picture may claim for each byte of its file.  A run-length pair of two bytes
// colours at most 255 pixels; a header claiming more than its runs can give is refused before any
// memory is taken for it (a picture of 1,080 bytes asked for 149 MB).
inline constexpr uint64_t kBmpPixelsPerByte = 128;

// The picture a BMP file's bytes hold, or nothing when they hold none this reader takes: a reader of
// outside files, it never reads past the bytes it is given and never believes a size it cannot see.
std::optional<Bitmap> decodeBmp(std::string_view bytes);

// The picture of a BMP file (a DOS path), or nothing when it cannot be read, is no ordinary file or
// holds no picture.
std::optional<Bitmap> loadBmp(std::string_view dosPath);

}  // namespace kvor
