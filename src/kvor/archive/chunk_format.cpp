/*
 * Turns chunks of archive data into records and back. appendChunkRecord leaves room for the
 * header, tries the packed form, falls back to the plain bytes and fills the header in last. A
 * reader takes the header with decodeChunkHeader and hands it with the data to decodeChunk or
 * decodeChunkView, which check the lengths before unpacking and the checksum after it. No state is
 * kept between calls.
 */
#include "kvor/archive/chunk_format.h"

#include <algorithm>
#include <cstring>

#include "rt/little_endian.h"

namespace kvor {

namespace {
// The sum of the bytes, eight at a time: each 64-bit word adds its bytes into four 16-bit lanes,
// which 128 words cannot overflow (128 x 2 x 255 < 65,536).
uint64_t byteSum(const unsigned char* bytes, size_t n) {
  constexpr uint64_t kLow = 0x00FF00FF00FF00FFULL;
  uint64_t total = 0;
  size_t i = 0;
  while (n - i >= 8) {
    uint64_t lanes = 0;
    for (size_t words = std::min<size_t>((n - i) / 8, 128); words > 0; --words, i += 8) {
      uint64_t word;
      // memcpy reads from any alignment, and the machine's byte order does not matter, as only the
      // sum of the bytes is used.
      std::memcpy(&word, bytes + i, 8);
      lanes += (word & kLow) + ((word >> 8) & kLow);
    }
    total += (lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) + ((lanes >> 32) & 0xFFFF) + (lanes >> 48);
  }
  for (; i < n; ++i) total += bytes[i];
  return total;
}
}  // namespace

uint32_t chunkChecksum(std::string_view chunk) {
  // Every byte counts once by itself and once, times 256, as the follower of the byte before it: all
  // but the first are followers.
  const auto* bytes = reinterpret_cast<const unsigned char*>(chunk.data());
  const uint64_t sum = byteSum(bytes, chunk.size());
  const uint64_t followers = chunk.empty() ? 0 : sum - bytes[0];
  // For "ab" the sum is 97 + 98 = 195 and the followers are 98, so s = 195 + 25,088 = 25,283; the
  // length 2 goes into the top byte.
  const uint64_t s = (sum + 256 * followers) & 0xFFFFFF;
  return static_cast<uint32_t>(((chunk.size() & 0xFF) << 24) | s);
}

namespace {
void appendRuns(std::string& out, std::string_view chunk) {
  out.push_back(static_cast<char>(kPackMark));
  out.push_back(static_cast<char>(kPackMark));
  for (size_t i = 0; i < chunk.size();) {
    // The count has to fit one byte, so 300 equal bytes become two triples, with runs of 255 and
    // 45.
    size_t run = 1;
    while (i + run < chunk.size() && run < 255 && chunk[i + run] == chunk[i]) ++run;
    const char triple[3] = {'\0', static_cast<char>(run), chunk[i]};
    out.append(triple, 3);
    i += run;
  }
}
}  // namespace

std::string packRuns(std::string_view chunk) {
  std::string packed;
  packed.reserve(2 + 3 * chunk.size());
  appendRuns(packed, chunk);
  return packed;
}

namespace {
bool marked(std::string_view data) {
  return data.size() >= 2 && static_cast<unsigned char>(data[0]) == kPackMark &&
         static_cast<unsigned char>(data[1]) == kPackMark;
}
}  // namespace

bool unpackChunk(uint8_t method, std::string_view data, std::string& out) {
  out.clear();
  if (method != kMethodPacked || !marked(data)) {
    if (data.size() > kChunkSize) return false;
    out.assign(data);
    return true;
  }
  if ((data.size() - 2) % 3 != 0) return false;
  for (size_t i = 2; i < data.size(); i += 3) {
    const size_t run = static_cast<unsigned char>(data[i + 1]);
    // The limit is tested before the append, so `out` never grows past kChunkSize. After a failure
    // it may still hold the runs unpacked so far.
    if (data[i] != '\0' || run == 0 || out.size() + run > kChunkSize) return false;
    out.append(run, data[i + 2]);
  }
  return true;
}

std::string chunkRecord(std::string_view chunk, uint32_t identifier, bool pack) {
  std::string record;
  appendChunkRecord(record, chunk, identifier, pack);
  return record;
}

void appendChunkRecord(std::string& out, std::string_view chunk, uint32_t identifier, bool pack) {
  const size_t at = out.size();
  // The resize may move the buffer, so `chunk` must not be a view into `out`.
  out.resize(at + kChunkHeaderSize);
  bool packed = false;
  if (pack) {
    appendRuns(out, chunk);
    // Five equal bytes pack to five (mark and one triple) and stay stored; six also pack to five
    // and are kept packed.
    packed = out.size() - at - kChunkHeaderSize < chunk.size();
    if (!packed) out.resize(at + kChunkHeaderSize);
  }
  if (!packed) out.append(chunk);
  // Taken only after the appends, which may have moved the buffer.
  char* header = out.data() + at;
  rt::storeLE32(header, static_cast<uint32_t>(out.size() - at - kChunkHeaderSize));
  rt::storeLE32(header + 4, identifier);
  header[8] = static_cast<char>(packed ? kMethodPacked : kMethodStored);
  rt::storeLE32(header + 9, static_cast<uint32_t>(chunk.size()));
  // The checksum covers the unpacked chunk, not the data field, so a reader can test it only after
  // unpacking.
  rt::storeLE32(header + 13, chunkChecksum(chunk));
}

ChunkHeader decodeChunkHeader(std::string_view header) {
  ChunkHeader h;
  // A short header comes back as all zeros, which plausibleChunkHeader accepts; the caller has to
  // see to the 17 bytes.
  if (header.size() < kChunkHeaderSize) return h;
  h.dataLength = rt::loadLE32(header.data());
  h.identifier = rt::loadLE32(header.data() + 4);
  h.method = static_cast<uint8_t>(header[8]);
  h.unpackedLength = rt::loadLE32(header.data() + 9);
  h.checksum = rt::loadLE32(header.data() + 13);
  return h;
}

bool plausibleChunkHeader(const ChunkHeader& header) {
  return header.dataLength <= kMaxChunkData && header.unpackedLength <= kChunkSize;
}

bool decodeChunk(const ChunkHeader& header, std::string_view data, std::string& out) {
  std::string_view chunk;
  if (!decodeChunkView(header, data, out, chunk)) return false;
  // Unpacked data are already in `out`; only a view into `data` still needs copying.
  if (chunk.data() != out.data()) out.assign(chunk);
  return true;
}

bool decodeChunkView(const ChunkHeader& header, std::string_view data, std::string& scratch,
                     std::string_view& chunk) {
  if (!plausibleChunkHeader(header) || data.size() != header.dataLength) return false;
  if (header.method != kMethodPacked || !marked(data)) {
    chunk = data;
  } else {
    if (!unpackChunk(header.method, data, scratch)) return false;
    // This view holds only until `scratch` is changed again.
    chunk = scratch;
  }
  // This also bounds data taken as they are: the header's length was held to kChunkSize above.
  return chunk.size() == header.unpackedLength && chunkChecksum(chunk) == header.checksum;
}

}  // namespace kvor
