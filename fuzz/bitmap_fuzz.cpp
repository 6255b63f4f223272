// Any bytes as a BMP file either give a picture of the size the header claims or none; nothing
// crashes, hangs, takes memory the file's claims do not justify, or reads outside the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "kvor/print/bitmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<kvor::Bitmap> picture = kvor::decodeBmp(bytes);
  if (picture && picture->pixels.size() != size_t(picture->width) * size_t(picture->height)) std::abort();
  // What a picture claims is bounded by its bytes, so no file takes memory its size does not justify.
  if (picture && picture->pixels.size() > kvor::kBmpPixelsPerByte * size) std::abort();
  return 0;
}
