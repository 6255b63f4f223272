// Writers of one shared table stopped or killed at named points of a write that touches two files
// (memo and its pointer, record and its indexes): what the next writer and the next opener find.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <thread>

#include "child_process.h"
#include "db/dbt_format.h"
#include "db/index_create.h"
#include "db/order_check.h"
#include "db/work_areas.h"
#include "db_fixture.h"
#include "orders_support.h"
#include "os/fault.h"
#include "rt/codepage852.h"
#include "rt/strings.h"

namespace db {
namespace {

using testing::DbTest;

// Pipes whose ends are closed with the test, so a failing test never leaves a child blocked.
struct Pipe {
  int fd[2] = {-1, -1};
  Pipe() {
    if (pipe(fd) != 0) fd[0] = fd[1] = -1;
  }
  ~Pipe() {
    closeWrite();
    if (fd[0] >= 0) close(fd[0]);
  }
  void closeWrite() {
    if (fd[1] >= 0) close(fd[1]);
    fd[1] = -1;
  }
  void tell() const {
    char c = 'x';
    if (write(fd[1], &c, 1) != 1) _exit(3);
  }
  // True when a byte came; false when every writer closed its end first.
  bool heard() const {
    char c;
    return read(fd[0], &c, 1) == 1;
  }
};

// Children that are killed when the test ends early.
struct Children {
  std::vector<pid_t> pids;
  ~Children() {
    for (pid_t p : pids)
      if (p > 0) {
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
      }
  }
  pid_t add(pid_t p) {
    pids.push_back(p);
    return p;
  }
  // The exit code (-1 when killed), and the child is no longer ours to kill.
  int wait(pid_t p) {
    std::erase(pids, p);
    return testing::waitExit(p);
  }
};

// --- memo allocation ---

class MemoAllocationTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    makeTable();
  }
  // Four records without memos.
  static void makeTable() {
    Table::create("M.DBF", {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}});
    auto t = Table::open("M.DBF", {.shared = false});
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(t->appendBlank());
    t->close();
  }
  // Writes a memo into a record of a shared open, under the record's lock.
  static void putMemo(Table& t, uint32_t record, const std::string& text) {
    ASSERT_TRUE(t.lockRecord(record));
    t.goTo(record);
    t.put(1, rt::Value(text));
    t.unlockAll();
  }
  // Stops at the second write a memo makes to the .DBT (the two writes of one allocation: text and
  // pointer), tells `stopped`, and goes on when `go` hears (never, when it is killed there).
  static pid_t writerStoppedInAllocation(const Pipe& stopped, const Pipe& go) {
    return testing::spawnChild([&] {
      auto t = Table::open("M.DBF");
      int writes = 0;
      os::setFaultHook([&](os::FaultPoint p, const std::string& host) {
        if (p == os::FaultPoint::Write && host.ends_with("M.DBT") && ++writes == 2) {
          stopped.tell();
          if (!go.heard()) _exit(4);
        }
        return 0;
      });
      putMemo(*t, 1, std::string(600, 'a'));
      os::setFaultHook({});
      return t->get(1).text() == std::string(600, 'a');
    });
  }
  // The memo file's next-free pointer, in blocks.
  uint32_t pointer() { return decodeNextFree(slurp("M.DBT").substr(0, 4)); }
  uint32_t blocksInFile() { return memoBlocksIn(slurp("M.DBT").size()); }
};

TEST_F(MemoAllocationTest, AWriterHeldInsideAllocationMakesTheOthersWaitNotFail) {
  Children children;
  Pipe stopped, go;
  pid_t a = children.add(writerStoppedInAllocation(stopped, go));
  ASSERT_TRUE(stopped.heard());
  pid_t b = children.add(testing::spawnChild([&] {
    auto t = Table::open("M.DBF");
    for (uint32_t r = 2; r <= 4; ++r) putMemo(*t, r, std::string(300 * r, char('a' + r)));
    return true;
  }));
  // The second writer finds the memo space taken and waits for it in the kernel (a writer that
  // failed instead would never show up there, and its exit code below would say so).
  ASSERT_TRUE(testing::awaitWaiterOn(host("M.DBT")));
  go.tell();
  EXPECT_EQ(children.wait(a), 0);
  EXPECT_EQ(children.wait(b), 0);
  auto t = Table::open("M.DBF", {.readOnly = true});
  for (uint32_t r = 1; r <= 4; ++r) {
    t->goTo(r);
    EXPECT_EQ(t->get(1).text(), r == 1 ? std::string(600, 'a') : std::string(300 * r, char('a' + r))) << r;
  }
  EXPECT_EQ(pointer(), blocksInFile());
}

TEST_F(MemoAllocationTest, AWriterKilledInsideAllocationStopsNoLaterWriter) {
  Children children;
  Pipe stopped, go;
  pid_t a = children.add(writerStoppedInAllocation(stopped, go));
  ASSERT_TRUE(stopped.heard());
  kill(a, SIGKILL);
  EXPECT_EQ(children.wait(a), -1);
  {
    auto t = Table::open("M.DBF");
    putMemo(*t, 2, std::string(700, 'b'));
    t->goTo(1);
    EXPECT_EQ(t->get(1).text(), "");  // the dead writer's record never got its memo
  }
  auto t = Table::open("M.DBF", {.shared = false});
  t->goTo(3);
  t->put(1, rt::Value("exclusive"));
  t->flush();
  t->goTo(2);
  EXPECT_EQ(t->get(1).text(), std::string(700, 'b'));
  t->goTo(3);
  EXPECT_EQ(t->get(1).text(), "exclusive");
  t->close();
  EXPECT_EQ(pointer(), blocksInFile());
}

TEST_F(MemoAllocationTest, NewBlocksGoWhereNeitherThePointerNorTheFileEndHasBytes) {
  struct Case {
    const char* name;
    int pointerFromEnd;  // the next-free pointer set this many blocks from the file's end
    uint32_t expected;   // first block of the new memo (the file has 3 blocks)
  } cases[] = {
      {"pointer at the end", 0, 3},
      {"pointer past the end: another writer's blocks stay its own", 2, 5},
      {"pointer short of the end: text of a writer that died before its pointer", -1, 3},
  };
  for (const Case& c : cases) {
    makeTable();
    {
      auto t = Table::open("M.DBF", {.shared = false});
      t->put(1, rt::Value(std::string(600, 'x')));  // blocks 1 and 2
      t->close();
    }
    ASSERT_EQ(blocksInFile(), 3u) << c.name;
    {
      auto f = os::File::open("M.DBT", os::Access::ReadWrite);
      ASSERT_TRUE(f.ok());
      const std::string moved = encodeMemoHeader(uint32_t(3 + c.pointerFromEnd)).substr(0, 4);
      ASSERT_TRUE(f.value.writeAt(0, moved.data(), 4).ok());
    }
    {
      auto t = Table::open("M.DBF");
      putMemo(*t, 2, "new text");
    }
    EXPECT_EQ(pointer(), c.expected + 1) << c.name;
    EXPECT_EQ(blocksInFile(), c.expected + 1) << c.name;
    auto t = Table::open("M.DBF", {.readOnly = true});
    EXPECT_EQ(t->get(1).text(), std::string(600, 'x')) << c.name;
    t->goTo(2);
    EXPECT_EQ(t->get(1).text(), "new text") << c.name;
  }
}

// --- record and indexes ---

constexpr std::pair<const char*, const char*> kIndexes[] = {{"I1.NTX", "NAME"},
                                                            {"I2.NTX", "UPPER(NAME)+STR(PRICE,8,2)"}};

// Opens the shared table and both indexes in area 1 of these work areas.
void openShared(WorkAreas& areas) {
  if (!areas.use(1, "T.DBF", {}, {.shared = true})) throw std::runtime_error("T.DBF did not open");
  for (const auto& [path, key] : kIndexes) areas.orders().add(path);
}

// Gives record 5 the name "zz" under its lock: a change of its keys in both indexes.
bool renameFifth(Table& t) {
  if (!t.lockRecord(5)) return false;
  t.goTo(5);
  t.put(0, rt::Value("zz"));
  t.flush();
  return true;
}

// Runs `then` in this process at its first write to the index file named after its record reached
// T.DBF.
void atIndexWriteAfterRecord(const char* index, std::function<void()> then) {
  auto recordWritten = std::make_shared<bool>(false);
  os::setFaultHook([=](os::FaultPoint p, const std::string& host) {
    if (p != os::FaultPoint::Write) return 0;
    if (host.ends_with("T.DBF")) *recordWritten = true;
    if (*recordWritten && host.ends_with(index)) then();
    return 0;
  });
}

class IndexKillTest : public testing::OrdersTest {
 protected:
  // Twenty records and both indexes, nothing open.
  void makeTable(bool memo = false) {
    std::vector<FieldDesc> fields = {{"NAME", 'C', 10, 0}, {"PRICE", 'N', 8, 2}};
    if (memo) fields.push_back({"NOTE", 'M', 10, 0});
    Table::create("T.DBF", fields);
    ASSERT_TRUE(areas_.use(1, "T.DBF", {}, {.shared = false}));
    Table& t = areas_.current();
    for (int i = 1; i <= 20; ++i) {
      ASSERT_TRUE(t.appendBlank());
      t.put(0, rt::Value("n" + std::to_string(i * 7 % 20)));
      t.put(1, rt::Value(i * 1.5, 2));
    }
    t.flush();
    for (const auto& [path, key] : kIndexes) {
      IndexSpec request;
      request.path = path;
      request.keyText = key;
      createIndex(areas_.orders(), request);
    }
    areas_.close(1);
  }
};

// Every index of a reopened table holds exactly one key per record.
void expectEveryIndexSound(WorkAreas& areas, const char* name) {
  for (size_t n = 1; n <= areas.orders().count(); ++n) {
    NtxVerifyResult r = checkOrder(areas.orders(), n);
    EXPECT_TRUE(r.ok()) << name << ", index " << n << ": " << (r.ok() ? "" : r.problems.front());
    EXPECT_EQ(r.keys, areas.current().recCount()) << name << ", index " << n;
  }
}

TEST_F(IndexKillTest, AWriterKilledBetweenRecordAndIndexesLeavesNoIndexSilentlyWrong) {
  struct Case {
    const char* name;
    bool append;         // an append, else a change of record 5's keys
    const char* killAt;  // the index file whose first write after the record's kills the writer
  } cases[] = {
      {"append, killed before its first index change", true, "I1.NTX"},
      {"append, killed between the two indexes' changes", true, "I2.NTX"},
      {"update, killed before its first index change", false, "I1.NTX"},
      {"update, killed between the two indexes' changes", false, "I2.NTX"},
  };
  for (const Case& c : cases) {
    makeTable();
    // This process works on the table all along: it survives the writer.
    openShared(areas_);
    Table& mine = areas_.current();
    Children children;
    pid_t writer = children.add(testing::spawnChild([&] {
      WorkAreas areas;
      rt::installFieldAccess(&areas);
      openShared(areas);
      Table& t = areas.current();
      atIndexWriteAfterRecord(c.killAt, [] { raise(SIGKILL); });
      if (c.append) {
        if (!t.appendBlank()) return false;
      } else {
        if (!t.lockRecord(5)) return false;
        t.goTo(5);
        t.put(0, rt::Value("zz"));
        t.put(1, rt::Value(99.0, 2));
        t.flush();
      }
      return false;  // never reached: the writer dies inside the write
    }));
    EXPECT_EQ(children.wait(writer), -1) << c.name;

    // A survivor whose change would move keys in a marked index is told so, and writes nothing.
    ASSERT_TRUE(mine.lockRecord(7)) << c.name;
    mine.goTo(7);
    mine.put(0, rt::Value("yy"));
    try {
      mine.flush();
      ADD_FAILURE() << c.name << ": a write went through a damaged index";
    } catch (const rt::ErrorException& e) {
      EXPECT_EQ(e.error()->genCode, int(rt::ErrorCode::Corruption)) << c.name;
      EXPECT_NE(e.error()->description.find(rt::utf8ToCp852("Indeks uszkodzony")), std::string::npos)
          << c.name << ": " << e.error()->description;
    }
    EXPECT_THROW(areas_.close(1), rt::ErrorException) << c.name;  // the change cannot be written

    // The next opener finds the marks and builds those indexes again, unasked.
    openShared(areas_);
    expectEveryIndexSound(areas_, c.name);
    EXPECT_EQ(areas_.current().recCount(), c.append ? 21u : 20u) << c.name;
    areas_.current().goTo(7);
    EXPECT_EQ(areas_.current().get(0).text(), "n9        ") << c.name;
    areas_.orders().setOrder(1);
    EXPECT_TRUE(areas_.orders().seek(rt::Value(c.append ? "n9" : "zz"))) << c.name;
    areas_.close(1);
  }
}

// The two ends of a writer stopped inside a change: let go again, or killed there.
struct HeldOrKilled {
  const char* name;
  bool killed;
};

// A writer holds its first index (marked, its pages read for the change) while it waits for the
// second one's lock, which another process keeps.  Let go, it finishes its change; killed there, it
// leaves the first index marked and the record as it was: a reader is told the index is damaged
// instead of reading through it, the second index reads right, and the next opener rebuilds.
TEST_F(IndexKillTest, AWriterWaitingForItsSecondIndexHeldOrKilledThere) {
  const HeldOrKilled cases[] = {{"second index let go", false}, {"writer killed while it waits", true}};
  for (const HeldOrKilled& c : cases) {
    makeTable();
    openShared(areas_);
    Table& mine = areas_.current();
    Children children;
    Pipe opened, go;
    pid_t writer = children.add(testing::spawnChild([&] {
      WorkAreas areas;
      rt::installFieldAccess(&areas);
      openShared(areas);  // takes each index's lock for a moment to read its header
      opened.tell();
      if (!go.heard()) return false;
      Table& t = areas.current();
      return renameFifth(t);
    }));
    ASSERT_TRUE(opened.heard()) << c.name;
    auto other = os::File::open("I2.NTX", os::Access::ReadWrite);
    ASSERT_TRUE(other.ok()) << c.name;
    ASSERT_EQ(other.value.lock(kIndexLockOffset, 1, true), 0) << c.name;
    go.tell();
    ASSERT_TRUE(testing::awaitWaiterOn(host("I2.NTX"))) << c.name;
    if (c.killed) {
      kill(writer, SIGKILL);
      EXPECT_EQ(children.wait(writer), -1) << c.name;
    }
    ASSERT_EQ(other.value.unlock(kIndexLockOffset, 1), 0) << c.name;
    if (!c.killed) {
      EXPECT_EQ(children.wait(writer), 0) << c.name;
    }

    mine.goTo(5);
    EXPECT_EQ(mine.get(0).text(), c.killed ? "n15       " : "zz        ") << c.name;
    areas_.orders().setOrder(1);
    rt::ErrorRef error = rt::guarded([&] { areas_.orders().seek(rt::Value("zz")); });
    if (c.killed) {
      ASSERT_TRUE(error) << c.name << ": a read went through a damaged index";
      EXPECT_EQ(error->genCode, int(rt::ErrorCode::Corruption)) << c.name;
      EXPECT_NE(error->description.find(rt::utf8ToCp852("Indeks uszkodzony")), std::string::npos) << c.name;
    } else {
      EXPECT_FALSE(error) << c.name;
      EXPECT_EQ(mine.recNo(), 5u) << c.name;
    }
    areas_.orders().setOrder(2);
    EXPECT_TRUE(areas_.orders().seek(rt::Value(c.killed ? "N15" : "ZZ"))) << c.name;
    EXPECT_EQ(mine.recNo(), 5u) << c.name;
    rt::guarded([&] { areas_.close(1); });

    openShared(areas_);
    expectEveryIndexSound(areas_, c.name);
    areas_.close(1);
  }
}

// Readers step and seek without the index lock while nobody holds it.  A writer stopped inside its
// change holds the lock with the header marked: a reader meets either, waits, and then sees the
// change whole; a writer killed there leaves the mark, which the reader reports instead of reading
// through its cached pages.
TEST_F(IndexKillTest, AReaderMeetsAWriterHeldOrKilledInsideItsIndexChange) {
  const HeldOrKilled cases[] = {{"writer held, then let go", false}, {"writer killed", true}};
  for (const HeldOrKilled& c : cases) {
    makeTable();
    Children children;
    Pipe ready, readNow, stopped, go;
    // The reader walks the second index before the change, so its pages are in its cache; then
    // it seeks the key the writer gives record 5.  Exit 0: what it saw is right for the case.
    pid_t reader = children.add(testing::spawnChild([&] {
      WorkAreas areas;
      rt::installFieldAccess(&areas);
      openShared(areas);
      areas.orders().setOrder(2);
      Table& t = areas.current();
      for (t.goTop(); !t.eof(); t.skip(1)) {
      }
      ready.tell();
      if (!readNow.heard()) return false;
      bool found = false;
      rt::ErrorRef error = rt::guarded([&] { found = areas.orders().seek(rt::Value("ZZ")); });
      if (c.killed)
        return error && error->genCode == int(rt::ErrorCode::Corruption) &&
               error->description.find(rt::utf8ToCp852("Indeks uszkodzony")) != std::string::npos;
      return !error && found && t.recNo() == 5;
    }));
    ASSERT_TRUE(ready.heard()) << c.name;
    pid_t writer = children.add(testing::spawnChild([&] {
      WorkAreas areas;
      rt::installFieldAccess(&areas);
      openShared(areas);
      Table& t = areas.current();
      atIndexWriteAfterRecord("I2.NTX", [&] {
        os::setFaultHook({});
        stopped.tell();
        if (!go.heard()) _exit(4);
      });
      return renameFifth(t);
    }));
    ASSERT_TRUE(stopped.heard()) << c.name;
    if (c.killed) {
      kill(writer, SIGKILL);
      EXPECT_EQ(children.wait(writer), -1) << c.name;
      readNow.tell();
    } else {
      readNow.tell();
      // Time for the reader to reach the lock and wait there; a reader that came later still sees
      // the whole change, so this pause only makes the test sharper, never wrong.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      go.tell();
      EXPECT_EQ(children.wait(writer), 0) << c.name;
    }
    EXPECT_EQ(children.wait(reader), 0) << c.name;
    openShared(areas_);
    expectEveryIndexSound(areas_, c.name);
    areas_.close(1);
  }
}

// One writer of the random run: appends, changes under record and file locks, deletes and recalls,
// seeks and walks.  A damaged index (a killed writer's) is met by closing and opening the table
// again, which rebuilds it; a lock another writer keeps too long only skips the step.
bool randomWriter(unsigned start, int operations, long killAtWrite) {
  WorkAreas areas;
  rt::installFieldAccess(&areas);
  std::mt19937 random(start);
  long writes = 0;
  if (killAtWrite > 0)
    os::setFaultHook([&](os::FaultPoint p, const std::string&) {
      if (p == os::FaultPoint::Write && ++writes == killAtWrite) raise(SIGKILL);
      return 0;
    });
  auto reopen = [&] {
    rt::guarded([&] { areas.close(1); });
    openShared(areas);
    areas.orders().setOrder(2);
  };
  reopen();
  for (int n = 0; n < operations; ++n) {
    Table& t = areas.current();
    const uint32_t count = t.recCount();
    const uint32_t record = 1 + random() % count;
    const std::string name = "w" + std::to_string(random() % 500);
    const int kind = int(random() % 20);
    rt::ErrorRef error = rt::guarded([&] {
      if (kind < 6) {
        if (!t.appendBlank()) return;
        t.put(0, rt::Value(name));
        t.put(1, rt::Value(double(random() % 10000) / 100, 2));
        if (kind < 3) t.put(2, rt::Value(std::string(1 + random() % 900, char('a' + kind))));
      } else if (kind < 12) {
        const bool file = kind == 6;
        if (!(file ? t.lockFile() : t.lockRecord(record))) return;
        t.goTo(record);
        t.put(0, rt::Value(name));
        if (kind % 2 == 0) t.put(1, rt::Value(double(random() % 10000) / 100, 2));
        if (kind < 9) t.put(2, rt::Value(std::string(1 + random() % 1500, char('a' + kind))));
      } else if (kind < 14) {
        if (!t.lockRecord(record)) return;
        t.goTo(record);
        if (t.deleted())
          t.recall();
        else
          t.markDeleted();
      } else if (kind < 17) {
        areas.orders().seek(rt::Value(rt::UPPER(name)), true);
        if (!t.eof()) t.get(2);
      } else {
        areas.orders().seek(rt::Value(rt::UPPER(name)), true);
        for (int i = 0; i < 15 && !t.eof(); ++i) t.skip(1);
      }
      t.unlockAll();
    });
    if (error && error->genCode == int(rt::ErrorCode::Corruption)) reopen();
  }
  rt::guarded([&] { areas.close(1); });
  return true;
}

TEST_F(IndexKillTest, WritersAtOnceWithTwoKilledAtRandomPointsLeaveEveryIndexWhole) {
  struct Case {
    const char* name;
    int writers;
    int killed;  // the first ones of the writers die at a write drawn from the start value
  } cases[] = {
      {"eight writers with memos", 8, 0},
      {"eight writers, two killed", 8, 2},
  };
  const unsigned start = unsigned(std::random_device{}());
  std::printf("random writers: start value %u\n", start);
  for (const Case& c : cases) {
    makeTable(true);
    std::mt19937 draw(start);
    Children children;
    std::vector<pid_t> pids;
    for (int w = 0; w < c.writers; ++w) {
      const unsigned own = unsigned(draw());
      const long killAt = w < c.killed ? long(20 + draw() % 800) : 0;
      pids.push_back(children.add(testing::spawnChild([&] { return randomWriter(own, 250, killAt); })));
    }
    for (int w = 0; w < c.writers; ++w)
      EXPECT_EQ(children.wait(pids[size_t(w)]), w < c.killed ? -1 : 0) << c.name << " writer " << w;
    openShared(areas_);
    expectEveryIndexSound(areas_, c.name);
    Table& t = areas_.current();
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
      t.goTo(r);
      EXPECT_EQ(failureCode([&] { t.get(2); }), 0) << c.name << " record " << r;
    }
    areas_.close(1);
  }
}

}  // namespace
}  // namespace db
