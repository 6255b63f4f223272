/*
 * Serves page reads and writes from a byte vector, refusing offsets outside it and counting the
 * transfers that succeed.
 */
#include "db/ntx_page_file.h"

#include <algorithm>
#include <string>

#include "db/ntx_error.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace db {

void MemoryPageFile::readPage(uint32_t offset, std::span<uint8_t, kNtxPageSize> out) {
  // Summed in 64 bits: in 32, 4294966272 + 1024 would wrap to 0 and pass.
  if (uint64_t(offset) + kNtxPageSize > bytes_.size())
    throw NtxError(NtxError::Kind::Io,
                   "odczyt za końcem zbioru indeksowego w pozycji "_cp852 + std::to_string(offset), 30);
  std::copy_n(bytes_.begin() + offset, kNtxPageSize, out.begin());
  ++reads;
}

void MemoryPageFile::writePage(uint32_t offset, std::span<const uint8_t, kNtxPageSize> page) {
  // An offset equal to the size appends: with 2048 bytes held, a write at 2048 grows the file to
  // 3072.
  if (offset > bytes_.size())
    throw NtxError(NtxError::Kind::Io,
                   "zapis za końcem zbioru indeksowego w pozycji "_cp852 + std::to_string(offset), 29);
  if (uint64_t(offset) + kNtxPageSize > bytes_.size()) bytes_.resize(uint64_t(offset) + kNtxPageSize);
  std::copy(page.begin(), page.end(), bytes_.begin() + offset);
  ++writes;
}

}  // namespace db
