#include "kvor/archive/chunk_format.h"

#include "rt/little_endian.h"

namespace kvor {

uint32_t chunkChecksum(std::string_view chunk) {
  // Every byte counts once by itself and once, times 256, as the follower of the byte before it.
  uint64_t sum = 0;
  uint64_t followers = 0;
  for (size_t i = 0; i < chunk.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(chunk[i]);
    sum += b;
    if (i > 0) followers += b;
  }
  const uint64_t s = (sum + 256 * followers) & 0xFFFFFF;
  return static_cast<uint32_t>(((chunk.size() & 0xFF) << 24) | s);
}

std::string packRuns(std::string_view chunk) {
  std::string packed;
  packed.reserve(2 + 3 * chunk.size());
  packed.push_back(static_cast<char>(kPackMark));
  packed.push_back(static_cast<char>(kPackMark));
  for (size_t i = 0; i < chunk.size();) {
    size_t run = 1;
    while (i + run < chunk.size() && run < 255 && chunk[i + run] == chunk[i]) ++run;
    packed.push_back('\0');
    packed.push_back(static_cast<char>(run));
    packed.push_back(chunk[i]);
    i += run;
  }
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
    if (data[i] != '\0' || run == 0 || out.size() + run > kChunkSize) return false;
    out.append(run, data[i + 2]);
  }
  return true;
}

std::string chunkRecord(std::string_view chunk, uint32_t identifier, bool pack) {
  std::string packed = pack ? packRuns(chunk) : std::string();
  const bool shorter = pack && packed.size() < chunk.size();
  std::string_view data = shorter ? std::string_view(packed) : chunk;
  std::string record(kChunkHeaderSize, '\0');
  rt::storeLE32(&record[0], static_cast<uint32_t>(data.size()));
  rt::storeLE32(&record[4], identifier);
  record[8] = static_cast<char>(shorter ? kMethodPacked : kMethodStored);
  rt::storeLE32(&record[9], static_cast<uint32_t>(chunk.size()));
  rt::storeLE32(&record[13], chunkChecksum(chunk));
  record.append(data);
  return record;
}

ChunkHeader decodeChunkHeader(std::string_view header) {
  ChunkHeader h;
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
  if (!plausibleChunkHeader(header) || data.size() != header.dataLength) return false;
  if (!unpackChunk(header.method, data, out)) return false;
  return out.size() == header.unpackedLength && chunkChecksum(out) == header.checksum;
}

}  // namespace kvor
