#include "db/ntx_verify.h"

#include <gtest/gtest.h>

#include <functional>

#include "ntx_support.h"

namespace db {
namespace {

using testing::options;
using testing::scanOf;

std::vector<NtxEntry> sample() {
  std::vector<NtxEntry> entries;
  for (uint32_t r = 1; r <= 300; ++r) entries.push_back({std::to_string(1000 + r), r});
  return entries;
}

// Offset of the first key byte of the first item of the leaf page at offset: leaves are written first.
constexpr size_t kFirstLeafKey = kNtxPageSize + 2 + 2 * 51 + 8;

TEST(NtxVerify, ASoundIndexPasses) {
  MemoryPageFile file;
  auto entries = sample();
  NtxIndex::build(file, options(10), scanOf(entries));
  NtxVerifyResult r = verifyNtx(file, &entries);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.keys, entries.size());
}

TEST(NtxVerify, FaultsAreFound) {
  struct Case {
    const char* name;
    std::function<void(MemoryPageFile&, std::vector<NtxEntry>&)> damage;
  } cases[] = {
      {"key out of order", [](MemoryPageFile& f, auto&) { f.bytes()[kFirstLeafKey] = '9'; }},
      {"record without a key",
       [](MemoryPageFile&, auto& e) {
         e.push_back({"2000", 301});
       }},
      {"key of a record that does not satisfy the condition", [](MemoryPageFile&, auto& e) { e.pop_back(); }},
      {"stale key", [](MemoryPageFile&, auto& e) { e[5].key = "1006X"; }},
      {"child pointing at the header",
       [](MemoryPageFile& f, auto&) {
         // the root is the last page: point its first child at page 0
         size_t root = f.bytes().size() - kNtxPageSize;
         f.bytes()[root + 2 + 2 * 51 + 1] = 0;
         f.bytes()[root + 2 + 2 * 51 + 2] = 0;
       }},
      {"page reached twice",
       [](MemoryPageFile& f, auto&) {
         size_t root = f.bytes().size() - kNtxPageSize;
         size_t first = root + 2 + 2 * 51;
         std::copy_n(f.bytes().begin() + first, 4, f.bytes().begin() + first + 18);
       }},
      {"unused chain into the tree", [](MemoryPageFile& f, auto&) { f.bytes()[9] = 0x04; }},
  };
  for (const auto& c : cases) {
    MemoryPageFile file;
    auto entries = sample();
    NtxIndex::build(file, options(10), scanOf(entries));
    c.damage(file, entries);
    EXPECT_FALSE(verifyNtx(file, &entries).ok()) << c.name;
  }
}

// Faults of the tree's shape alone, checked without the table's entries: each row damages one page so
// that only the page's fill, its children or the order of keys between pages can tell.
TEST(NtxVerify, PageShapeFaultsAreFound) {
  // 300 keys of 10 bytes: six leaves of 49 or 50 keys (50 fit, 25 is half) under a root of five.
  auto setCount = [](MemoryPageFile& f, size_t page, uint16_t count) {
    f.bytes()[page] = uint8_t(count);
    f.bytes()[page + 1] = uint8_t(count >> 8);
  };
  auto rootOf = [](MemoryPageFile& f) { return f.bytes().size() - kNtxPageSize; };
  struct Case {
    const char* name;
    std::function<void(MemoryPageFile&)> damage;
  } cases[] = {
      {"sound", [](MemoryPageFile&) {}},
      {"leaf with one key fewer than half", [&](MemoryPageFile& f) { setCount(f, kNtxPageSize, 24); }},
      {"leaf with one key more than a page holds", [&](MemoryPageFile& f) { setCount(f, kNtxPageSize, 51); }},
      {"root branch with one child", [&](MemoryPageFile& f) { setCount(f, rootOf(f), 0); }},
      {"root key below the keys of its left child",
       [&](MemoryPageFile& f) { f.bytes()[rootOf(f) + 2 + 2 * 51 + 8] = '0'; }},
  };
  for (const auto& c : cases) {
    MemoryPageFile file;
    NtxIndex::build(file, options(10), scanOf(sample()));
    ASSERT_EQ(file.bytes()[kNtxPageSize], 50) << c.name;  // the first leaf is full
    c.damage(file);
    NtxVerifyResult r = verifyNtx(file, nullptr);
    EXPECT_EQ(r.ok(), std::string(c.name) == "sound") << c.name;
  }
  // A leaf of exactly half a page is sound.
  MemoryPageFile file;
  NtxIndex::build(file, options(10), scanOf(sample()));
  setCount(file, kNtxPageSize, 25);
  EXPECT_TRUE(verifyNtx(file, nullptr).ok());
}

TEST(NtxVerify, UniqueIndexNeedsEachKeyValueOnce) {
  std::vector<NtxEntry> entries = {{"A", 1}, {"A", 2}, {"B", 3}};
  MemoryPageFile file;
  auto index = NtxIndex::build(file, options(1, false, true), scanOf(entries));
  EXPECT_TRUE(verifyNtx(file, &entries).ok());
  // Record 1 is deleted from the table: key A is owed to record 2 but the index still names 1.
  std::vector<NtxEntry> without1 = {{"A", 2}, {"B", 3}};
  EXPECT_FALSE(verifyNtx(file, &without1).ok());
  entries.push_back({"C", 4});
  EXPECT_FALSE(verifyNtx(file, &entries).ok());
}

}  // namespace
}  // namespace db
