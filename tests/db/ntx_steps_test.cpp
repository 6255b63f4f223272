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
