// Writers of one shared table stopped or killed at named points of a write that touches two files
// (memo and its pointer, record and its indexes): what the next writer and the next opener find.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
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
  // A small count told from a child, and the one read back (-1 when none came within the bound).
  void send(int n) const {
    const char c = char(n);
    if (write(fd[1], &c, 1) != 1) _exit(3);
  }
  int received() const {
    char c;
    return kvor_test::readFromChild(fd[0], &c, 1) ? c : -1;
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

// A process's own work areas, installed for field access, with the shared table and both indexes
// open in area 1: a child standing in for another workstation.
struct SharedAreas : WorkAreas {
  SharedAreas() {
    rt::installFieldAccess(this);
    openShared(*this);
  }
};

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

// Counts, from now on in this process, the indexes it builds: a build is the only thing that puts an
// index file on the medium.
std::shared_ptr<int> countBuilds() {
  auto n = std::make_shared<int>(0);
  os::setFaultHook([n](os::FaultPoint p, const std::string& host) {
    if (p == os::FaultPoint::Sync && host.ends_with(".NTX")) ++*n;
    return 0;
  });
  return n;
}

// A writer that is killed at the first write to an index file after its record reached the table:
// an append, or record 5 renamed "zz" with a new price.
pid_t writerKilledInChange(Children& children, bool append, const char* killAt);

class IndexKillTest : public testing::OrdersTest {
 protected:
  // Twenty records (or as many as asked) and both indexes, nothing open.
  void makeTable(bool memo = false, int records = 20) {
    std::vector<FieldDesc> fields = {{"NAME", 'C', 10, 0}, {"PRICE", 'N', 8, 2}};
    if (memo) fields.push_back({"NOTE", 'M', 10, 0});
    Table::create("T.DBF", fields);
    ASSERT_TRUE(areas_.use(1, "T.DBF", {}, {.shared = false}));
    Table& t = areas_.current();
    for (int i = 1; i <= records; ++i) {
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
  // Whether an index file carries the mark of a change begun and never ended.
  bool marked(const char* index) { return slurp(index).at(1023) != 0; }
};

// Every index of a reopened table holds exactly one key per record.
void expectEveryIndexSound(WorkAreas& areas, const char* name) {
  for (size_t n = 1; n <= areas.orders().count(); ++n) {
    NtxVerifyResult r = checkOrder(areas.orders(), n);
    EXPECT_TRUE(r.ok()) << name << ", index " << n << ": " << (r.ok() ? "" : r.problems.front());
    EXPECT_EQ(r.keys, areas.current().recCount()) << name << ", index " << n;
  }
}

// Whether a description is the damaged index's.
bool saysIndexDamaged(const rt::ErrorRef& error) {
  return error && error->genCode == int(rt::ErrorCode::Corruption) &&
         error->description.find(rt::utf8ToCp852("Indeks uszkodzony")) != std::string::npos;
}

// A survivor's work once another writer died inside its change: a seek through the second index,
// record `record` renamed (its keys move in both indexes), a record appended as name + "a", and both
// found again through each index.  False at the first step that does not go through.
bool survivorWrites(WorkAreas& areas, uint32_t record, const std::string& name) {
  Table& t = areas.current();
  areas.orders().setOrder(2);
  areas.orders().seek(rt::Value("N1"), true);
  if (!t.lockRecord(record)) return false;
  t.goTo(record);
  t.put(0, rt::Value(name));
  t.flush();
  if (!t.appendBlank()) return false;
  const uint32_t appended = t.recNo();
  t.put(0, rt::Value(name + "a"));
  t.put(1, rt::Value(1.0, 2));
  t.flush();
  t.unlockAll();
  for (size_t n = 1; n <= 2; ++n) {
    areas.orders().setOrder(n);
    const std::string key = n == 1 ? name : rt::UPPER(name);
    if (!areas.orders().seek(rt::Value(key + " ")) || t.recNo() != record) return false;
    if (!areas.orders().seek(rt::Value(key + (n == 1 ? "a" : "A"))) || t.recNo() != appended) return false;
  }
  return true;
}

pid_t writerKilledInChange(Children& children, bool append, const char* killAt) {
  return children.add(testing::spawnChild([&] {
    SharedAreas areas;
    Table& t = areas.current();
    atIndexWriteAfterRecord(killAt, [] { raise(SIGKILL); });
    if (append) {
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
}

struct KillPoint {
  const char* name;
  bool append;         // an append, else a change of record 5's keys
  const char* killAt;  // the index file whose first write after the record's kills the writer
};
constexpr KillPoint kKillPoints[] = {
    {"append, killed before its first index change", true, "I1.NTX"},
    {"append, killed between the two indexes' changes", true, "I2.NTX"},
    {"update, killed before its first index change", false, "I1.NTX"},
    {"update, killed between the two indexes' changes", false, "I2.NTX"},
};

// Two survivors hold the table open while a writer dies inside its change, leaving one index or both
// marked.  The first survivor to meet a mark under its lock builds that index again from the table
// and goes on; the other finds it sound.  Their first reads meet the second index's mark together:
// this process holds its lock meanwhile, as a writer still changing it would, until both wait.
TEST_F(IndexKillTest, SurvivorsRepairAMarkedIndexOnceAndGoOnWriting) {
  for (const KillPoint& c : kKillPoints) {
    makeTable();
    Children children;
    Pipe ready, go, builds;
    const std::pair<uint32_t, const char*> own[] = {{7, "sa"}, {8, "sb"}};
    std::vector<pid_t> survivors;
    for (const auto& [record, name] : own) {
      const uint32_t r = record;
      const std::string n = name;
      survivors.push_back(children.add(testing::spawnChild([&, r, n] {
        SharedAreas areas;
        auto built = countBuilds();
        ready.tell();
        if (!go.heard()) return false;
        rt::ErrorRef error;
        bool ok = false;
        error = rt::guarded([&] { ok = survivorWrites(areas, r, n); });
        if (error) std::fprintf(stderr, "survivor %s: %s\n", n.c_str(), error->description.c_str());
        builds.send(*built);
        return ok && !error;
      })));
    }
    for (size_t i = 0; i < survivors.size(); ++i) ASSERT_TRUE(ready.heard()) << c.name;
    pid_t writer = writerKilledInChange(children, c.append, c.killAt);
    EXPECT_EQ(children.wait(writer), -1) << c.name;
    int marks = 0;
    for (const auto& [path, key] : kIndexes) marks += marked(path) ? 1 : 0;
    ASSERT_TRUE(marked("I2.NTX")) << c.name;

    auto other = os::File::open("I2.NTX", os::Access::ReadWrite);
    ASSERT_TRUE(other.ok()) << c.name;
    ASSERT_EQ(other.value.lock(kIndexLockOffset, 1, true), 0) << c.name;
    go.tell();
    go.tell();
    // A survivor that came to the lock later still finds the mark under it, so this wait only makes
    // the test sharper (both waiting at once), never wrong; the lock goes well within their budget.
    testing::awaitWaiterOn(host("I2.NTX"), 1, 2);
    ASSERT_EQ(other.value.unlock(kIndexLockOffset, 1), 0) << c.name;
    for (pid_t s : survivors) EXPECT_EQ(children.wait(s), 0) << c.name;
    const int built = builds.received() + builds.received();
    EXPECT_EQ(built, marks) << c.name << ": each marked index built once";

    openShared(areas_);
    expectEveryIndexSound(areas_, c.name);
    Table& t = areas_.current();
    EXPECT_EQ(t.recCount(), c.append ? 23u : 22u) << c.name;
    areas_.orders().setOrder(1);
    for (const char* name : {"sa", "sb", "saa", "sba"})
      EXPECT_TRUE(areas_.orders().seek(rt::Value(name))) << c.name;
    // The dead writer's record reached the table before it died: the indexes show it as it is there.
    EXPECT_EQ(areas_.orders().seek(rt::Value("zz")), !c.append) << c.name;
    areas_.close(1);
  }
}

// A writer stopped inside its change is alive: it holds the lock of the index it marked.  A survivor
// that meets the mark waits for the lock and builds nothing, and sees the change whole once the
// writer goes on.
TEST_F(IndexKillTest, AMarkWhoseWriterIsAliveIsWaitedForNotRebuilt) {
  makeTable();
  Children children;
  Pipe ready, go, stopped, builds;
  pid_t survivor = children.add(testing::spawnChild([&] {
    SharedAreas areas;
    auto built = countBuilds();
    ready.tell();
    if (!go.heard()) return false;
    bool ok = false;
    rt::ErrorRef error = rt::guarded([&] {
      areas.orders().setOrder(2);
      ok = areas.orders().seek(rt::Value("ZZ")) && areas.current().recNo() == 5 &&
           survivorWrites(areas, 7, "sa");
    });
    if (error) std::fprintf(stderr, "survivor: %s\n", error->description.c_str());
    builds.send(*built);
    return ok && !error;
  }));
  ASSERT_TRUE(ready.heard());
  pid_t writer = children.add(testing::spawnChild([&] {
    SharedAreas areas;
    atIndexWriteAfterRecord("I2.NTX", [&] {
      os::setFaultHook({});
      stopped.tell();
      raise(SIGSTOP);
    });
    return renameFifth(areas.current());
  }));
  ASSERT_TRUE(stopped.heard());
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, WUNTRACED), writer);
  ASSERT_TRUE(WIFSTOPPED(status));
  ASSERT_TRUE(marked("I2.NTX"));
  go.tell();
  ASSERT_TRUE(testing::awaitWaiterOn(host("I2.NTX")));
  EXPECT_TRUE(marked("I2.NTX")) << "built again under its live writer";
  kill(writer, SIGCONT);
  EXPECT_EQ(children.wait(writer), 0);
  EXPECT_EQ(children.wait(survivor), 0);
  EXPECT_EQ(builds.received(), 0);
  openShared(areas_);
  expectEveryIndexSound(areas_, "after both");
  areas_.close(1);
}

// A mark the survivor cannot repair (the table cut short of its count, no room for the index file)
// still refuses the write with the damaged index's message, and the index stays marked.
TEST_F(IndexKillTest, AMarkThatCannotBeRepairedIsStillReportedDamaged) {
  const struct {
    const char* name;
    bool cutTable;  // else every write to an index file fails for want of room
  } cases[] = {{"table cut short of its count", true}, {"no room for the index file", false}};
  for (const auto& c : cases) {
    makeTable();
    openShared(areas_);
    Table& mine = areas_.current();
    Children children;
    pid_t writer = writerKilledInChange(children, false, "I1.NTX");
    EXPECT_EQ(children.wait(writer), -1) << c.name;
    ASSERT_TRUE(marked("I1.NTX")) << c.name;
    if (c.cutTable) {
      ASSERT_EQ(truncate(host("T.DBF").c_str(), off_t(slurp("T.DBF").size() - 10 * 19)), 0) << c.name;
    } else {
      os::setFaultHook([](os::FaultPoint p, const std::string& host) {
        return p == os::FaultPoint::Write && host.ends_with(".NTX") ? os::dos::kDiskFull : 0;
      });
    }
    ASSERT_TRUE(mine.lockRecord(7)) << c.name;
    mine.goTo(7);
    mine.put(0, rt::Value("yy"));
    rt::ErrorRef error = rt::guarded([&] { mine.flush(); });
    os::setFaultHook({});
    EXPECT_TRUE(saysIndexDamaged(error)) << c.name << ": " << (error ? error->description : "no error");
    EXPECT_TRUE(marked("I1.NTX")) << c.name;
    mine.discardChange();
    rt::guarded([&] { areas_.close(1); });
  }
}

// A mark met inside a record's write is repaired by a scan of the whole table, through many
// read-ahead windows, and the write then goes on with the record as it was changed, not as some
// record the scan passed.  The mark here is one another program left (set by hand, no lock held).
TEST_F(IndexKillTest, ARepairMetInsideAWriteWritesTheRecordItInterrupted) {
  const struct {
    const char* name;
    bool append;  // else a change of record 5
  } cases[] = {{"change", false}, {"append", true}};
  for (const auto& c : cases) {
    makeTable(false, 8000);
    openShared(areas_);
    Table& t = areas_.current();
    {
      auto f = os::File::open("I1.NTX", os::Access::ReadWrite);
      ASSERT_TRUE(f.ok()) << c.name;
      const char mark = 1;
      ASSERT_TRUE(f.value.writeAt(1023, &mark, 1).ok()) << c.name;
    }
    if (c.append) {
      ASSERT_TRUE(t.appendBlank()) << c.name;
    } else {
      ASSERT_TRUE(t.lockRecord(5)) << c.name;
      t.goTo(5);
    }
    const uint32_t record = t.recNo();
    t.put(0, rt::Value("zz"));
    t.flush();
    EXPECT_FALSE(marked("I1.NTX")) << c.name;
    t.unlockAll();
    areas_.close(1);

    openShared(areas_);
    expectEveryIndexSound(areas_, c.name);
    EXPECT_EQ(areas_.current().recCount(), c.append ? 8001u : 8000u) << c.name;
    areas_.orders().setOrder(1);
    EXPECT_TRUE(areas_.orders().seek(rt::Value("zz"))) << c.name;
    EXPECT_EQ(areas_.current().recNo(), record) << c.name;
    EXPECT_EQ(areas_.current().get(1).num(), c.append ? 0 : 7.5) << c.name;
    areas_.close(1);
  }
}

// A change refused at its commit (the first index's mark cannot be written) leaves the record and
// its memo on the file as they were, whether the new text would have fitted the memo's blocks or
// not; the new text's blocks are left unused.
TEST_F(IndexKillTest, AChangeRefusedAtItsCommitLeavesRecordAndMemoAsTheyWere) {
  const struct {
    const char* name;
    size_t length;
  } cases[] = {{"text that fits the old memo's blocks", 100}, {"longer text", 1500}};
  for (const auto& c : cases) {
    makeTable(true);
    openShared(areas_);
    Table& t = areas_.current();
    ASSERT_TRUE(t.lockRecord(5)) << c.name;
    t.goTo(5);
    t.put(2, rt::Value(std::string(700, 'o')));
    t.flush();
    const std::string dbf = slurp("T.DBF"), dbt = slurp("T.DBT");
    t.put(0, rt::Value("zz"));
    t.put(2, rt::Value(std::string(c.length, 'n')));
    os::setFaultHook([](os::FaultPoint p, const std::string& host) {
      return p == os::FaultPoint::Write && host.ends_with("I1.NTX") ? os::dos::kWriteFault : 0;
    });
    rt::ErrorRef error = rt::guarded([&] { t.flush(); });
    os::setFaultHook({});
    EXPECT_TRUE(error) << c.name;
    EXPECT_EQ(slurp("T.DBF"), dbf) << c.name;
    // Past the next-free pointer (new blocks may have been taken), the memo file is as it was.
    const std::string after = slurp("T.DBT");
    ASSERT_GE(after.size(), dbt.size()) << c.name;
    EXPECT_EQ(after.substr(4, dbt.size() - 4), dbt.substr(4)) << c.name;
    t.discardChange();
    EXPECT_EQ(t.get(0).text(), "n15       ") << c.name;
    EXPECT_EQ(t.get(2).text(), std::string(700, 'o')) << c.name;
    t.unlockAll();
    rt::guarded([&] { areas_.close(1); });
  }
}

// The two ends of a writer stopped inside a change: let go again, or killed there.
struct HeldOrKilled {
  const char* name;
  bool killed;
};

// A writer holds its first index (marked, its pages read for the change) while it waits for the
// second one's lock, which another process keeps.  Let go, it finishes its change; killed there, it
// leaves the first index marked and the record as it was: a reader of that index builds it again
// and reads right, and the second index reads right.
TEST_F(IndexKillTest, AWriterWaitingForItsSecondIndexHeldOrKilledThere) {
  const HeldOrKilled cases[] = {{"second index let go", false}, {"writer killed while it waits", true}};
  for (const HeldOrKilled& c : cases) {
    makeTable();
    openShared(areas_);
    Table& mine = areas_.current();
    Children children;
    Pipe opened, go;
    pid_t writer = children.add(testing::spawnChild([&] {
      SharedAreas areas;  // takes each index's lock for a moment to read its header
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
      EXPECT_TRUE(marked("I1.NTX")) << c.name;
    }
    ASSERT_EQ(other.value.unlock(kIndexLockOffset, 1), 0) << c.name;
    if (!c.killed) {
      EXPECT_EQ(children.wait(writer), 0) << c.name;
    }

    mine.goTo(5);
    EXPECT_EQ(mine.get(0).text(), c.killed ? "n15       " : "zz        ") << c.name;
    areas_.orders().setOrder(1);
    bool found = false;
    rt::ErrorRef error = rt::guarded([&] { found = areas_.orders().seek(rt::Value("zz")); });
    EXPECT_FALSE(error) << c.name << ": " << (error ? error->description : "");
    EXPECT_EQ(found, !c.killed) << c.name;
    EXPECT_FALSE(marked("I1.NTX")) << c.name;
    EXPECT_TRUE(areas_.orders().seek(rt::Value(c.killed ? "n15" : "zz"))) << c.name;
    EXPECT_EQ(mine.recNo(), 5u) << c.name;
    areas_.orders().setOrder(2);
    EXPECT_TRUE(areas_.orders().seek(rt::Value(c.killed ? "N15" : "ZZ"))) << c.name;
    EXPECT_EQ(mine.recNo(), 5u) << c.name;
    areas_.close(1);

    openShared(areas_);
    expectEveryIndexSound(areas_, c.name);
    areas_.close(1);
  }
}

// Readers step and seek without the index lock while nobody holds it.  A writer stopped inside its
// change holds the lock with the header marked: a reader meets either, waits, and then sees the
// change whole; a writer killed there leaves the mark, which the reader repairs (the record reached
// the table) instead of reading through its cached pages, and it sees the change whole too.
TEST_F(IndexKillTest, AReaderMeetsAWriterHeldOrKilledInsideItsIndexChange) {
  const HeldOrKilled cases[] = {{"writer held, then let go", false}, {"writer killed", true}};
  for (const HeldOrKilled& c : cases) {
    makeTable();
    Children children;
    Pipe ready, readNow, stopped, go;
    // The reader walks the second index before the change, so its pages are in its cache; then
    // it seeks the key the writer gives record 5.  Exit 0: what it saw is right.
    pid_t reader = children.add(testing::spawnChild([&] {
      SharedAreas areas;
      areas.orders().setOrder(2);
      Table& t = areas.current();
      for (t.goTop(); !t.eof(); t.skip(1)) {
      }
      ready.tell();
      if (!readNow.heard()) return false;
      bool found = false;
      rt::ErrorRef error = rt::guarded([&] { found = areas.orders().seek(rt::Value("ZZ")); });
      return !error && found && t.recNo() == 5;
    }));
    ASSERT_TRUE(ready.heard()) << c.name;
    pid_t writer = children.add(testing::spawnChild([&] {
      SharedAreas areas;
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
    EXPECT_FALSE(marked("I2.NTX")) << c.name;
    openShared(areas_);
    expectEveryIndexSound(areas_, c.name);
    areas_.close(1);
  }
}

// What a write of the random run puts into the memo: the record's name and price in cents, then
// filler, so that a record whose memo comes from another write than its fields shows.
std::string memoOf(const std::string& name, long cents, size_t filler, char c) {
  return name + "|" + std::to_string(cents) + "|" + std::string(filler, c);
}

// One writer of the random run: appends, changes of a record under its lock or under the file lock
// (name, price and memo together), deletes and recalls, seeks and walks.  Locks are waited for, so
// every operation is done; false when any of them failed (what failed goes to stderr).
bool randomWriter(unsigned start, int operations, long killAtWrite) {
  std::mt19937 random(start);
  long writes = 0;
  if (killAtWrite > 0)
    os::setFaultHook([&](os::FaultPoint p, const std::string&) {
      if (p == os::FaultPoint::Write && ++writes == killAtWrite) raise(SIGKILL);
      return 0;
    });
  SharedAreas areas;
  areas.orders().setOrder(2);
  constexpr double kLockWait = 60;
  int failures = 0;
  for (int n = 0; n < operations; ++n) {
    Table& t = areas.current();
    const uint32_t count = t.recCount();
    const uint32_t record = 1 + random() % count;
    const std::string name = "w" + std::to_string(random() % 500);
    const long cents = long(random() % 10000);
    const size_t filler = 1 + random() % 1500;
    const int kind = int(random() % 20);
    auto fill = [&] {
      t.put(0, rt::Value(name));
      t.put(1, rt::Value(double(cents) / 100, 2));
      t.put(2, rt::Value(memoOf(name, cents, filler, char('a' + kind))));
    };
    const char* refused = nullptr;
    rt::ErrorRef error = rt::guarded([&] {
      if (kind < 6) {
        // An append is refused while another writer holds or claims the file lock (it covers the
        // new record's lock): tried again after a pause, as a program does, within a bound.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool added = false;
        while (!(added = t.appendBlank()) && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::microseconds(200));
        if (!added) {
          refused = "append";
          return;
        }
        fill();
      } else if (kind < 14) {
        if (!(kind == 6 ? t.waitLockFile(kLockWait) : t.waitLockRecord(record, kLockWait))) {
          refused = "lock";
          return;
        }
        t.goTo(record);
        if (kind >= 12)
          t.deleted() ? t.recall() : t.markDeleted();
        else
          fill();
      } else if (kind < 17) {
        areas.orders().seek(rt::Value(rt::UPPER(name)), true);
        if (!t.eof()) t.get(2);
      } else {
        areas.orders().seek(rt::Value(rt::UPPER(name)), true);
        for (int i = 0; i < 15 && !t.eof(); ++i) t.skip(1);
      }
      t.unlockAll();
    });
    if (error || refused) {
      ++failures;
      std::fprintf(stderr, "writer %u, operation %d (kind %d): %s\n", start, n, kind,
                   error ? error->description.c_str() : refused);
    }
  }
  rt::guarded([&] { areas.close(1); });
  return failures == 0;
}

// Eight writers at once on one table with memos and two indexes, two of them killed at writes drawn
// at random (inside index changes among them): every survivor does all its operations, every index
// is whole, and every record's memo comes from the write its fields come from.  The start value is
// printed; KVOR_KILL_RUN_START gives it again.
TEST_F(IndexKillTest, WritersAtOnceWithTwoKilledAtRandomPointsLeaveEveryIndexWhole) {
  struct Case {
    const char* name;
    int writers;
    int killed;  // the first ones of the writers die at a write drawn from the start value
  } cases[] = {
      {"eight writers with memos", 8, 0},
      {"eight writers, two killed", 8, 2},
  };
  const char* given = std::getenv("KVOR_KILL_RUN_START");
  const unsigned start =
      given ? unsigned(std::strtoul(given, nullptr, 10)) : unsigned(std::random_device{}());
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
      std::string memo;
      EXPECT_EQ(failureCode([&] { memo = t.get(2).text(); }), 0) << c.name << " record " << r;
      std::string name = t.get(0).text();
      name.erase(name.find_last_not_of(' ') + 1);
      // Written by the run: its memo names its fields; else (as made, or appended blank by a
      // writer killed before its fields) it has none.
      if (name.starts_with("w")) {
        const std::string fields = name + "|" + std::to_string(std::lround(t.get(1).num() * 100)) + "|";
        EXPECT_EQ(memo.substr(0, fields.size()), fields) << c.name << " record " << r;
      } else {
        EXPECT_EQ(memo, "") << c.name << " record " << r << " (" << name << ")";
      }
    }
    areas_.close(1);
  }
}

}  // namespace
}  // namespace db
