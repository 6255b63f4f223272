// The bytes of built index files.  The digests below were taken from files built when the keys were
// still sorted by comparing whole keys: a build must go on writing exactly those bytes, the files
// being shared with the suite's other programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "db/ntx_index.h"
#include "db/ntx_key.h"
#include "ntx_support.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

using testing::forwards;
using testing::options;

uint64_t digest(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

const std::string kLetters = "AaĄąBbCĆćEĘęLŁłNŃńOÓóSŚśZŹźŻż 09~"_cp852;

// Keys of every length up to the key size and past it, drawn from letters whose weights differ from
// their bytes (Polish letters, both cases, blanks, digits), with a small pool repeated often so that
// many keys are equal and many share long beginnings; their record numbers in no order.
std::vector<NtxEntry> randomEntries(uint32_t draw, uint32_t count, size_t keySize,
                                    const std::string& letters = kLetters) {
  std::mt19937 rng(draw);
  auto text = [&](size_t length) {
    std::string s;
    for (size_t i = 0; i < length; ++i) s += letters[rng() % letters.size()];
    return s;
  };
  std::vector<std::string> pool;
  for (int i = 0; i < 7; ++i) pool.push_back(text(rng() % (keySize + 1)));
  std::vector<NtxEntry> out;
  for (uint32_t r = 1; r <= count; ++r) {
    std::string key;
    switch (rng() % 4) {
      case 0:
        key = pool[rng() % pool.size()];
        break;
      case 1:
        key = pool[rng() % pool.size()] + text(rng() % 3);
        break;  // a shared beginning
      default:
        key = text(rng() % (keySize + 2));
        break;
    }
    out.push_back({key, r});
  }
  // A scan through another order meets the records in no particular order of their numbers.
  for (size_t i = out.size(); i > 1; --i) std::swap(out[i - 1], out[rng() % i]);
  return out;
}

// Builds the index of the entries, checks that it reads back in the collation of the keys as stored,
// then the record number, and answers the digest of the file's bytes.
uint64_t builtDigest(const std::vector<NtxEntry>& entries, const NtxBuildOptions& o,
                     const std::string& name) {
  MemoryPageFile file;
  auto index = NtxIndex::build(file, o, testing::scanOf(entries));

  std::vector<std::pair<std::string, uint32_t>> expected;
  for (const NtxEntry& e : entries) expected.push_back({weighKey(characterKey(e.key, o.keySize)), e.recno});
  std::sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) return o.descending ? a.first > b.first : a.first < b.first;
    return a.second < b.second;
  });
  if (o.unique)
    expected.erase(std::unique(expected.begin(), expected.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   expected.end());
  std::vector<NtxEntry> read = forwards(*index);
  EXPECT_EQ(read.size(), expected.size()) << name;
  for (size_t i = 0; i < std::min(read.size(), expected.size()); ++i) {
    if (read[i].key == unweighKey(expected[i].first) && read[i].recno == expected[i].second) continue;
    ADD_FAILURE() << name << " entry " << i << ": " << read[i].recno << " instead of " << expected[i].second;
    break;
  }
  return digest(file.bytes());
}

TEST(NtxBuild, KeysSortedAnyWayWriteTheSameBytesAsBefore) {
  // Two Polish letters make every byte of a key one of two weights, one either side of 0x80: keys
  // agree in long beginnings and groups of equal beginnings stay large byte after byte.
  const std::string twoLetters = "Ąż"_cp852;
  struct Case {
    const char* name;
    uint16_t keySize;
    uint32_t records;
    bool descending, unique;
    size_t budget;  // 0: the default
    uint64_t expected;
    const std::string* letters = &kLetters;
  } cases[] = {
      {"one-byte keys", 1, 3000, false, false, 0, 0x32204ca3a131dd98},
      {"short keys", 5, 4000, false, false, 0, 0xe449c29078895fc6},
      {"eight-byte keys", 8, 4000, false, false, 0, 0xb5beae7d85ddd7ae},
      {"nine-byte keys", 9, 4000, false, false, 0, 0x14de7d6a3c4486c8},
      {"ten-byte keys", 10, 6000, false, false, 0, 0x3eaf147942f4ce61},
      {"ten-byte keys descending", 10, 6000, true, false, 0, 0x373fd6d17e88b0cb},
      {"ten-byte keys unique", 10, 6000, false, true, 0, 0xd188c4b7a4e4196d},
      {"unique descending", 12, 5000, true, true, 0, 0x71348143824cbb1d},
      {"sixteen-byte keys", 16, 5000, false, false, 0, 0x59d47c3640be6f9a},
      {"forty-byte keys", 40, 3000, false, false, 0, 0xc49e5ce070313a0},
      {"long keys", 250, 800, false, false, 0, 0xe5543eaea0e7a073},
      {"small budget", 10, 6000, false, false, 1000, 0x21978046927ff654},
      {"small budget descending", 20, 5000, true, false, 1500, 0xff6f5682eae5f6d1},
      {"small budget unique", 10, 6000, false, true, 700, 0x7d8087560a86deaa},
      {"small budget short keys", 4, 5000, false, false, 300, 0xbacb22d582873924},
      {"two letters, eight-byte keys", 8, 20000, false, false, 0, 0x65d7b326853a980c, &twoLetters},
      {"two letters, ten-byte keys descending", 10, 20000, true, false, 0, 0x35420e12cd6cc817, &twoLetters},
      {"two letters, thirty-byte keys", 30, 20000, false, false, 0, 0x75c4304a5b05faf2, &twoLetters},
      {"two letters, thirty-byte keys descending unique", 30, 20000, true, true, 0, 0x60f2581c5e4fdc23,
       &twoLetters},
      {"two letters, small budget", 20, 20000, false, false, 50000, 0xe03b49fdde93348a, &twoLetters},
  };
  uint32_t draw = 1;
  for (const Case& c : cases) {
    NtxBuildOptions o = options(c.keySize, c.descending, c.unique);
    if (c.budget != 0) o.memoryBytes = c.budget;
    EXPECT_EQ(builtDigest(randomEntries(draw++, c.records, c.keySize, *c.letters), o, c.name), c.expected)
        << c.name;
  }
}

// The keys a caller expects are only a hint: too few, exactly right or far past the memory budget,
// the file is the same, and room is never taken beyond the budget (a hint of 2^40 keys taken at its
// word would ask for terabytes).
TEST(NtxBuild, ExpectedKeysChangeNothingButTheRoomTaken) {
  const std::vector<NtxEntry> entries = randomEntries(77, 6000, 12);
  for (size_t budget : {size_t(0), size_t(2000)}) {
    NtxBuildOptions o = options(12);
    if (budget != 0) o.memoryBytes = budget;
    const uint64_t unhinted = builtDigest(entries, o, "no hint");
    for (size_t hint : {size_t(1), entries.size(), size_t(1) << 40}) {
      o.expectedKeys = hint;
      EXPECT_EQ(builtDigest(entries, o, "hint " + std::to_string(hint)), unhinted)
          << "hint " << hint << ", budget " << budget;
    }
  }
}

// Every key size the format allows, each built in memory and again in runs merged from disk, ascending
// and descending, unique or not: the digests of all those files folded into one.
TEST(NtxBuild, EveryKeySizeWritesTheSameBytesAsBefore) {
  uint64_t folded = 0;
  for (uint16_t size = 1; size <= kNtxMaxKeySize; ++size) {
    const std::vector<NtxEntry> entries = randomEntries(1000 + size, 300, size);
    for (size_t budget : {size_t(0), size_t(40) * (size + 12)}) {
      NtxBuildOptions o = options(size, size % 2 == 0, size % 3 == 0);
      if (budget != 0) o.memoryBytes = budget;
      const std::string name = "size " + std::to_string(size) + (budget != 0 ? " in runs" : "");
      folded = (folded ^ builtDigest(entries, o, name)) * 1099511628211ull;
    }
  }
  EXPECT_EQ(folded, 0x14becc929d15e130ull);
}

}  // namespace
}  // namespace db
