#include "os/waiting_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/child_wait.h"
#include "temp_root.h"

namespace os {
namespace {

using Steady = std::chrono::steady_clock;

constexpr uint64_t kBase = 1'000'000'000ULL;

double secondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

// Two opens of one file exclude each other like two programs, so a thread with its own open stands
// in for the other holder.
class WaitingLockTest : public testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    put("T.DBF", "x");
  }
  static File openOne() {
    auto f = File::open("T.DBF", Access::ReadWrite);
    EXPECT_TRUE(f.ok());
    return std::move(f.value);
  }
};

TEST_F(WaitingLockTest, WaitsForTheHolderAndNoLongerThanTheBudget) {
  struct Case {
    const char* name;
    double holdFor;  // seconds the other holder keeps the byte, < 0: not taken at all
    double budget;
    int expected;
    double atLeast, atMost;  // seconds the call may take
  } cases[] = {
      {"free: taken at once", -1, 5, dos::kOk, 0, 1},
      {"let go within the budget: taken when it goes", 0.15, 5, dos::kOk, 0.1, 3},
      {"held past the budget: refused", 10, 0.3, dos::kLock, 0.3, 3},
      {"no budget: one try", 10, 0, dos::kLock, 0, 1},
      {"a budget that is not a number: one try", 10, std::nan(""), dos::kLock, 0, 1},
      {"a budget past any clock: waited for like a long one", 0.15, 1e300, dos::kOk, 0.1, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    File holder = openOne(), waiter = openOne();
    std::atomic<bool> done{false};
    if (c.holdFor >= 0) {
      ASSERT_EQ(holder.lock(kBase + 7, 1, true), 0);
    }
    std::thread letGo([&] {
      const auto start = Steady::now();
      while (!done && secondsSince(start) < c.holdFor)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (c.holdFor >= 0) (void)holder.unlock(kBase + 7, 1);
    });
    const auto start = Steady::now();
    EXPECT_EQ(lockWaiting(waiter, kBase + 7, 1, true, c.budget), c.expected);
    const double took = secondsSince(start);
    done = true;
    letGo.join();
    EXPECT_GE(took, c.atLeast);
    EXPECT_LE(took, c.atMost);
    EXPECT_EQ(lastError(), c.expected);
    EXPECT_EQ(holder.lock(kBase + 7, 1, true), c.expected == dos::kOk ? dos::kLock : dos::kOk);
  }
}

// Another writer that always holds one byte of the range, taking the next before it lets the last
// go, as busy writers hold their record locks: the range is never free all at once.
class Churner {
 public:
  Churner(File& file, uint64_t first, uint64_t count) : file_(file), first_(first), count_(count) {
    EXPECT_EQ(file_.lock(first_, 1, true), 0);
    thread_ = std::thread([this] { run(); });
  }
  ~Churner() {
    stop_ = true;
    thread_.join();
  }
  long refused() const { return refused_; }

 private:
  void run() {
    uint64_t held = 0;  // offset from first_ of the byte held; count_ when none
    while (!stop_) {
      const uint64_t next = held == count_ ? 0 : (held + 1) % count_;
      const bool took = file_.lock(first_ + next, 1, true) == 0;
      if (!took) ++refused_;
      if (held != count_) (void)file_.unlock(first_ + held, 1);
      held = took ? next : count_;
      std::this_thread::yield();
    }
    if (held != count_) (void)file_.unlock(first_ + held, 1);
  }

  File& file_;
  uint64_t first_, count_;
  std::atomic<bool> stop_{false};
  std::atomic<long> refused_{0};
  std::thread thread_;
};

TEST_F(WaitingLockTest, AWideRangeIsHadWhileShortLocksComeAndGoInsideIt) {
  File other = openOne(), waiter = openOne();
  {
    Churner churner(other, kBase + 1, 16);
    const auto start = Steady::now();
    EXPECT_EQ(lockWaiting(waiter, kBase + 1, 16, true, 3), dos::kOk);
    EXPECT_LT(secondsSince(start), 2.5);
    EXPECT_GT(churner.refused(), 0);
  }
  // The pieces make one lock over the whole range, given up as one.
  for (uint64_t b = kBase + 1; b <= kBase + 16; ++b) EXPECT_EQ(other.lock(b, 1, true), dos::kLock) << b;
  EXPECT_EQ(waiter.unlock(kBase + 1, 16), 0);
  EXPECT_EQ(other.lock(kBase + 1, 16, true), 0);
}

TEST_F(WaitingLockTest, ARangeNotHadInTimeLeavesNothingHeld) {
  File other = openOne(), waiter = openOne(), third = openOne();
  ASSERT_EQ(other.lock(kBase + 9, 1, true), 0);
  EXPECT_EQ(lockWaiting(waiter, kBase + 1, 16, true, 0.2), dos::kLock);
  // The bytes below and above the held one, which the waiter had or tried, are free again.
  EXPECT_EQ(third.lock(kBase + 1, 8, true), 0);
  EXPECT_EQ(third.lock(kBase + 10, 7, true), 0);
}

TEST_F(WaitingLockTest, AChildMadeAfterAWaitStillStopsWaitingInTime) {
  File holder = openOne(), waiter = openOne();
  ASSERT_EQ(holder.lock(kBase + 3, 1, true), 0);
  // This thread's wait made its wake-up timer; a child made by fork has none of its parent's.
  ASSERT_EQ(lockWaiting(waiter, kBase + 3, 1, true, 0.05), dos::kLock);
  pid_t pid = fork();
  if (pid == 0) {
    const auto start = Steady::now();
    const int code = lockWaiting(waiter, kBase + 3, 1, true, 0.2);
    // It waited on a timer of its own (the parent's timer id names nothing here, or another's).
    std::ifstream timers("/proc/self/timers");
    const std::string listed{std::istreambuf_iterator<char>(timers), std::istreambuf_iterator<char>()};
    const bool ownTimer = listed.find("notify:") != std::string::npos;
    _exit(code == dos::kLock && secondsSince(start) < 2 && ownTimer ? 0 : 1);
  }
  EXPECT_EQ(kvor_test::waitChild(pid, 20), 0);
}

}  // namespace
}  // namespace os
