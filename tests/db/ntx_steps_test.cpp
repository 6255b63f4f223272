// Index positions that step without going back to the file: within a leaf page, over a header that
// did not change, and through an exclusive file's view.  Another opener's change must still show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "db/ntx_file.h"
#include "db/ntx_key.h"
#include "db/ntx_verify.h"
#include "db_fixture.h"
#include "ntx_support.h"

namespace db {
namespace {

constexpr uint16_t kKeySize = 12;

std::string keyOf(uint32_t n) {
  char b[16];
  std::snprintf(b, sizeof b, "K%05u", n);
  return characterKey(b, kKeySize);
}

NtxFile openFile(bool mapped = false) {
  auto f = os::File::open("S.NTX", os::Access::ReadWrite);
  if (!f.ok()) throw NtxError(NtxError::Kind::Io, "open failed", f.error);
  return NtxFile(std::move(f.value), mapped);
}

class NtxStepsTest : public testing::DbTest {
 protected:
  // Keys K00010, K00020, ... K01000 for records 1..100.
  void SetUp() override {
    DbTest::SetUp();
    for (uint32_t r = 1; r <= 100; ++r) entries_.push_back({keyOf(r * 10), r});
    build();
  }
  void build() {
    auto f = os::File::create("S.NTX");
    ASSERT_TRUE(f.ok());
    NtxFile file(std::move(f.value));
    NtxIndex::build(file, testing::options(kKeySize), testing::scanOf(entries_));
  }
  std::vector<NtxEntry> entries_;
};

// One opener stands inside a leaf page; another changes the entries next to it.  After the lock and
// refresh, the first one's next step must see the change, not the page it held.
TEST_F(NtxStepsTest, StepsAfterAnotherOpenersChangeSeeIt) {
  struct Case {
    const char* name;
    bool forward;
    bool insert;       // else the neighbour is removed
    NtxEntry changed;  // the entry put in or taken out
    uint32_t landsOn;  // record of the step's entry afterwards
    uint32_t then;     // record of the step after that
  } cases[] = {
      {"inserted after", true, true, {keyOf(505), 500}, 500, 51},
      {"removed after", true, false, {keyOf(510), 51}, 52, 53},
      {"inserted before", false, true, {keyOf(495), 501}, 501, 49},
      {"removed before", false, false, {keyOf(490), 49}, 48, 47},
  };
  for (const auto& c : cases) {
    build();
    NtxFile mine = openFile(), theirs = openFile();
    auto reader = NtxIndex::open(mine);
    auto writer = NtxIndex::open(theirs);
    ASSERT_TRUE(reader->seek(keyOf(500))) << c.name;
    ASSERT_EQ(reader->recno(), 50u) << c.name;
    {
      NtxLockGuard lock(theirs);
      writer->refresh();
      if (c.insert)
        writer->insert(c.changed.key, c.changed.recno);
      else
        ASSERT_TRUE(writer->remove(c.changed.key, c.changed.recno)) << c.name;
    }
    NtxLockGuard lock(mine);
    EXPECT_TRUE(reader->refresh()) << c.name;
    ASSERT_TRUE(c.forward ? reader->next() : reader->previous()) << c.name;
    EXPECT_EQ(reader->recno(), c.landsOn) << c.name;
    // Nothing changed since: the header check keeps the pages and the steps go on from here.
    EXPECT_FALSE(reader->refresh()) << c.name;
    ASSERT_TRUE(c.forward ? reader->next() : reader->previous()) << c.name;
    EXPECT_EQ(reader->recno(), c.then) << c.name;
  }
}

// Read-ahead hints name the record of the entry that many steps on, or nothing; never a stale one,
// also across leaf pages and after another opener's change.
TEST_F(NtxStepsTest, RecordHintsAheadAreExactOrAbsent) {
  NtxFile mine = openFile(), theirs = openFile();
  auto reader = NtxIndex::open(mine);
  auto writer = NtxIndex::open(theirs);
  auto checkWalk = [&](const char* when) {
    const auto all = testing::forwards(*reader);
    size_t at = 0;
    for (bool ok = reader->goTop(); ok; ok = reader->next(), ++at) {
      for (size_t n = 1; n <= 40; ++n) {
        const uint32_t hint = reader->recnoAhead(n);
        if (hint == 0) continue;
        ASSERT_TRUE(at + n < all.size() && all[at + n].recno == hint) << when << " " << at << "+" << n;
      }
      // Asked for many at once, the hints run on from the first as far as one by one, over the
      // branch entry and into the next leaf alike.
      for (size_t first : {1, 9}) {
        uint32_t batch[32];
        const size_t got = reader->recnosAhead(first, 32, batch);
        size_t oneByOne = 0;
        while (oneByOne < 32 && reader->recnoAhead(first + oneByOne) != 0) ++oneByOne;
        ASSERT_EQ(got, oneByOne) << when << " " << at << "+" << first;
        for (size_t k = 0; k < got; ++k)
          ASSERT_EQ(batch[k], all[at + first + k].recno) << when << " " << at << "+" << first + k;
      }
    }
    ASSERT_TRUE(reader->goTop());
    for (size_t n = 1; n <= 5; ++n) EXPECT_EQ(reader->recnoAhead(n), all[n].recno) << when;
  };
  checkWalk("as built");
  // Stand near the end of a leaf with the next leaf looked up, then let another opener change it.
  ASSERT_TRUE(reader->seek(keyOf(300)));
  for (size_t n = 1; n <= 40; ++n) reader->recnoAhead(n);
  writer->refresh();
  for (uint32_t r = 101; r <= 160; ++r) writer->insert(keyOf(300 + r - 100), r);
  ASSERT_TRUE(reader->refresh());
  for (size_t n = 1; n <= 40; ++n)
    EXPECT_EQ(reader->recnoAhead(n), 0u) << "before the position is found again";
  checkWalk("after the change");
}

// A walk that asks for hints ahead (as an exclusive table's walk does) steps on through the pages
// the hints kept: over three levels of pages and keys that repeat, it meets every entry in the
// index's order, and a change made in the middle of it (pages rewritten, split or joined) shows in
// the steps after it.
TEST_F(NtxStepsTest, HintedWalksMeetEveryEntryAndChangesMadeOnTheWay) {
  struct Case {
    const char* name;
    size_t changeAt;  // the step after which the index changes; 0: never
    bool insert;  // the position's key added again with later records, else the entries after it taken out
  } cases[] = {
      {"unchanged", 0, false},
      {"keys added ahead", 1500, true},
      {"entries ahead taken out", 2500, false},
  };
  for (const Case& c : cases) {
    entries_.clear();
    for (uint32_t r = 1; r <= 4000; ++r) entries_.push_back({keyOf(r % 900 * 10), r});
    build();
    NtxFile file = openFile(true);
    auto index = NtxIndex::open(file);
    std::vector<NtxEntry> seen, changedOrder;
    size_t changedFrom = 0;
    for (bool ok = index->goTop(); ok; ok = index->next()) {
      seen.push_back({index->key(), index->recno()});
      index->recnoAhead(24);
      if (seen.size() != c.changeAt) continue;
      const NtxEntry here = seen.back();
      const std::vector<NtxEntry> before = testing::forwards(*index);
      auto at = std::find(before.begin(), before.end(), here);
      ASSERT_NE(at, before.end()) << c.name;
      for (size_t k = 1; k <= 60 && at + long(k) < before.end(); ++k) {
        if (c.insert) {
          index->insert(here.key, 10000 + uint32_t(k));
        } else {
          ASSERT_TRUE(index->remove(at[long(k)].key, at[long(k)].recno)) << c.name;
        }
      }
      changedOrder = testing::forwards(*index);
      changedFrom = size_t(std::find(changedOrder.begin(), changedOrder.end(), here) - changedOrder.begin());
      ASSERT_LT(changedFrom, changedOrder.size()) << c.name;
      ASSERT_TRUE(index->locate(here.key, here.recno)) << c.name;
    }
    std::vector<NtxEntry> expected = testing::forwards(*index);
    if (c.changeAt != 0) {
      expected.assign(seen.begin(), seen.begin() + long(c.changeAt));
      expected.insert(expected.end(), changedOrder.begin() + long(changedFrom) + 1, changedOrder.end());
    } else {
      std::vector<NtxEntry> sorted = entries_;
      std::stable_sort(sorted.begin(), sorted.end(), [](const NtxEntry& a, const NtxEntry& b) {
        return a.key != b.key ? a.key < b.key : a.recno < b.recno;
      });
      EXPECT_EQ(expected, sorted) << c.name << ": the index's own order";
    }
    EXPECT_EQ(seen, expected) << c.name;
  }
}

// A position reached by steps takes its key from its page only when asked; a change of the index
// rewrites pages in place, that one among them, and the next step must still start from the entry
// the position was on, whichever record stands there and whether the steps used the hints or not.
TEST_F(NtxStepsTest, StepsAfterOwnChangeGoOnFromTheEntryStoodOn) {
  struct Case {
    const char* name;
    bool insert;      // else removed
    int keyFrom;      // the changed entry's key: the position's key plus this
    int recnoFrom;    // its record: the position's record plus this (0: a new record, 1000)
    bool landsOnNew;  // the next step lands on the new record, else on the position's successor
  } cases[] = {
      {"inserted before", true, -5, 0, false},
      {"removed before", false, -10, -1, false},
      {"inserted after", true, 5, 0, true},
      {"removed itself", false, 0, 0, false},
  };
  for (const Case& c : cases) {
    for (bool hinted : {false, true}) {
      for (uint32_t r = 2; r <= 99; ++r) {
        const std::string where =
            std::string(c.name) + (hinted ? " hinted" : "") + " at " + std::to_string(r);
        build();
        NtxFile file = openFile();
        auto index = NtxIndex::open(file);
        ASSERT_TRUE(index->goTop()) << where;
        while (index->recno() != r) {
          if (hinted) index->recnoAhead(24);
          ASSERT_TRUE(index->next()) << where;
        }
        const uint32_t recno = c.recnoFrom == 0 ? (c.insert ? 1000 : r) : r + uint32_t(c.recnoFrom);
        const std::string key = keyOf(uint32_t(int(r) * 10 + c.keyFrom));
        if (c.insert)
          index->insert(key, recno);
        else
          ASSERT_TRUE(index->remove(key, recno)) << where;
        EXPECT_EQ(index->key(), keyOf(r * 10)) << where;
        ASSERT_TRUE(index->next()) << where;
        EXPECT_EQ(index->recno(), c.landsOnNew ? 1000 : r + 1) << where;
        EXPECT_EQ(index->key(), c.landsOnNew ? key : keyOf((r + 1) * 10)) << where;
      }
    }
  }
}

// An exclusive index reads its pages through a view; pages added past the view's end by splits
// must be read from the file, and every step must agree with the entries in both directions.
TEST_F(NtxStepsTest, MappedFileFollowsGrowthAndRebuild) {
  NtxFile file = openFile(true);
  auto index = NtxIndex::open(file);
  auto expected = entries_;
  for (uint32_t r = 101; r <= 900; ++r) {
    index->insert(keyOf(r * 10 + 5), r);
    expected.push_back({keyOf(r * 10 + 5), r});
  }
  std::sort(expected.begin(), expected.end(),
            [](const NtxEntry& a, const NtxEntry& b) { return a.key < b.key; });
  EXPECT_EQ(testing::forwards(*index), expected);
  EXPECT_EQ(testing::backwards(*index), expected);
  NtxVerifyResult check = verifyNtx(file, &expected);
  EXPECT_TRUE(check.ok()) << check.problems.front();
  // A rebuild cuts the file first; the view of the longer file must not be read past the cut.
  NtxIndex::build(file, testing::options(kKeySize), testing::scanOf(entries_));
  auto rebuilt = NtxIndex::open(file);
  EXPECT_EQ(testing::forwards(*rebuilt), entries_);
}

}  // namespace
}  // namespace db
