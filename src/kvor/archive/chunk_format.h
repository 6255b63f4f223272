// The chunk records of an archive's data parts.  A record is a 17-byte header, all numbers little-
// endian (data length 4, archive identifier 4, method 1, unpacked length 4, checksum 4), followed by
// the data.  Packed data begin with the two bytes 158, 158 and go on in triples {0, run length, byte}.
//
// The data parts are outside input when read back: nothing here takes a size from a header without
// holding it against the bounds below first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kvor {

inline constexpr size_t kChunkSize = 4096;
inline constexpr size_t kChunkHeaderSize = 17;
// The longest data field a writer makes: the packed form of a chunk without any repeats.
inline constexpr uint32_t kMaxChunkData = 2 + 3 * kChunkSize;
inline constexpr uint8_t kMethodStored = 0;
inline constexpr uint8_t kMethodPacked = 2;
inline constexpr unsigned char kPackMark = 158;

// (n mod 256) * 2^24 + (sum of b[i] + 256 * b[i + 1], with b[n] = 0) mod 2^24.
uint32_t chunkChecksum(std::string_view chunk);

// The packed form (mark and triples), whatever its length.
std::string packRuns(std::string_view chunk);
// The chunk the data stand for under the given method, into `out`; false when the data are damaged:
// a packed form that is cut, has a zero run or a triple without its 0, or unpacks to more than
// kChunkSize bytes.  Data under method 2 without the mark are the chunk itself; an unknown method
// gives the data unchanged, for the checksum to refuse.
bool unpackChunk(uint8_t method, std::string_view data, std::string& out);

struct ChunkHeader {
  uint32_t dataLength = 0;
  uint32_t identifier = 0;
  uint8_t method = 0;
  uint32_t unpackedLength = 0;
  uint32_t checksum = 0;
};

// The whole record of a chunk; with `pack` the data are the packed form when that is shorter, and
// the record says method 2 only then.
std::string chunkRecord(std::string_view chunk, uint32_t identifier, bool pack);
// The same record appended to `out`, which a writer keeps from record to record.
void appendChunkRecord(std::string& out, std::string_view chunk, uint32_t identifier, bool pack);
// The header at the start of 17 bytes.
ChunkHeader decodeChunkHeader(std::string_view header);
// True when a header's lengths are within what any writer makes (the data length at most
// kMaxChunkData, the unpacked length at most kChunkSize).
bool plausibleChunkHeader(const ChunkHeader& header);
// The chunk of a record's data under its header: false when the data are damaged, unpack to another
// length than the header says, or fail the checksum.
bool decodeChunk(const ChunkHeader& header, std::string_view data, std::string& out);
// As decodeChunk, without copying data that hold the chunk as it is: `chunk` is then a view into
// `data`, otherwise into `scratch`.
bool decodeChunkView(const ChunkHeader& header, std::string_view data, std::string& scratch,
                     std::string_view& chunk);

}  // namespace kvor
