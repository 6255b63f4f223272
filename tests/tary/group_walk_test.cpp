// The progress of a group walk: drawn as often as it is due on the program's clock, never more, and
// always showing the last item at the end; a run that shows each record before its lock shows the
// record whose lock it waits for.
#include "tary/group_walk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "db/index_create.h"
#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/dialog_fixture.h"
#include "kvor/screen/progress.h"
#include "support/child_holder.h"
#include "term/keys.h"

namespace tary {
namespace {

class GroupWalk : public kvor::testing::DialogTest {
 protected:
  void TearDown() override {
    kvor::workAreas().closeAllExcept({});
    DialogTest::TearDown();
  }
  static std::string indexOf(uint32_t item) {
    char text[16];
    std::snprintf(text, sizeof text, "P%07u  ", item);  // as the 10-byte field gives it
    return text;
  }
  // A price list of the given number of products, indexed by SWW and open as CE.
  static void openPriceList(uint32_t items) {
    db::Table::create("\\CE.DBF", {{"SWW", 'C', 10, 0}});
    {
      auto t = db::Table::open("\\CE.DBF", {.shared = false});
      for (uint32_t i = 1; i <= items; ++i) {
        ASSERT_TRUE(t->appendBlank());
        t->put(0, rt::Value(indexOf(i)));
      }
      t->commit();
    }
    db::WorkAreas& areas = kvor::workAreas();
    ASSERT_TRUE(areas.use(1, "\\CE.DBF", "CE"));
    db::IndexSpec index;
    index.path = "\\CE.NTX";
    index.keyText = "SWW";
    db::createIndex(areas.orders(), index);
  }
};

TEST_F(GroupWalk, ProgressIsDrawnAtItsPaceAndEndsOnTheLastItem) {
  constexpr double kItemSeconds = 0.001;  // the work of one item, on the test's clock
  for (uint32_t items : {3u, 100'000u}) {
    SCOPED_TRACE(items);
    openPriceList(items);
    const double start = clock_->monotonic();
    std::vector<std::string> drawn;
    GroupCounts counts = walkGroup(
        "",
        [&](db::Table&) {
          clock_->advance(kItemSeconds);
          return StepResult::kWritten;
        },
        [&](const std::string& index) { drawn.push_back(index); });
    EXPECT_EQ(counts.changed, int(items));
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.front(), indexOf(1));
    EXPECT_EQ(drawn.back(), indexOf(items));
    // One draw at the start, about one per interval passed (the clock's sums of thousandths fall a
    // little short of each interval) and the last item's.
    const double intervals = (clock_->monotonic() - start) / kvor::ProgressPace::kInterval;
    EXPECT_LE(drawn.size(), size_t(intervals) + 2);
    EXPECT_GE(drawn.size(), size_t(intervals * 0.9));
    kvor::workAreas().closeAllExcept({});
  }
}

// Asking the keyboard costs a system call: a long run asks at the progress's pace, yet an Esc typed
// before the run still stops it at the first item.
TEST_F(GroupWalk, TheKeyboardIsAskedAtTheProgressPace) {
  constexpr double kItemSeconds = 0.001;
  struct Case {
    uint32_t items;
    bool escFirst;
  };
  for (const Case& c : {Case{100'000, false}, Case{3, true}}) {
    SCOPED_TRACE(c.items);
    openPriceList(c.items);
    if (c.escFirst) script().key(term::K_ESC);
    const int readsBefore = script().readCount();
    const double start = clock_->monotonic();
    GroupCounts counts = walkGroup("",
                                   [&](db::Table&) {
                                     clock_->advance(kItemSeconds);
                                     return StepResult::kWritten;
                                   },
                                   {});
    const int reads = script().readCount() - readsBefore;
    if (c.escFirst) {
      EXPECT_EQ(counts.changed, 0);
      EXPECT_EQ(counts.left, int(c.items));
    } else {
      EXPECT_EQ(counts.changed, int(c.items));
      const double intervals = (clock_->monotonic() - start) / kvor::ProgressPace::kInterval;
      EXPECT_GE(reads, 1);
      EXPECT_LE(reads, int(intervals) + 2);
    }
    kvor::workAreas().closeAllExcept({});
  }
}

// The second of three products is held by another process: its lock is waited for.  Nothing moves
// the clock before the wait, so the paced draw is not due for it.
TEST_F(GroupWalk, TheRecordWaitedForIsShownByARunThatShowsEachRecordBeforeItsLock) {
  struct Case {
    WaitShows waitShows;
    std::vector<std::string> drawn;
  };
  const Case cases[] = {
      {WaitShows::kWaitedIndex, {indexOf(1), indexOf(2), indexOf(3)}},
      {WaitShows::kLastDrawn, {indexOf(1), indexOf(3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.waitShows));
    openPriceList(3);
    const std::string path = kvor::workAreas().current().path();
    kvor_test::Holder other([path] {
      static std::unique_ptr<db::Table> t;
      t = db::Table::open(path);
      return t && t->lockRecord(2);
    });
    ASSERT_TRUE(other.taken());
    std::vector<std::string> drawn;
    GroupCounts counts = walkGroup(
        "", [](db::Table&) { return StepResult::kWritten; },
        [&](const std::string& index) { drawn.push_back(index); }, false, c.waitShows);
    other.release();
    EXPECT_EQ(counts.changed, 2);
    EXPECT_EQ(counts.locked, 1);
    EXPECT_EQ(drawn, c.drawn);
    kvor::workAreas().closeAllExcept({});
  }
}

}  // namespace
}  // namespace tary
