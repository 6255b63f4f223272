#include "db/ntx_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <utility>

#include "db/ntx_key.h"
#include "db/ntx_verify.h"
#include "ntx_support.h"
#include "rt/cp852_literal.h"
#include "rt/polish_text.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

using rt::testing::cp852;
using testing::backwards;
using testing::forwards;
using testing::options;
using testing::scanOf;

std::vector<std::string> keysOf(const std::vector<NtxEntry>& entries) {
  std::vector<std::string> out;
  for (const auto& e : entries) out.push_back(e.key);
  return out;
}

TEST(NtxIndex, PolishWordsSortAfterTheirBaseLetters) {
  std::vector<std::string> expected = {"ALA", "ĄB",   "BAL", "CMA", "ĆMA",  "EWA", "ĘSI",  "LAS",
                                       "ŁAN", "NOS",  "ŃA",  "OSA", "ÓW",   "SAD", "ŚWIT", "ZUPA",
                                       "ŹLE", "ŻABA", "ala", "ąb",  "zupa", "źle", "żaba"};
  std::vector<std::string> sorted;
  for (const auto& w : expected) sorted.push_back(characterKey(cp852(w), 6));
  sorted.push_back(std::string(6, '\xff'));  // code 255 above everything
  std::vector<NtxEntry> entries;
  std::vector<size_t> shuffled(sorted.size());
  for (size_t i = 0; i < sorted.size(); ++i) shuffled[i] = i;
  std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
  for (size_t i : shuffled) entries.push_back({sorted[i], uint32_t(i + 1)});
  entries.push_back({"      ", 99});  // the blank sorts below every printable character
  sorted.insert(sorted.begin(), "      ");

  MemoryPageFile file;
  auto index = NtxIndex::build(file, options(6), scanOf(entries));
  EXPECT_EQ(keysOf(forwards(*index)), sorted);

  // Keys added one by one land in the same order.
  MemoryPageFile file2;
  auto grown = NtxIndex::build(file2, options(6), scanOf({}));
  for (const auto& e : entries) grown->insert(e.key, e.recno);
  EXPECT_EQ(keysOf(forwards(*grown)), sorted);
}

class NtxSeek : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<NtxEntry> entries = {{"AB01", 1}, {"AB02", 2}, {"AB03", 3}, {"AC01", 4}, {"B", 5}};
    index = NtxIndex::build(file, options(4), scanOf(entries));
  }
  MemoryPageFile file;
  std::unique_ptr<NtxIndex> index;
};

TEST_F(NtxSeek, ShorterKeyMatchesAsPrefix) {
  struct Case {
    const char* name;
    std::string key;
    bool found;
    uint32_t recno;  // where the position lands, 0 at the end
  } cases[] = {
      {"prefix finds the first of its block", "AB", true, 1},
      {"whole key", "AB02", true, 2},
      {"missing key lands on the next", "AB00", false, 1},
      {"between blocks", "ABZ", false, 4},
      {"padded key", "B", true, 5},
      {"past everything", "C", false, 0},
      {"longer than the key is cut", "AB03XYZ", true, 3},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(index->seek(c.key), c.found) << c.name;
    EXPECT_EQ(index->recno(), c.recno) << c.name;
    EXPECT_EQ(index->atEnd(), c.recno == 0) << c.name;
  }
}

TEST_F(NtxSeek, Code255StepsBackToTheLastKeyOfABlock) {
  EXPECT_FALSE(index->seek("AB\xff"));
  EXPECT_EQ(index->recno(), 4u);
  ASSERT_TRUE(index->previous());
  EXPECT_EQ(index->key(), "AB03");

  // The last block: the soft seek runs off the end and the step back lands on its last key.
  EXPECT_FALSE(index->seek("B\xff"));
  EXPECT_TRUE(index->atEnd());
  ASSERT_TRUE(index->previous());
  EXPECT_EQ(index->recno(), 5u);
}

TEST_F(NtxSeek, MovingOffEitherEnd) {
  ASSERT_TRUE(index->goTop());
  EXPECT_FALSE(index->previous());
  EXPECT_EQ(index->recno(), 1u);  // stays on the first
  ASSERT_TRUE(index->goBottom());
  EXPECT_FALSE(index->next());
  EXPECT_TRUE(index->atEnd());
  EXPECT_EQ(index->recno(), 0u);
  EXPECT_FALSE(index->next());
}

TEST(NtxIndex, DescendingIndexRunsFromTheHighestKey) {
  std::vector<NtxEntry> entries = {{"20090101", 1}, {"20081231", 2}, {"20090215", 3}, {"20090101", 4}};
  MemoryPageFile file;
  auto index = NtxIndex::build(file, options(8, true), scanOf(entries));
  EXPECT_TRUE(index->header().descending);
  std::vector<NtxEntry> expected = {{"20090215", 3}, {"20090101", 1}, {"20090101", 4}, {"20081231", 2}};
  EXPECT_EQ(forwards(*index), expected);
  index->insert("20090110", 5);
  index->remove("20090101", 1);
  expected = {{"20090215", 3}, {"20090110", 5}, {"20090101", 4}, {"20081231", 2}};
  EXPECT_EQ(forwards(*index), expected);
  // A soft seek finds the first key at or below the search key.
  EXPECT_FALSE(index->seek("20090200"));
  EXPECT_EQ(index->recno(), 5u);
  EXPECT_TRUE(index->seek("2008"));
  EXPECT_EQ(index->recno(), 2u);
}

TEST(NtxIndex, UniqueIndexKeepsTheFirstRecordOfAKey) {
  std::vector<NtxEntry> entries = {{"B", 1}, {"A", 2}, {"B", 3}, {"A", 4}};
  MemoryPageFile file;
  auto index = NtxIndex::build(file, options(1, false, true), scanOf(entries));
  std::vector<NtxEntry> expected = {{"A", 2}, {"B", 1}};
  EXPECT_EQ(forwards(*index), expected);
  EXPECT_FALSE(index->insert("A", 9));
  EXPECT_TRUE(index->insert("C", 9));
  EXPECT_EQ(index->header().updateCount, 1);  // the refused key wrote nothing
}

TEST(NtxIndex, RecordWritesMoveKeysInAndOutOfTheCondition) {
  MemoryPageFile file;
  NtxBuildOptions o = options(3);
  o.forText = "FIELD->AKTYWNY";
  auto index = NtxIndex::build(file, o, scanOf({{"AAA", 1}, {"BBB", 2}}));
  EXPECT_EQ(index->forText(), "FIELD->AKTYWNY");
  EXPECT_EQ(index->header().signature, 7);
  struct Step {
    const char* name;
    std::string oldKey;
    bool oldIn;
    std::string newKey;
    bool newIn;
    uint32_t recno;
    std::vector<NtxEntry> after;
  } steps[] = {
      {"leaves the condition", "AAA", true, "AAA", false, 1, {{"BBB", 2}}},
      {"a record outside stays out", "AAA", false, "ZZZ", false, 1, {{"BBB", 2}}},
      {"enters with a new key", "AAA", false, "CCC", true, 1, {{"BBB", 2}, {"CCC", 1}}},
      {"key changes inside", "BBB", true, "DDD", true, 2, {{"CCC", 1}, {"DDD", 2}}},
      {"new record", "", false, "AAA", true, 3, {{"AAA", 3}, {"CCC", 1}, {"DDD", 2}}},
  };
  for (const auto& s : steps) {
    index->replace(s.oldKey, s.oldIn, s.newKey, s.newIn, s.recno);
    EXPECT_EQ(forwards(*index), s.after) << s.name;
  }
  auto reopened = NtxIndex::open(file);
  EXPECT_EQ(forwards(*reopened), steps[4].after);
}

TEST(NtxIndex, BuildReportsProgressAndStoresItsTexts) {
  std::vector<uint64_t> calls;
  NtxBuildOptions o = options(2);
  o.keyText = "SSS(FIELD->SET)";
  o.partialScope = true;
  o.progressEvery = 3;
  o.progress = [&](uint64_t n) { calls.push_back(n); };
  uint32_t n = 0;
  MemoryPageFile file;
  auto index = NtxIndex::build(file, o, [&](NtxScanItem& item) {
    if (n == 10) return false;
    ++n;
    item.recno = n;
    item.key = std::to_string(n % 7);
    item.included = n % 2 == 0;  // left out by the FOR condition, still scanned
    return true;
  });
  EXPECT_EQ(calls, (std::vector<uint64_t>{3, 6, 9}));
  EXPECT_EQ(forwards(*index).size(), 5u);
  auto reopened = NtxIndex::open(file);
  EXPECT_EQ(reopened->keyText(), "SSS(FIELD->SET)");
  EXPECT_EQ(reopened->forText(), "");
  EXPECT_EQ(reopened->header().signature, 0x0E);
}

// Random inserts and removals against a model, with long keys so that pages hold few of them and
// splits, borrowing and merging all happen; the tree is checked after every round.
void randomChanges(bool descending, bool unique) {
  const uint16_t ks = 100;  // 8 keys per page
  MemoryPageFile file;
  auto index = NtxIndex::build(file, options(ks, descending, unique), scanOf({}));
  std::mt19937 rng(descending * 2 + unique + 1);
  std::vector<NtxEntry> model;  // what the index should hold
  uint32_t nextRecno = 1;
  auto modelSorted = [&] {
    std::vector<NtxEntry> m = model;
    std::stable_sort(m.begin(), m.end(), [&](const NtxEntry& a, const NtxEntry& b) {
      std::string wa = weighKey(a.key), wb = weighKey(b.key);
      if (wa != wb) return descending ? wa > wb : wa < wb;
      return a.recno < b.recno;
    });
    return m;
  };
  for (int round = 0; round < 12; ++round) {
    const bool growing = round % 3 != 2;
    for (int step = 0; step < 150; ++step) {
      if (growing || model.empty() || rng() % 4 == 0) {
        std::string key =
            characterKey(std::string(1, "ABĄŹ Z"_cp852[rng() % 6]) + std::to_string(rng() % 40), ks);
        bool present = std::any_of(model.begin(), model.end(), [&](auto& e) { return e.key == key; });
        bool added = index->insert(key, nextRecno);
        EXPECT_EQ(added, !(unique && present));
        if (added) model.push_back({key, nextRecno});
        ++nextRecno;
      } else if (!unique && rng() % 2 == 0) {
        // A record write: one change takes the old key out (a merge may give a page back) and puts
        // the new one in (a split may take it again), so the change reads pages it wrote itself.
        size_t at = rng() % model.size();
        std::string key =
            characterKey(std::string(1, "ABĄŹ Z"_cp852[rng() % 6]) + std::to_string(rng() % 40), ks);
        index->replace(model[at].key, true, key, true, model[at].recno);
        model[at].key = key;
      } else {
        size_t at = rng() % model.size();
        ASSERT_TRUE(index->remove(model[at].key, model[at].recno));
        EXPECT_FALSE(index->remove(model[at].key, model[at].recno));
        model.erase(model.begin() + at);
      }
    }
    auto expected = modelSorted();
    ASSERT_EQ(forwards(*index), expected) << "round " << round;
    ASSERT_EQ(backwards(*index), expected) << "round " << round;
    NtxVerifyResult check = verifyNtx(file, &model);
    ASSERT_TRUE(check.ok()) << check.problems.front();
    EXPECT_EQ(check.keys, model.size());
  }
  // Emptying the index gives every page but the root back to the unused chain, and they are reused.
  for (const auto& e : model) ASSERT_TRUE(index->remove(e.key, e.recno));
  EXPECT_FALSE(index->goTop());
  const uint64_t size = file.size();
  for (uint32_t r = 1; r <= 40; ++r) index->insert(std::to_string(r), r);
  EXPECT_EQ(file.size(), size);
  EXPECT_TRUE(verifyNtx(file, nullptr).ok());
}

TEST(NtxIndex, RandomChangesKeepTheTreeSound) { randomChanges(false, false); }
TEST(NtxIndex, RandomChangesKeepADescendingTreeSound) { randomChanges(true, false); }
TEST(NtxIndex, RandomChangesKeepAUniqueTreeSound) { randomChanges(false, true); }

TEST(NtxIndex, BuiltTreesOfEverySizeAreSound) {
  for (uint32_t n : {0u, 1u, 8u, 9u, 80u, 81u, 82u, 700u, 5000u}) {
    std::vector<NtxEntry> entries;
    for (uint32_t r = 1; r <= n; ++r)
      entries.push_back({characterKey(std::to_string(r * 7919 % 1000), 100), r});
    MemoryPageFile file;
    auto index = NtxIndex::build(file, options(100), scanOf(entries));
    NtxVerifyResult check = verifyNtx(file, &entries);
    EXPECT_TRUE(check.ok()) << n << ": " << check.problems.front();
    EXPECT_EQ(forwards(*index).size(), n);
  }
}

// Two index objects over one file stand for two processes sharing it.
TEST(NtxIndex, AnotherWritersChangeIsSeenThroughTheUpdateCounter) {
  MemoryPageFile file;
  std::vector<NtxEntry> entries;
  for (uint32_t r = 1; r <= 2000; ++r) entries.push_back({characterKey(std::to_string(r), 10), r});
  auto mine = NtxIndex::build(file, options(10), scanOf(entries));
  auto theirs = NtxIndex::open(file);
  EXPECT_FALSE(theirs->refresh());

  ASSERT_TRUE(theirs->seek("1500"));
  for (uint32_t r = 3000; r < 3400; ++r) mine->insert("1500" + std::to_string(r), r);  // splits pages
  EXPECT_TRUE(theirs->refresh());
  // The position survives: the next key is the first of the new ones.
  ASSERT_TRUE(theirs->next());
  EXPECT_EQ(theirs->key(), characterKey("15003000", 10));
  EXPECT_FALSE(theirs->refresh());

  mine->remove(theirs->key(), theirs->recno());  // the entry under their position goes away
  theirs->refresh();
  ASSERT_TRUE(theirs->next());
  EXPECT_EQ(theirs->key(), characterKey("15003001", 10));
}

TEST(NtxIndex, PageMemoryStaysWithinItsBudget) {
  struct Case {
    const char* name;
    uint16_t keySize;
  } cases[] = {{"short keys", 8}, {"long keys", 200}};
  for (const Case& c : cases) {
    std::vector<NtxEntry> entries;
    for (uint32_t r = 1; r <= 20000; ++r)
      entries.push_back({characterKey(std::to_string(r * 31 % 20000), c.keySize), r});
    MemoryPageFile file;
    NtxBuildOptions o = options(c.keySize);
    o.cacheBytes = 64 * 1024;
    auto index = NtxIndex::build(file, o, scanOf(entries));
    EXPECT_EQ(forwards(*index).size(), entries.size()) << c.name;
    for (uint32_t r = 1; r <= 2000; ++r) index->insert("x" + std::to_string(r), 20000 + r);
    EXPECT_LE(index->cache().bytes(), o.cacheBytes) << c.name;
    EXPECT_GE(index->cache().size(), NtxPageCache::kMinPages) << c.name;
    EXPECT_GT(file.size() / kNtxPageSize, index->cache().size() * 4) << c.name;
  }
}

TEST(NtxPageCache, DropsTheLeastRecentlyUsedPagesBeyondItsBudget) {
  auto pageOf = [](size_t keyBytes) {
    auto p = std::make_shared<NtxPage>();
    p->keys.assign(keyBytes, 'k');
    p->keys.shrink_to_fit();
    return p;
  };
  const size_t one = NtxPageCache::footprint(*pageOf(100));
  NtxPageCache cache(10 * one);
  for (uint32_t n = 0; n < 12; ++n) cache.put(n * kNtxPageSize, pageOf(100));
  EXPECT_EQ(cache.size(), 10u);
  EXPECT_EQ(cache.bytes(), 10 * one);
  EXPECT_EQ(cache.find(0), nullptr);
  EXPECT_EQ(cache.find(1 * kNtxPageSize), nullptr);
  ASSERT_NE(cache.find(2 * kNtxPageSize), nullptr);  // now the most recently used
  // A page put again in a larger form counts at its new size and pushes out the oldest others.
  cache.put(5 * kNtxPageSize, pageOf(100 + 2 * one));
  EXPECT_LE(cache.bytes(), 10 * one);
  EXPECT_NE(cache.find(2 * kNtxPageSize), nullptr);
  EXPECT_NE(cache.find(5 * kNtxPageSize), nullptr);
  EXPECT_EQ(cache.find(3 * kNtxPageSize), nullptr);
  EXPECT_EQ(cache.find(4 * kNtxPageSize), nullptr);
  EXPECT_EQ(cache.size(), 8u);
  cache.erase(5 * kNtxPageSize);
  EXPECT_EQ(cache.bytes(), 7 * one);
}

// Pages dropped from a small cache lend their storage to the next page read: one still held by a
// caller must never be written over, and walks must read every page right.
TEST(NtxIndex, PagesDroppedFromTheCacheAreReusedOnlyWhenNobodyHoldsThem) {
  std::vector<NtxEntry> entries;
  for (uint32_t r = 1; r <= 5000; ++r) entries.push_back({std::to_string(r * 37 % 5000 + 10000) + "   ", r});
  MemoryPageFile file;
  NtxBuildOptions o = options(8);
  o.cacheBytes = 0;  // the fewest pages a walk needs
  auto index = NtxIndex::build(file, o, scanOf(entries));
  std::shared_ptr<NtxPage> held = index->page(index->header().root);
  const NtxPage before = *held;
  std::vector<NtxEntry> sorted = entries;
  std::sort(sorted.begin(), sorted.end(), [](const NtxEntry& a, const NtxEntry& b) { return a.key < b.key; });
  EXPECT_EQ(forwards(*index), sorted);
  EXPECT_EQ(backwards(*index), sorted);
  EXPECT_EQ(held->keys, before.keys);
  EXPECT_EQ(held->recno, before.recno);
  EXPECT_EQ(held->child, before.child);
}

TEST(NtxIndex, AWriterStoppedHalfWayIsDetectedAndTheIndexRebuilt) {
  std::vector<NtxEntry> entries;
  for (uint32_t r = 1; r <= 200; ++r) entries.push_back({characterKey(std::to_string(r), 100), r});
  for (int writes : {0, 1, 2, 3}) {
    MemoryPageFile file;
    NtxIndex::build(file, options(100), scanOf(entries));
    {
      testing::FailingPageFile failing(file, writes);
      auto index = NtxIndex::open(failing);
      // Enough new keys to split a page: several page writes in one change.
      EXPECT_THROW(for (uint32_t r = 1; r <= 20; ++r)
                       index->insert(characterKey("0" + std::to_string(r), 100), 200 + r),
                   NtxError);
    }
    bool intact = writes == 0;  // the very first write (the mark) never happened
    if (intact) {
      EXPECT_NO_THROW(NtxIndex::open(file));
      continue;
    }
    EXPECT_THROW(NtxIndex::open(file), NtxError) << writes;
    EXPECT_FALSE(verifyNtx(file, nullptr).ok());
    auto rebuilt = NtxIndex::build(file, options(100), scanOf(entries));
    EXPECT_TRUE(verifyNtx(file, &entries).ok());
    EXPECT_EQ(forwards(*rebuilt).size(), entries.size());
  }
  // A build that stops half way leaves a file that does not open either.
  MemoryPageFile file;
  testing::FailingPageFile failing(file, 3);
  EXPECT_THROW(NtxIndex::build(failing, options(100), scanOf(entries)), NtxError);
  EXPECT_THROW(NtxIndex::open(file), NtxError);
}

// After another process's change the size last known is used until an offset lies past it: grown
// files are asked again, and a file built again shorter still reports an offset past its new end as
// damage, not as a failed read.
TEST(NtxIndex, AnotherProcessGrowingOrShorteningTheFileIsReadByItsTrueSize) {
  std::vector<NtxEntry> many, few;
  for (uint32_t r = 1; r <= 2000; ++r) many.push_back({characterKey(std::to_string(r), 10), r});
  for (uint32_t r = 1; r <= 20; ++r) few.push_back({characterKey(std::to_string(r), 10), r});
  MemoryPageFile file;
  auto theirs = NtxIndex::build(file, options(10), scanOf(few));
  auto mine = NtxIndex::open(file);
  ASSERT_EQ(forwards(*mine).size(), few.size());

  for (uint32_t r = 3000; r < 5000; ++r) theirs->insert(std::to_string(r), r);  // new pages at the end
  mine->refresh();
  EXPECT_EQ(forwards(*mine), forwards(*theirs));

  theirs = NtxIndex::build(file, options(10), scanOf(few));  // built again in place, shorter
  mine->refresh();
  EXPECT_EQ(forwards(*mine), forwards(*theirs));

  // A root past the new end, where the old file still had pages.
  const uint32_t pastEnd = uint32_t(file.bytes().size() + 4 * kNtxPageSize);
  for (int i = 0; i < 4; ++i) file.bytes()[4 + i] = uint8_t(pastEnd >> (8 * i));
  file.bytes()[2] ^= 1;  // another change, as far as the counter tells
  try {
    mine->refresh();
    mine->goTop();
    ADD_FAILURE() << "a root past the end of the file was read";
  } catch (const NtxError& e) {
    EXPECT_EQ(e.kind(), NtxError::Kind::Corrupt) << e.what();
  }
}

// A shared file whose reader can be interrupted: `between` runs once, after the page read that
// brings the count of reads to `after` (the header's read included).
class InterruptedFile : public MemoryPageFile {
 public:
  void readPage(uint32_t offset, std::span<uint8_t, kNtxPageSize> out) override {
    MemoryPageFile::readPage(offset, out);
    if (between && ++readsSeen == after) std::exchange(between, {})();
  }
  std::function<void()> between;
  int after = 0;
  int readsSeen = 0;
};

TEST(NtxIndex, AReadWithoutTheLockStandsOnlyWhenItSawOneStateOfTheFile) {
  std::vector<NtxEntry> entries;
  for (uint32_t r = 1; r <= 2000; ++r) entries.push_back({characterKey(std::to_string(r), 10), r});
  struct Case {
    const char* name;
    bool cold;  // the reader's pages dropped first (read from the file), else all in its cache
    // What another process does: before the read, or after the n-th page read of it (0: before).
    int after;
    std::function<void(MemoryPageFile& file, NtxIndex& theirs)> other;
    bool stands;
  } cases[] = {
      {"nobody else", true, 0, [](MemoryPageFile&, NtxIndex&) {}, true},
      {"the lock held before the read", true, 0, [](MemoryPageFile& f, NtxIndex&) { f.lockHeld = true; },
       false},
      {"a change begun before the read", false, 0, [](MemoryPageFile&, NtxIndex& w) { w.beginChange(); },
       false},
      {"a change ended before the read", false, 0,
       [](MemoryPageFile&, NtxIndex& w) { w.insert("1700x", 5000); }, true},
      {"the lock taken while pages were read", true, 2,
       [](MemoryPageFile& f, NtxIndex&) { f.lockHeld = true; }, false},
      {"a change made between two page reads", true, 2,
       [](MemoryPageFile&, NtxIndex& w) {
         for (uint32_t r = 3000; r < 3400; ++r) w.insert("17" + std::to_string(r), r);  // splits pages
       },
       false},
      {"the lock taken during a read of cached pages", false, 1,
       [](MemoryPageFile& f, NtxIndex&) { f.lockHeld = true; }, true},
  };
  for (const Case& c : cases) {
    InterruptedFile file;
    auto theirs = NtxIndex::build(file, options(10), scanOf(entries));
    auto mine = NtxIndex::open(file);
    ASSERT_TRUE(mine->seek("1700")) << c.name;  // the pages the read needs, cached
    ASSERT_TRUE(mine->seek("1500")) << c.name;
    // Else another change the reader has not seen yet: its cache goes at the header's read.
    if (c.cold) theirs->insert("0", 9000);
    if (c.after == 0) {
      c.other(file, *theirs);
    } else {
      file.readsSeen = 0;
      file.after = c.after;
      file.between = [&] { c.other(file, *theirs); };
    }
    std::string found;
    const bool stood = mine->readUnlocked([&](NtxIndex& ix) {
      ix.seek("1700");
      found = ix.key();
    });
    EXPECT_EQ(stood, c.stands) << c.name;
    if (stood) {
      EXPECT_EQ(found, characterKey("1700", 10)) << c.name;
    } else {
      // Back where it was, and nothing half read is kept: the locked read sees the file as it is.
      EXPECT_EQ(mine->key(), characterKey("1500", 10)) << c.name;
      file.lockHeld = false;
      if (theirs->changing()) theirs->finishChange();
      mine->refresh();
      EXPECT_EQ(forwards(*mine), forwards(*theirs)) << c.name;
    }
  }
}

}  // namespace
// Keys beyond the build's memory budget are sorted in runs on disk and merged: the file must come out
// byte for byte as when every key is sorted in memory.
TEST(NtxIndex, ABuildOverItsMemoryBudgetWritesTheSameBytes) {
  struct Case {
    const char* name;
    uint32_t records;
    uint16_t keySize;
    bool descending, unique;
    size_t budget;  // bytes of keys sorted at once
  } cases[] = {
      {"many runs", 5000, 10, false, false, 900},
      {"descending", 5000, 10, true, false, 2000},
      {"unique across runs", 5000, 10, false, true, 900},
      {"unique descending", 3000, 12, true, true, 1500},
      {"a run of one key", 40, 10, false, true, 1},
      {"exactly one full run", 100, 10, false, false, 100 * 18},
      {"long keys", 600, 250, false, false, 5000},
  };
  // Polish letters weigh differently from their bytes; every third record is left out by FOR.
  const std::string letters = "AaĄąBCĆćZżŻ 9"_cp852;
  for (const Case& c : cases) {
    auto scan = [&] {
      auto r = std::make_shared<uint32_t>(0);
      return NtxScan([&c, &letters, r](NtxScanItem& item) {
        if (*r == c.records) return false;
        ++*r;
        const uint32_t v = *r * 7919 % (c.records / 3 + 1);
        item.key = std::string(1, letters[v % letters.size()]) + std::to_string(v);
        item.recno = *r;
        item.included = *r % 3 != 0;
        return true;
      });
    };
    NtxBuildOptions o = options(c.keySize, c.descending, c.unique);
    MemoryPageFile inMemory, inRuns;
    NtxIndex::build(inMemory, o, scan());
    o.memoryBytes = c.budget;
    auto index = NtxIndex::build(inRuns, o, scan());
    EXPECT_EQ(inRuns.bytes(), inMemory.bytes()) << c.name;
    if (!c.unique) {
      EXPECT_EQ(forwards(*index).size(), size_t(c.records - c.records / 3)) << c.name;
    }
  }
}

}  // namespace db
