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

TEST_F(WaitKeys, EscGivesUpAtOnceAndOtherKeysAreDropped) {
  struct Case {
    const char* name;
    int key;
    double leastSeconds, mostSeconds;  // how long the open went on trying
  } cases[] = {{"Esc", 27, 0, 0.5}, {"a letter", 'x', 4.5, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    screen().key(c.key);
    const double start = clock_->monotonic();
    EXPECT_FALSE(DBFOPEN(demo(), "E"));
    EXPECT_GE(clock_->monotonic() - start, c.leastSeconds);
    EXPECT_LE(clock_->monotonic() - start, c.mostSeconds);
    EXPECT_EQ(screen().pendingSteps(), 0u);
    EXPECT_EQ(term::terminal().keyboard().inkey(), 0);  // the key did not stay in the queue
  }
}

}  // namespace
}  // namespace kvor
