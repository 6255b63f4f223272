/*
 * Converts memo text and the next-free pointer to block bytes and back; encodeMemo sizes its
 * buffer with memoBlockCount, and memoTextEnd later finds the mark it wrote.
 */
#include "db/dbt_format.h"

#include <algorithm>

#include "rt/cp852_literal.h"
#include "rt/little_endian.h"

using namespace rt::cp852_literals;

namespace db {

std::string encodeMemoHeader(uint32_t nextFree) {
  std::string b(kMemoBlockSize, '\0');
  rt::storeLE32(b.data(), nextFree);
  return b;
}

uint32_t decodeNextFree(std::string_view header) {
  if (header.size() < 4)
    throw FormatError(rt::ErrorCode::Corruption, "nagłówek zbioru memo jest ucięty"_cp852);
  const uint32_t next = rt::loadLE32(header, 0);
  // Block 0 is the header itself, so a memo placed there would overwrite this pointer.
  if (next == 0)
    throw FormatError(rt::ErrorCode::Corruption, "nagłówek zbioru memo wskazuje sam na siebie"_cp852);
  return next;
}

uint32_t memoBlocksIn(uint64_t fileSize) {
  // Rounds up, so 513 bytes give 2 blocks; a count beyond 32 bits is capped instead of wrapping.
  return uint32_t(std::min<uint64_t>((fileSize + kMemoBlockSize - 1) / kMemoBlockSize, 0xFFFFFFFFu));
}

uint32_t memoBlockCount(size_t textLength) {
  // The 2 reserves room for both end marks: 510 bytes fill one block, 511 need two.
  return uint32_t((textLength + 2 + kMemoBlockSize - 1) / kMemoBlockSize);
}

std::string encodeMemo(std::string_view text) {
  if (text.find(kMemoEnd) != std::string_view::npos) {
    throw FormatError(rt::ErrorCode::DataType, "tekst memo zawiera znak końca memo 0x1A"_cp852);
  }
  std::string out(size_t(memoBlockCount(text.size())) * kMemoBlockSize, '\0');
  out.replace(0, text.size(), text);
  out[text.size()] = kMemoEnd;
  out[text.size() + 1] = kMemoEnd;
  return out;
}

size_t memoTextEnd(std::string_view bytes) { return bytes.find(kMemoEnd); }

}  // namespace db
