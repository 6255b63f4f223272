/*
 * Checks the checksum, the packing of runs and the 4,096-byte limit of chunk records against
 * values worked out apart from the code under test. handRecord builds a record straight from the
 * layout, so a mistake made alike by the writer and the reader cannot cancel out, while
 * chunkRecord supplies what the real writer makes. Both kinds go through decodes, which reads the
 * header and hands the rest of the record to decodeChunk. The tests share no state.
 */
#include "kvor/archive/chunk_format.h"

#include <gtest/gtest.h>

#include <string>

#include "rt/little_endian.h"

namespace kvor {
namespace {

// Takes ints because 158 would be a narrowing error in a list of signed char, and appends them one
// by one so that zero bytes stay in the string.
std::string bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// A record as a writer following the layout alone would make it, with the data as given.
std::string handRecord(std::string_view data, uint32_t identifier, uint8_t method, std::string_view chunk) {
  // The stored length comes from data, but the unpacked length and the checksum come from chunk,
  // so a case can make the two disagree. A header byte not set below stays 0.
  std::string r(kChunkHeaderSize, '\0');
  rt::storeLE32(&r[0], static_cast<uint32_t>(data.size()));
  rt::storeLE32(&r[4], identifier);
  r[8] = static_cast<char>(method);
  rt::storeLE32(&r[9], static_cast<uint32_t>(chunk.size()));
  rt::storeLE32(&r[13], chunkChecksum(chunk));
  return r + std::string(data);
}

bool decodes(const std::string& record, std::string& out) {
  return decodeChunk(decodeChunkHeader(record), std::string_view(record).substr(kChunkHeaderSize), out);
}

TEST(ChunkChecksum, KnownValues) {
  // The count 3 goes into the top byte, 3 * 2^24 = 50,331,648, and the pairs add 1 + 512 + 2 + 768
  // + 3 = 1,286.
  EXPECT_EQ(chunkChecksum(bytes({1, 2, 3})), 50332934u);
  EXPECT_EQ(chunkChecksum(""), 0u);
  // 256 bytes of 255: the count wraps to 0 and the sum 255 * 256 + 255 * 256 * 255 keeps 24 bits.
  EXPECT_EQ(chunkChecksum(std::string(256, static_cast<char>(0xFF))),
            (255u * 256 + 255u * 256 * 255) & 0xFFFFFF);
}

// The checksum against its definition, summed byte by byte with b(n) = 0, for lengths around the
// word and block sizes of a fast sum, with bytes at their largest and bytes without a pattern.
TEST(ChunkChecksum, AgreesWithTheDefinitionAtEveryLength) {
  auto definition = [](const std::string& chunk) {
    uint64_t s = 0;
    for (size_t i = 0; i < chunk.size(); ++i) {
      const uint64_t next = i + 1 < chunk.size() ? static_cast<unsigned char>(chunk[i + 1]) : 0;
      s += static_cast<unsigned char>(chunk[i]) + 256 * next;
    }
    // The remainder is taken before the addition so that a large sum cannot carry into the count
    // byte: 4,096 bytes of 255 sum to about 268 million, well above 2^24.
    return static_cast<uint32_t>(((chunk.size() % 256) << 24) + (s % (1 << 24)));
  };
  std::string noisy(kChunkSize + 9, '\0');
  unsigned seed = 7;
  for (char& c : noisy) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  for (size_t n : {size_t{1}, size_t{7}, size_t{8}, size_t{9}, size_t{15}, size_t{17}, size_t{1023},
                   size_t{1024}, size_t{1025}, size_t{2049}, kChunkSize - 1, kChunkSize, kChunkSize + 9}) {
    SCOPED_TRACE(n);
    const std::string full(n, static_cast<char>(0xFF));
    EXPECT_EQ(chunkChecksum(full), definition(full));
    EXPECT_EQ(chunkChecksum(noisy.substr(0, n)), definition(noisy.substr(0, n)));
    // Starting at offset 3 shifts the data against word boundaries. With n = 1 this is the empty
    // string, and with the longest n the end of noisy cuts it to kChunkSize + 6 bytes.
    EXPECT_EQ(chunkChecksum(noisy.substr(3, n - 1)), definition(noisy.substr(3, n - 1)));
  }
}

TEST(ChunkPacking, RunsAndLengths) {
  const std::string equal(4096, 'A');
  const std::string packed = packRuns(equal);
  // The mark takes 2 bytes and 17 triples take 51: sixteen runs of 255 cover 4,080 bytes and the
  // last run covers 16. That last triple starts at 2 + 16 * 3 = 50.
  ASSERT_EQ(packed.size(), 53u);
  EXPECT_EQ(packed.substr(0, 5), bytes({158, 158, 0, 255, 'A'}));
  EXPECT_EQ(packed.substr(50), bytes({0, 16, 'A'}));

  std::string unpacked;
  ASSERT_TRUE(unpackChunk(kMethodPacked, packed, unpacked));
  EXPECT_EQ(unpacked, equal);

  // The whole record: packed where that is shorter, stored as it is otherwise.
  std::string record = chunkRecord(equal, 70000, true);
  EXPECT_EQ(record.size(), kChunkHeaderSize + 53);
  EXPECT_EQ(static_cast<uint8_t>(record[8]), kMethodPacked);
  // An identifier kept in 16 bits would come back as 70,000 - 65,536 = 4,464.
  EXPECT_EQ(rt::loadLE32(record.data() + 4), 70000u);
  ASSERT_TRUE(decodes(record, unpacked));
  EXPECT_EQ(unpacked, equal);

  std::string noRepeats;
  for (int i = 0; i < 256; ++i) noRepeats.push_back(static_cast<char>(i));
  record = chunkRecord(noRepeats, 1, true);
  EXPECT_EQ(static_cast<uint8_t>(record[8]), kMethodStored);
  EXPECT_EQ(record.substr(kChunkHeaderSize), noRepeats);
}

// A chunk that begins like a packed form must come back as it was, whichever way it was stored.
TEST(ChunkPacking, ChunkStartingWithTheMarkRoundTrips) {
  // Taken as a packed form this would be refused, since the triple after the mark begins with 1
  // and not 0, so the record must let the reader tell the two apart.
  const std::string chunk = bytes({158, 158, 1, 2, 3, 4, 5});
  std::string out;
  for (bool pack : {false, true}) {
    SCOPED_TRACE(pack);
    ASSERT_TRUE(decodes(chunkRecord(chunk, 5, pack), out));
    EXPECT_EQ(out, chunk);
  }
}

TEST(ChunkRecords, WhatAReaderTakesAndRefuses) {
  const std::string chunk = "abcdefgh";
  const std::string equal(300, 'z');
  std::string overflow = bytes({158, 158});
  for (int i = 0; i < 17; ++i) overflow += bytes({0, 255, 'q'});  // 4,335 bytes
  std::string hugeLength = handRecord(chunk, 9, kMethodStored, chunk);
  rt::storeLE32(&hugeLength[0], 0xFFFFFFFFu);
  std::string longUnpacked = handRecord(chunk, 9, kMethodStored, chunk);
  rt::storeLE32(&longUnpacked[9], 5000);
  // The checksum in the header was taken before the flip, so it still describes the unchanged
  // data.
  std::string flipped = handRecord(chunk, 9, kMethodStored, chunk);
  flipped.back() ^= 0x01;
  struct Case {
    const char* name;
    std::string record;
    bool readable;
    std::string expected;
  };
  const Case cases[] = {
      {"a chunk stored raw under method 2 reads as it is", handRecord(chunk, 9, kMethodPacked, chunk), true,
       chunk},
      {"method 0", handRecord(chunk, 9, kMethodStored, chunk), true, chunk},
      {"packed runs", handRecord(packRuns(equal), 9, kMethodPacked, equal), true, equal},
      {"a packed form under method 0 is taken as the data",
       handRecord(packRuns(equal), 9, kMethodStored, equal), false, ""},
      {"a flipped byte fails the checksum", flipped, false, ""},
      {"runs past 4,096 bytes", handRecord(overflow, 9, kMethodPacked, std::string(4335, 'q')), false, ""},
      {"a run of length 0", handRecord(bytes({158, 158, 0, 0, 'x'}), 9, kMethodPacked, ""), false, ""},
      {"a triple without its 0", handRecord(bytes({158, 158, 7, 3, 'x'}), 9, kMethodPacked, "xxx"), false,
       ""},
      {"a cut triple", handRecord(bytes({158, 158, 0, 3}), 9, kMethodPacked, "xxx"), false, ""},
      {"a data length of 4 GB", hugeLength, false, ""},
      {"an unpacked length above 4,096", longUnpacked, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    EXPECT_EQ(decodes(c.record, out), c.readable);
    if (c.readable) {
      EXPECT_EQ(out, c.expected);
    }
  }
  EXPECT_FALSE(plausibleChunkHeader(decodeChunkHeader(hugeLength)));
  EXPECT_FALSE(plausibleChunkHeader(decodeChunkHeader(longUnpacked)));
}

}  // namespace
}  // namespace kvor
