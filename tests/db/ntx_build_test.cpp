// The bytes of built index files.  The digests below were taken from files built when the keys were
// still sorted by comparing whole keys: a build must go on writing exactly those bytes, the files
// being shared with the suite's other programs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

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

// Keys of every length up to the key size and past it, drawn from letters whose weights differ from
// their bytes (Polish letters, both cases, blanks, digits), with a small pool repeated often so that
// many keys are equal and many share long beginnings; their record numbers in no order.
std::vector<NtxEntry> randomEntries(uint32_t seed, uint32_t count, size_t keySize) {
  const std::string letters = "AaĄąBbCĆćEĘęLŁłNŃńOÓóSŚśZŹźŻż 09~"_cp852;
  std::mt19937 rng(seed);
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

TEST(NtxBuild, KeysSortedAnyWayWriteTheSameBytesAsBefore) {
  struct Case {
    const char* name;
    uint16_t keySize;
    uint32_t records;
    bool descending, unique;
    size_t budget;  // 0: the default
    uint64_t expected;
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
  };
  uint32_t seed = 1;
  for (const Case& c : cases) {
    const std::vector<NtxEntry> entries = randomEntries(seed++, c.records, c.keySize);
    NtxBuildOptions o = options(c.keySize, c.descending, c.unique);
    if (c.budget != 0) o.memoryBytes = c.budget;
    MemoryPageFile file;
    auto index = NtxIndex::build(file, o, testing::scanOf(entries));

    // The order read back: the collation of the keys as stored, then the record number.
    std::vector<std::pair<std::string, uint32_t>> expected;
    for (const NtxEntry& e : entries) expected.push_back({weighKey(characterKey(e.key, c.keySize)), e.recno});
    std::sort(expected.begin(), expected.end(), [&](const auto& a, const auto& b) {
      if (a.first != b.first) return c.descending ? a.first > b.first : a.first < b.first;
      return a.second < b.second;
    });
    if (c.unique)
      expected.erase(std::unique(expected.begin(), expected.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     expected.end());
    std::vector<NtxEntry> read = forwards(*index);
    ASSERT_EQ(read.size(), expected.size()) << c.name;
    for (size_t i = 0; i < read.size(); ++i) {
      ASSERT_EQ(read[i].key, unweighKey(expected[i].first)) << c.name << " entry " << i;
      ASSERT_EQ(read[i].recno, expected[i].second) << c.name << " entry " << i;
    }
    EXPECT_EQ(digest(file.bytes()), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace db
