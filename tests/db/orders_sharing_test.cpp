// One indexed table written by two processes at once through real table writes, and a writer killed
// in the middle of an index change: the index is rebuilt by the next use or open that meets its mark.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "child_process.h"
#include "orders_support.h"
#include "os/fault.h"

namespace db {
namespace {

class OrdersSharingTest : public testing::OrdersTest {
 protected:
  void SetUp() override {
    OrdersTest::SetUp();
    std::vector<testing::Row> rows;
    for (int i = 0; i < 200; ++i) rows.push_back({"K" + std::to_string(i * 37 % 200)});
    makeTable(rows);
    index("NAME", "QTY >= 0");
    areas_.close();
  }
  // Runs fn with work areas of the child's own, as another workstation has.
  template <class F>
  static pid_t spawn(F&& fn) {
    return testing::spawnChild([&] {
      WorkAreas areas;
      rt::installFieldAccess(&areas);
      return fn(areas);
    });
  }
  static int waitExit(pid_t pid) { return testing::waitExit(pid); }
};

// Appends records and changes, deletes and leaves out (a negative quantity fails the FOR) some of
// its own, each under its record lock.
bool writeRecords(WorkAreas& areas, char who, int count) {
  if (!areas.use(1, "T.DBF", {}, {.shared = true})) return false;
  areas.orders().add("I.NTX");
  Table& t = areas.current();
  std::vector<uint32_t> mine;
  for (int n = 0; n < count; ++n) {
    while (!t.appendBlank()) usleep(100);
    t.put(0, rt::Value(who + std::to_string(n * 7919 % 1000)));
    t.unlockAll();
    mine.push_back(t.recNo());
    if (n % 3 == 2) {
      uint32_t r = mine[size_t(n) / 2];
      while (!t.lockRecord(r)) usleep(100);
      t.goTo(r);
      t.put(0, rt::Value(std::string(1, who) + "X" + std::to_string(n)));
      if (n % 9 == 2) t.put(1, rt::Value(-1.0, 1));
      if (n % 6 == 2) t.markDeleted();
      t.unlockAll();
    }
  }
  return true;
}

TEST_F(OrdersSharingTest, TwoProcessesWritingOneIndexedTableLeaveASoundIndex) {
  constexpr int kEach = 400;
  pid_t a = spawn([](WorkAreas& areas) { return writeRecords(areas, 'A', kEach); });
  pid_t b = spawn([](WorkAreas& areas) { return writeRecords(areas, 'B', kEach); });
  ASSERT_EQ(waitExit(a), 0);
  ASSERT_EQ(waitExit(b), 0);
  ASSERT_TRUE(areas_.use(1, "T.DBF", {}, {.shared = true}));
  orders().add("I.NTX");
  EXPECT_EQ(table().recCount(), 200u + 2 * kEach);
  NtxVerifyResult r = checkOrder(orders());
  EXPECT_TRUE(r.ok()) << r.problems.front();
  EXPECT_EQ(r.keys, 200u + 2 * kEach - 2 * (kEach / 9 + 1));
}

TEST_F(OrdersSharingTest, AWriterKilledInAnIndexChangeIsDetectedAndRebuilt) {
  const struct {
    const char* name;
    bool reopen;  // else the open that had the index before the kill goes on with it
  } cases[] = {{"the open that had it", false}, {"opened again", true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(areas_.use(1, "T.DBF", {}, {.shared = true}));
    orders().add("I.NTX");
    const std::string name = std::string("ZZ") + c.name;
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t writer = spawn([&](WorkAreas& areas) {
      if (!areas.use(1, "T.DBF", {}, {.shared = true})) return false;
      areas.orders().add("I.NTX");
      Table& t = areas.current();
      t.goTo(5);
      EXPECT_TRUE(t.lockRecord(5));
      t.put(0, rt::Value(name));
      // The index change stops after its first write (the mark that a change is under way).
      int writes = 0;
      os::setFaultHook([&](os::FaultPoint p, const std::string& host) {
        if (p == os::FaultPoint::Write && host.ends_with("I.NTX") && ++writes == 2) {
          char c = 'x';
          if (write(pipeFd[1], &c, 1) != 1) _exit(2);
          for (;;) pause();
        }
        return 0;
      });
      t.flush();
      return true;
    });
    char got;
    const bool stopped = kvor_test::readFromChild(pipeFd[0], &got, 1);
    kill(writer, SIGKILL);
    ASSERT_TRUE(stopped) << c.name << ": the writer never reached the index change";
    EXPECT_EQ(waitExit(writer), -1) << c.name;
    close(pipeFd[0]);
    close(pipeFd[1]);

    if (c.reopen) {
      // Opened again, the marked index is built again on the spot.
      orders().clear();
      orders().add("I.NTX");
    }
    // The open that had the index finds the mark at its next move, with nobody holding the lock:
    // it builds the index again and goes on.
    EXPECT_EQ(failureCode([&] { table().goTop(); }), 0) << c.name;
    expectSound();
    EXPECT_TRUE(orders().seek(rt::Value(name.substr(0, 10)))) << c.name;
    EXPECT_EQ(table().recNo(), 5u) << c.name;
    areas_.close();
  }
}

}  // namespace
}  // namespace db
