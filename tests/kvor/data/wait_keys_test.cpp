// The wait for a table held elsewhere on a screen: Esc gives up, another key is dropped.
#include <gtest/gtest.h>

#include "data_fixture.h"
#include "term/headless/headless_backend.h"
#include "term/terminal.h"

namespace kvor {
namespace {

class WaitKeys : public testing::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    term::installTerminal(std::make_unique<term::HeadlessBackend>());
    ASSERT_TRUE(DBFOPEN(demo(), "ACE"));
    // This process holds the table exclusively in another open, as another workstation would.
    held_ = db::Table::open("\\DATA\\DEMO.DBF", db::OpenOptions{false, false});
    ASSERT_TRUE(held_);
  }
  void TearDown() override {
    held_.reset();
    DataTest::TearDown();
  }
  term::HeadlessBackend& screen() { return dynamic_cast<term::HeadlessBackend&>(term::terminal().backend()); }
  std::unique_ptr<db::Table> held_;
};

TEST_F(WaitKeys, EscGivesUpAtOnce) {
  screen().key(27);
  double start = clock_->monotonic();
  EXPECT_FALSE(DBFOPEN(demo(), "E"));
  EXPECT_LT(clock_->monotonic() - start, 0.5);
  EXPECT_EQ(screen().pendingSteps(), 0u);
}

TEST_F(WaitKeys, AnotherKeyIsDroppedAndTheWaitGoesOn) {
  screen().key('x');
  double start = clock_->monotonic();
  EXPECT_FALSE(DBFOPEN(demo(), "E"));
  EXPECT_GE(clock_->monotonic() - start, 4.5);
  EXPECT_EQ(term::terminal().keyboard().inkey(), 0);  // the key did not stay in the queue
}

}  // namespace
}  // namespace kvor
