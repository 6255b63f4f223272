// Several openers of one table: other processes (forked) and other opens in this process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <set>
#include <utility>

#include "child_process.h"
#include "db/work_areas.h"
#include "db_fixture.h"

namespace db {
namespace {

using testing::DbTest;

// The tests and the children they fork reach the table by the same name, S.DBF, which is created
// empty before each test.
class SharingTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // N is six wide, so the largest counter written here, 100000, and the marker -1 both fit.
    Table::create("S.DBF", {{"WHO", 'N', 1, 0}, {"N", 'N', 6, 0}});
  }
  template <class F>
  pid_t spawn(F&& fn) {
    return testing::spawnChild(std::forward<F>(fn));
  }
  static int waitExit(pid_t pid) { return testing::waitExit(pid); }
};

// Each child writes its own number with a counter from 1 to 5000, so every record's pair is unique
// and a lost or overwritten one can be told from the rest.
TEST_F(SharingTest, TwoProcessesAppendingAtOnceKeepEveryRecord) {
  constexpr int kEach = 5000;
  auto appender = [](int who) {
    auto t = Table::open("S.DBF");
    for (int i = 1; i <= kEach; ++i) {
      long tries = 0;
      // A refused append is simply tried again; the bound turns a lock that never comes free into
      // a failed child instead of a hung test.
      while (!t->appendBlank()) {
        if (++tries > 10'000'000) return false;
      }
      t->put(0, rt::Value(who));
      t->put(1, rt::Value(i));
      // An appended record stays locked by its appender, so it is released before the next round.
      t->unlockAll();
    }
    t->commit();
    return true;
  };
  pid_t a = spawn([&] { return appender(1); });
  pid_t b = spawn([&] { return appender(2); });
  ASSERT_EQ(waitExit(a), 0);
  ASSERT_EQ(waitExit(b), 0);
  auto t = Table::open("S.DBF", {.readOnly = true});
  ASSERT_EQ(t->recCount(), uint32_t(2 * kEach));
  std::set<std::pair<int, int>> seen;
  for (t->goTop(); !t->eof(); t->skip(1)) seen.insert({int(t->get(0).num()), int(t->get(1).num())});
  // Two records sharing one slot would pass the count but not this: a repeated or blank pair
  // leaves fewer than 10000 distinct ones.
  EXPECT_EQ(seen.size(), size_t(2 * kEach));
  EXPECT_EQ(seen.begin()->first, 1);
  EXPECT_EQ(seen.rbegin()->first, 2);
  EXPECT_EQ(slurp("S.DBF").back(), '\x1A');
}

TEST_F(SharingTest, KilledWriterLeavesEveryCommittedRecord) {
  int pipeFd[2];
  ASSERT_EQ(pipe(pipeFd), 0);
  pid_t writer = spawn([&] {
    close(pipeFd[0]);
    auto t = Table::open("S.DBF");
    for (int i = 1; i <= 100000; ++i) {
      if (!t->appendBlank()) return false;
      t->put(1, rt::Value(i));
      t->commit();
      // The number goes into the pipe only after commit() has returned, so whatever the parent
      // reads was committed before the kill.
      if (write(pipeFd[1], &i, sizeof i) != sizeof i) return false;
      if (!t->appendBlank()) return false;  // an uncommitted record in the making when the kill comes
      t->put(1, rt::Value(-1));
    }
    return true;
  });
  // The parent's copy of the write end must go, or the draining loop after the kill would never
  // see the end of the pipe and would block.
  close(pipeFd[1]);
  int committed = 0, value = 0;
  while (committed < 300 && kvor_test::readFromChild(pipeFd[0], &value, sizeof value)) committed = value;
  kill(writer, SIGKILL);
  // Numbers sent between the parent's last read and the kill are still in the pipe; the next loop
  // takes them, so committed ends at the last one reported.
  waitExit(writer);
  while (read(pipeFd[0], &value, sizeof value) == sizeof value) committed = value;
  close(pipeFd[0]);
  ASSERT_GE(committed, 300);

  auto t = Table::open("S.DBF");
  ASSERT_TRUE(t);
  // Before record i is committed, i - 1 full rounds have added two records each, giving 2 * (i -
  // 1) + 1; for 300 that is at least 599.
  ASSERT_GE(t->recCount(), uint32_t(2 * committed - 1));
  std::set<int> found;
  for (t->goTop(); !t->eof(); t->skip(1)) found.insert(int(t->get(1).num()));
  // Leftover records with -1 or a blank N may be in the table and are ignored; only 1 to committed
  // must be there.
  for (int i = 1; i <= committed; ++i) ASSERT_TRUE(found.count(i)) << "committed record " << i << " lost";
}

// Another process that locks a record, changes its N to 8 and holds the lock until let go; then it
// waits `linger` microseconds more (the parent waits for the lock meanwhile) and unlocks.
class RecordHolder {
 public:
  // Returns only after the child has reported its lock or failed to, so a test must check locked()
  // before relying on it.
  RecordHolder(uint32_t record, useconds_t linger) {
    if (pipe(toChild_) != 0 || pipe(toParent_) != 0) ADD_FAILURE() << "pipe";
    pid_ = testing::spawnChild([&] {
      auto t = Table::open("S.DBF");
      char c = 0;
      if (!t->lockRecord(record)) return false;
      t->goTo(record);
      t->put(1, rt::Value(8));
      // The 8 is written out before "L" is sent, so it is on the file by the time the parent goes
      // on.
      t->flush();
      if (write(toParent_[1], "L", 1) != 1 || read(toChild_[0], &c, 1) != 1) return false;
      usleep(linger);
      t->unlockAll();
      return write(toParent_[1], "U", 1) == 1;
    });
    char c = 0;
    locked_ = kvor_test::readFromChild(toParent_[0], &c, 1);
  }
  // Letting go comes first, since a child still waiting for its byte would never exit and the wait
  // would hang; pid_ is -1 when unlocked() has already collected the child.
  ~RecordHolder() {
    letGo();
    if (pid_ > 0) testing::waitExit(pid_);
    for (int fd : {toChild_[0], toChild_[1], toParent_[0], toParent_[1]}) close(fd);
  }
  bool locked() const { return locked_; }
  // Can be called again, as the destructor does: the descriptor is -1 after the first call, so no
  // second byte is sent.
  void letGo() {
    if (toChild_[1] >= 0 && write(toChild_[1], "g", 1) != 1) ADD_FAILURE() << "the holder is gone";
    close(toChild_[1]);
    toChild_[1] = -1;
  }
  // The child's exit code once it has unlocked (0 when all went well).
  int unlocked() {
    char c = 0;
    EXPECT_TRUE(kvor_test::readFromChild(toParent_[0], &c, 1));
    return testing::waitExit(std::exchange(pid_, -1));
  }

 private:
  // In each pair, element 0 is the read end and element 1 the write end.
  int toChild_[2] = {-1, -1}, toParent_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool locked_ = false;
};

TEST_F(SharingTest, RecordLockOfAnotherProcessIsRefusedUntilReleased) {
  {
    auto t = Table::open("S.DBF");
    EXPECT_TRUE(t->appendBlank());
    t->put(1, rt::Value(7));
    t->unlockAll();
  }
  RecordHolder holder(1, 0);
  ASSERT_TRUE(holder.locked());
  auto t = Table::open("S.DBF");
  EXPECT_FALSE(t->lockRecord(1));
  // The table has one record, so a number past the last record can be locked too.
  EXPECT_TRUE(t->lockRecord(2)) << "other records stay free";
  EXPECT_FALSE(t->lockFile());
  holder.letGo();
  EXPECT_EQ(holder.unlocked(), 0);
  t->goTo(1);
  EXPECT_TRUE(t->lockRecord(1));
  EXPECT_EQ(t->get(1).num(), 8) << "the record is read again once locked";
}

TEST_F(SharingTest, WaitedLocksAreTakenWhenTheHolderLetsGoAndLeaveNothingWhenNot) {
  {
    auto t = Table::open("S.DBF");
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(t->appendBlank());
    t->unlockAll();
  }
  // The child unlocks 200 ms after being let go, so the wait for record 2 normally begins while
  // the lock is still held.
  RecordHolder holder(2, 200'000);
  ASSERT_TRUE(holder.locked());
  auto t = Table::open("S.DBF");
  auto other = Table::open("S.DBF");
  EXPECT_FALSE(t->waitLockFile(0.2)) << "a record held past the budget";
  EXPECT_FALSE(t->fileLocked());
  EXPECT_TRUE(other->lockRecord(1)) << "the part of the file lock had before it gave up is given back";
  other->unlockAll();
  t->goTo(2);
  holder.letGo();
  EXPECT_TRUE(t->waitLockRecord(2, 20));
  EXPECT_EQ(t->get(1).num(), 8) << "the record is read again once locked";
  EXPECT_EQ(holder.unlocked(), 0);
  EXPECT_TRUE(other->lockRecord(3));
  EXPECT_FALSE(t->lockFile()) << "a lock without a wait is still one try";
  other->unlockAll();
  // t still holds record 2 from the wait above; its own record lock does not stand in the way of
  // its file lock.
  EXPECT_TRUE(t->waitLockFile(20));
  EXPECT_FALSE(other->lockRecord(3));
}

// POSIX fcntl locks belong to the process and are all dropped when it closes any descriptor of the
// file, so a plain open and close beside the holder is enough to show locks lost that way.
TEST_F(SharingTest, ClosingAnotherOpenOfTheFileKeepsTheLocks) {
  auto holder = Table::open("S.DBF");
  ASSERT_TRUE(holder->lockRecord(5));
  ASSERT_TRUE(holder->lockRecord(6, true));
  Table::open("S.DBF")->close();  // another open of the same file in this process, closed again
  auto other = Table::open("S.DBF");
  EXPECT_FALSE(other->lockRecord(5));
  EXPECT_FALSE(other->lockRecord(6));
  holder->unlock(5);
  EXPECT_TRUE(other->lockRecord(5));
  EXPECT_FALSE(other->lockRecord(6));
  // Record 5 is now locked through the other open, and the holder's list leaves it out.
  EXPECT_EQ(holder->lockedRecords(), std::vector<uint32_t>{6});
}

TEST_F(SharingTest, FileLockAndAppendLockExcludeOthers) {
  auto a = Table::open("S.DBF");
  auto b = Table::open("S.DBF");
  ASSERT_TRUE(a->lockFile());
  EXPECT_FALSE(b->lockRecord(3));
  EXPECT_TRUE(a->lockRecord(3)) << "a file lock covers the records";
  a->unlock(3);
  EXPECT_FALSE(b->lockRecord(3)) << "unlocking a record must not cut the file lock";
  a->unlockAll();
  EXPECT_TRUE(b->lockRecord(3));
  // The table is empty, so this makes record 1; b's lock on record 3 does not hinder the append.
  ASSERT_TRUE(a->appendBlank());
  EXPECT_EQ(a->recNo(), 1u);
  EXPECT_FALSE(b->lockRecord(1)) << "the appended record stays locked by its appender";
}

TEST_F(SharingTest, ExclusiveOpenRefusesOthersWithSharingCode) {
  auto exclusive = Table::open("S.DBF", {.shared = false});
  ASSERT_TRUE(exclusive);
  try {
    (void)Table::open("S.DBF");
    FAIL() << "opened beside an exclusive holder";
  } catch (const rt::ErrorException& e) {
    EXPECT_EQ(e.error()->genCode, 21);
    EXPECT_EQ(e.error()->osCode, 32);
    EXPECT_TRUE(e.error()->canDefault);
  }
  // A handler that lets the open fail gets no table.
  rt::ErrorBlockGuard handler(rt::Value(rt::makeBlock([](rt::Args&) { return rt::Value(false); })));
  WorkAreas areas;
  EXPECT_FALSE(areas.use(1, "S.DBF"));
  EXPECT_FALSE(areas.used(1));
  // With the holder gone the same call succeeds, which shows that the refusal came from the
  // exclusive open alone and left area 1 usable.
  exclusive.reset();
  EXPECT_TRUE(areas.use(1, "S.DBF"));
}

}  // namespace
}  // namespace db
