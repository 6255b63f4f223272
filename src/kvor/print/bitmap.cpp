// Windows BMP files, as the public format description gives them.  Every number is little-endian.
//
// File header, 14 bytes:
//   0  "BM"
//   2  file size (not trusted: the bytes present are)
//   6  two reserved words
//   10 offset of the pixel data from the start of the file
// Information header at 14; its first four bytes give its size, which tells its form:
//   12  core header: 4 width (16 bits), 6 height (16 bits, rows bottom-up), 8 planes, 10 bits per
//       pixel (1, 4, 8, 24); its palette entries are 3 bytes (blue, green, red)
//   40, 52, 56, 108, 124  information header and its longer forms: 4 width (32 bits), 8 height
//       (32 bits, signed: negative means rows top-down), 12 planes, 14 bits per pixel (1, 4, 8, 16,
//       24, 32), 16 compression, 20 image size, 24 and 28 resolution, 32 colours used (0: all that
//       the bits allow), 36 colours important; from 52 on the red, green and blue masks stand at 40,
//       44 and 48; a 40-byte header with bit fields is followed by the three masks instead.  Palette
//       entries are 4 bytes (blue, green, red, unused).
// The palette follows the header (and masks).  Compression: 0 none, 1 RLE8 (8 bits), 2 RLE4
// (4 bits), 3 bit fields (16 and 32 bits).  An uncompressed row is padded to a multiple of 4 bytes.
// Run-length data is pairs: a count and a colour (RLE4: two colours taken in turn), or 0 and an
// escape: 0 end of row, 1 end of picture, 2 a move right and up by the next two bytes, 3 to 255 that
// many colours given one by one, padded to a 16-bit boundary.
#include "kvor/print/bitmap.h"

#include <bit>
#include <string>

#include "os/file.h"

namespace kvor {

namespace {

// The page printer's surfaces take no side longer than this.
constexpr int64_t kMaxSide = 32767;
// A picture past this many pixels is no form's bitmap; its memory would not be worth the risk.
constexpr int64_t kMaxPixels = int64_t{1} << 25;
// Larger than any file that holds a picture of that many pixels.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 28;

constexpr uint32_t kOpaque = 0xFF000000;
constexpr uint32_t kNone = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

class Bytes {
 public:
  explicit Bytes(std::string_view b) : b_(b) {}
  size_t size() const { return b_.size(); }
  bool has(uint64_t at, uint64_t n) const { return at <= b_.size() && n <= b_.size() - at; }
  uint8_t u8(uint64_t at) const { return static_cast<uint8_t>(b_[at]); }
  uint32_t u16(uint64_t at) const { return u8(at) | uint32_t{u8(at + 1)} << 8; }
  uint32_t u32(uint64_t at) const { return u16(at) | u16(at + 2) << 16; }
  int32_t i32(uint64_t at) const { return static_cast<int32_t>(u32(at)); }

 private:
  std::string_view b_;
};

// One colour channel of a pixel read through its mask, widened or narrowed to 8 bits.
struct Channel {
  uint32_t mask = 0;
  int shift = 0, bits = 0;
  uint32_t of(uint32_t pixel) const {
    if (bits == 0) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    return v * 255 / ((uint32_t{1} << bits) - 1);
  }
};

// A mask is one run of set bits (or none); anything else is no colour this reader can take.
std::optional<Channel> channel(uint32_t mask) {
  Channel c;
  c.mask = mask;
  if (mask == 0) return c;
  c.shift = std::countr_zero(mask);
  c.bits = std::popcount(mask);
  if (c.shift + c.bits != 32 - std::countl_zero(mask)) return std::nullopt;
  return c;
}

struct Header {
  int64_t width = 0, height = 0;
  bool topDown = false;
  int bits = 0;
  uint32_t compression = kNone;
  uint64_t pixelsAt = 0;
  uint64_t paletteAt = 0;
  int paletteEntry = 4;
  uint64_t colours = 0;
  uint32_t masks[3] = {0, 0, 0};
};

bool headerSizeKnown(uint32_t size) {
  return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool bitsAllowed(const Header& h, bool core) {
  switch (h.bits) {
    case 1:
    case 4:
    case 8:
    case 24:
      return true;
    case 16:
    case 32:
      return !core;
    default:
      return false;
  }
}

bool compressionFits(const Header& h) {
  switch (h.compression) {
    case kNone:
      return true;
    case kRle8:
      return h.bits == 8 && !h.topDown;  // run-length pictures are always stored bottom-up
    case kRle4:
      return h.bits == 4 && !h.topDown;
    case kBitFields:
      return h.bits == 16 || h.bits == 32;
    default:
      return false;
  }
}

std::optional<Header> readHeader(const Bytes& b) {
  if (!b.has(0, 18) || b.u8(0) != 'B' || b.u8(1) != 'M') return std::nullopt;
  Header h;
  h.pixelsAt = b.u32(10);
  const uint32_t size = b.u32(14);
  if (!headerSizeKnown(size) || !b.has(14, size)) return std::nullopt;
  const bool core = size == 12;
  uint32_t planes = 0;
  if (core) {
    h.width = b.u16(18);
    h.height = b.u16(20);
    planes = b.u16(22);
    h.bits = static_cast<int>(b.u16(24));
    h.paletteEntry = 3;
  } else {
    h.width = b.i32(18);
    h.height = b.i32(22);
    planes = b.u16(26);
    h.bits = static_cast<int>(b.u16(28));
    h.compression = b.u32(30);
    h.colours = b.u32(46);
  }
  if (h.height < 0) {
    h.topDown = true;
    h.height = -h.height;
  }
  if (planes != 1 || h.width <= 0 || h.height <= 0 || h.width > kMaxSide || h.height > kMaxSide ||
      h.width * h.height > kMaxPixels || !bitsAllowed(h, core) || !compressionFits(h)) {
    return std::nullopt;
  }
  h.paletteAt = 14 + uint64_t{size};
  if (h.compression == kBitFields) {
    const uint64_t masksAt = size == 40 ? h.paletteAt : 14 + 40;
    if (!b.has(masksAt, 12)) return std::nullopt;
    for (int i = 0; i < 3; ++i) h.masks[i] = b.u32(masksAt + 4 * uint64_t(i));
    if (size == 40) h.paletteAt += 12;
  } else if (h.bits == 16) {
    h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
  } else if (h.bits == 32) {
    h.masks[0] = 0xFF0000, h.masks[1] = 0x00FF00, h.masks[2] = 0x0000FF;
  }
  if (h.bits <= 8) {
    const uint64_t most = uint64_t{1} << h.bits;
    if (h.colours == 0) h.colours = most;
    if (h.colours > most) return std::nullopt;
    if (!b.has(h.paletteAt, h.colours * uint64_t(h.paletteEntry))) return std::nullopt;
  }
  // The pixels lie after the headers and inside the file.
  if (h.pixelsAt < 14 + uint64_t{size} || h.pixelsAt >= b.size()) return std::nullopt;
  return h;
}

class Picture {
 public:
  Picture(const Bytes& b, const Header& h) : b_(b), h_(h) {
    if (h.bits > 8) return;
    for (uint64_t i = 0; i < h.colours; ++i) {
      const uint64_t at = h.paletteAt + i * uint64_t(h.paletteEntry);
      palette_.push_back(kOpaque | b.u8(at + 2) << 16 | b.u8(at + 1) << 8 | b.u8(at));
    }
  }

  bool decode() { return h_.compression == kRle8 || h_.compression == kRle4 ? runLengths() : rows(); }
  Bitmap take() { return std::move(bitmap_); }

 private:
  // A colour number past the palette is drawn black, as the system draws it.
  uint32_t colour(uint32_t index) const { return index < palette_.size() ? palette_[index] : kOpaque; }

  // The memory only once the file has shown it holds the picture's rows.
  void allocate() {
    bitmap_.width = static_cast<int>(h_.width);
    bitmap_.height = static_cast<int>(h_.height);
    bitmap_.pixels.assign(static_cast<size_t>(h_.width * h_.height), 0);
  }

  // Row y counted as the file stores it.
  uint32_t* row(int64_t y) {
    const int64_t top = h_.topDown ? y : h_.height - 1 - y;
    return bitmap_.pixels.data() + top * h_.width;
  }

  bool rows() {
    const uint64_t stride = (uint64_t(h_.width) * uint64_t(h_.bits) + 31) / 32 * 4;
    if (!b_.has(h_.pixelsAt, stride * uint64_t(h_.height))) return false;
    Channel c[3];
    for (int i = 0; i < 3; ++i) {
      const std::optional<Channel> one = channel(h_.masks[i]);
      if (!one) return false;
      c[i] = *one;
    }
    if ((h_.masks[0] & h_.masks[1]) | (h_.masks[0] & h_.masks[2]) | (h_.masks[1] & h_.masks[2])) return false;
    allocate();
    for (int64_t y = 0; y < h_.height; ++y) {
      const uint64_t at = h_.pixelsAt + uint64_t(y) * stride;
      uint32_t* out = row(y);
      for (int64_t x = 0; x < h_.width; ++x) out[x] = pixel(at, uint64_t(x), c);
    }
    return true;
  }

  uint32_t pixel(uint64_t at, uint64_t x, const Channel* c) const {
    switch (h_.bits) {
      case 1:
        return colour(b_.u8(at + x / 8) >> (7 - x % 8) & 1);
      case 4:
        return colour(b_.u8(at + x / 2) >> (x % 2 ? 0 : 4) & 0xF);
      case 8:
        return colour(b_.u8(at + x));
      case 24:
        return kOpaque | b_.u8(at + 3 * x + 2) << 16 | b_.u8(at + 3 * x + 1) << 8 | b_.u8(at + 3 * x);
      default: {
        const uint32_t v = h_.bits == 16 ? b_.u16(at + 2 * x) : b_.u32(at + 4 * x);
        return kOpaque | c[0].of(v) << 16 | c[1].of(v) << 8 | c[2].of(v);
      }
    }
  }

  // A run that would leave its row or the picture makes the file no picture, rather than a
  // picture with pixels put where the file never meant them.
  bool put(int64_t x, int64_t y, int64_t count) const { return y < h_.height && x + count <= h_.width; }

  bool runLengths() {
    const bool four = h_.compression == kRle4;
    uint64_t i = h_.pixelsAt;
    int64_t x = 0, y = 0;
    // Runs that skip pixels (a move, an early end of row) could claim any size for a few bytes;
    // transparent pixels of that many are no form's picture.
    if (uint64_t(h_.width * h_.height) > kBmpPixelsPerByte * (b_.size() - h_.pixelsAt)) return false;
    allocate();
    for (;;) {
      if (!b_.has(i, 2)) return false;  // no end of the picture
      const uint32_t count = b_.u8(i), code = b_.u8(i + 1);
      i += 2;
      if (count > 0) {
        if (!put(x, y, count)) return false;
        uint32_t* out = row(y);
        for (uint32_t k = 0; k < count; ++k)
          out[x++] = colour(four ? (k % 2 ? code & 0xF : code >> 4) : code);
        continue;
      }
      switch (code) {
        case 0:
          x = 0;
          ++y;
          if (y > h_.height) return false;
          break;
        case 1:
          return true;
        case 2:
          if (!b_.has(i, 2)) return false;
          x += b_.u8(i);
          y += b_.u8(i + 1);
          i += 2;
          if (x > h_.width || y > h_.height) return false;
          break;
        default: {
          const uint64_t bytes = four ? (code + 1) / 2 : code;
          if (!b_.has(i, bytes + bytes % 2) || !put(x, y, code)) return false;
          uint32_t* out = row(y);
          for (uint32_t k = 0; k < code; ++k)
            out[x++] = colour(four ? (k % 2 ? b_.u8(i + k / 2) & 0xF : b_.u8(i + k / 2) >> 4) : b_.u8(i + k));
          i += bytes + bytes % 2;
        }
      }
    }
  }

  const Bytes& b_;
  const Header& h_;
  std::vector<uint32_t> palette_;
  Bitmap bitmap_;
};

}  // namespace

std::optional<Bitmap> decodeBmp(std::string_view bytes) {
  const Bytes b(bytes);
  const std::optional<Header> h = readHeader(b);
  if (!h) return std::nullopt;
  Picture picture(b, *h);
  if (!picture.decode()) return std::nullopt;
  return picture.take();
}

std::optional<Bitmap> loadBmp(std::string_view dosPath) {
  os::Result<os::File> file = os::File::openOrdinary(dosPath);
  if (!file.ok()) return std::nullopt;
  const os::Result<uint64_t> size = file.value.size();
  if (!size.ok() || size.value > kMaxFileBytes) return std::nullopt;
  std::string bytes(static_cast<size_t>(size.value), '\0');
  const os::Result<size_t> got = file.value.readAt(0, bytes.data(), bytes.size());
  if (!got.ok() || got.value != bytes.size()) return std::nullopt;
  return decodeBmp(bytes);
}

}  // namespace kvor
