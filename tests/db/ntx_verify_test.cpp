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
