// The lock bytes as the suite's other programs meet them.  The other program is a child process that
// uses plain fcntl record locks on its own open of the file, none of this library: it lists the
// ranges it finds locked, and it holds bytes of its own that our locks must respect.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "db/index_create.h"
#include "db/lock_offsets.h"
#include "db/work_areas.h"
#include "db_fixture.h"
#include "os/clock.h"
#include "os/file.h"
#include "os/virtual_clock.h"
#include "support/child_holder.h"

namespace db {
namespace {

using testing::DbTest;

constexpr uint64_t kBase = 1'000'000'000ULL;

struct Range {
  uint64_t start = 0, length = 0;
  friend bool operator==(const Range&, const Range&) = default;
};

std::ostream& operator<<(std::ostream& out, const Range& r) {
  return out << "[" << r.start << " +" << r.length << "]";
}

// Every range of the host file that someone other than the asking process has locked, below the
// sharing bytes of the OS layer, as F_GETLK from another process reports them.
std::vector<Range> rangesLockedByOthers(const std::string& hostPath) {
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {{0, 0}};
  pid_t pid = fork();
  if (pid == 0) {
    close(pipeFd[0]);
    int fd = open(hostPath.c_str(), O_RDWR);
    if (fd < 0) _exit(1);
    for (uint64_t at = 0; at < os::kShareLockBase;) {
      struct flock probe {};
      probe.l_type = F_WRLCK;
      probe.l_whence = SEEK_SET;
      probe.l_start = off_t(at);
      probe.l_len = off_t(os::kShareLockBase - at);
      if (fcntl(fd, F_GETLK, &probe) != 0) _exit(2);
      if (probe.l_type == F_UNLCK) break;
      // An exclusive lock only: a shared one would let another reader in.
      uint64_t found[2] = {uint64_t(probe.l_start), probe.l_type == F_WRLCK ? uint64_t(probe.l_len) : 0};
      if (write(pipeFd[1], found, sizeof found) != sizeof found) _exit(3);
      if (probe.l_len == 0) break;
      at = uint64_t(probe.l_start + probe.l_len);
    }
    _exit(0);
  }
  close(pipeFd[1]);
  std::vector<Range> ranges;
  uint64_t found[2];
  while (kvor_test::readFromChild(pipeFd[0], found, sizeof found)) ranges.push_back({found[0], found[1]});
  close(pipeFd[0]);
  EXPECT_EQ(testing::waitExit(pid), 0) << "the listing process failed";
  return ranges;
}

// Another program's exclusive lock on a range of a file, taken in a child process that holds it
// until the returned holder goes.
std::unique_ptr<kvor_test::Holder> foreignLock(const std::string& hostPath, uint64_t start, uint64_t length) {
  return std::make_unique<kvor_test::Holder>([=] {
    int fd = open(hostPath.c_str(), O_RDWR);
    struct flock l {};
    l.l_type = F_WRLCK;
    l.l_whence = SEEK_SET;
    l.l_start = off_t(start);
    l.l_len = off_t(length);
    return fd >= 0 && fcntl(fd, F_SETLK, &l) == 0;
  });
}

// A shared table of five records with a memo field and an index on its name.
class LockBytesTest : public DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    // Our waits for a lock pass on a virtual clock: a refused lock gives up at once.
    os::installClock(std::make_shared<os::VirtualClock>());
    previous_ = rt::installFieldAccess(&areas_);
    Table::create("L.DBF", {{"NAME", 'C', 10, 0}, {"NOTE", 'M', 10, 0}});
    ASSERT_TRUE(areas_.use(1, "L.DBF", {}, {.shared = false}));
    for (int i = 1; i <= 5; ++i) {
      ASSERT_TRUE(table().appendBlank());
      table().put(0, rt::Value("N" + std::to_string(i)));
    }
    IndexSpec request;
    request.path = "L.NTX";
    request.keyText = "NAME";
    createIndex(areas_.orders(), request);
    areas_.close();
  }
  void TearDown() override {
    areas_.closeAllExcept();
    rt::installFieldAccess(previous_);
    os::installClock(nullptr);
    DbTest::TearDown();
  }
  void openShared() {
    ASSERT_TRUE(areas_.use(1, "L.DBF", {}, {.shared = true}));
    areas_.orders().add("L.NTX");
  }
  Table& table() { return areas_.current(); }

  WorkAreas areas_;
  rt::FieldAccess* previous_ = nullptr;
};

TEST_F(LockBytesTest, HeldLocksSitAtTheSuitesBytes) {
  struct Case {
    const char* name;
    const char* file;
    std::function<std::vector<Range>()> takeAndList;
    std::vector<Range> expected;
  } cases[] = {
      {"record lock",
       "L.DBF",
       [this] {
         EXPECT_TRUE(table().lockRecord(3));
         return rangesLockedByOthers(host("L.DBF"));
       },
       {{kBase + 3, 1}}},
      {"records added to the list",
       "L.DBF",
       [this] {
         EXPECT_TRUE(table().lockRecord(2));
         EXPECT_TRUE(table().lockRecord(5, true));
         return rangesLockedByOthers(host("L.DBF"));
       },
       {{kBase + 2, 1}, {kBase + 5, 1}}},
      {"file lock",
       "L.DBF",
       [this] {
         EXPECT_TRUE(table().lockFile());
         return rangesLockedByOthers(host("L.DBF"));
       },
       {{kBase + 1, kBase}}},
      {"appended record: its record lock stays, the append lock is gone",
       "L.DBF",
       [this] {
         EXPECT_TRUE(table().appendBlank());
         return rangesLockedByOthers(host("L.DBF"));
       },
       {{kBase + 6, 1}}},
      {"index lock while the tree is read",
       "L.NTX",
       [this] {
         return areas_.orders().at(1).locked("TEST",
                                             [&](NtxIndex&) { return rangesLockedByOthers(host("L.NTX")); });
       },
       {{kBase, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openShared();
    EXPECT_EQ(c.takeAndList(), c.expected);
    table().unlockAll();
    EXPECT_EQ(rangesLockedByOthers(host(c.file)), std::vector<Range>{}) << "left locked";
    areas_.close();
  }
}

TEST_F(LockBytesTest, BytesLockedByAnotherProgramAreRespected) {
  // Each operation against a lock on its own byte (refused) and on a neighbour (granted).
  auto memoWrite = [this] {
    table().goTo(1);
    if (!table().lockRecord(1)) return false;
    // Longer than the memo there: it needs new blocks, so the next free block moves.
    const size_t longer = table().get(1).text().size() + 700;
    return failureCode([&] {
             table().put(1, rt::Value(std::string(longer, 'm')));
             table().commit();
           }) == 0;
  };
  int names = 0;
  auto indexedWrite = [this, &names] {
    table().goTo(2);
    if (!table().lockRecord(2)) return false;
    // A key not there before, so that the index changes.
    const std::string name = "NEW" + std::to_string(++names);
    return failureCode([&] {
             table().put(0, rt::Value(name));
             table().commit();
           }) == 0;
  };
  struct Case {
    const char* name;
    const char* file;
    uint64_t start, length;
    std::function<bool()> operation;
    bool granted;
  } cases[] = {
      {"append on the append byte", "L.DBF", kBase, 1, [this] { return table().appendBlank(); }, false},
      {"append below it", "L.DBF", kBase - 1, 1, [this] { return table().appendBlank(); }, true},
      {"record 3 on its byte", "L.DBF", kBase + 3, 1, [this] { return table().lockRecord(3); }, false},
      {"record 3 next to it", "L.DBF", kBase + 2, 1, [this] { return table().lockRecord(3); }, true},
      {"file lock on its last byte", "L.DBF", 2 * kBase, 1, [this] { return table().lockFile(); }, false},
      {"file lock on its first byte", "L.DBF", kBase + 1, 1, [this] { return table().lockFile(); }, false},
      {"file lock on the append byte", "L.DBF", kBase, 1, [this] { return table().lockFile(); }, true},
      {"file lock past its range", "L.DBF", 2 * kBase + 1, 1, [this] { return table().lockFile(); }, true},
      {"index change on the index byte", "L.NTX", kBase, 1, indexedWrite, false},
      {"index change next to it", "L.NTX", kBase + 1, 1, indexedWrite, true},
      {"memo allocation on the memo byte", "L.DBT", kBase, 1, memoWrite, false},
      {"memo allocation below it", "L.DBT", kBase - 1, 1, memoWrite, true},
      {"memo allocation above it", "L.DBT", kBase + 1, 1, memoWrite, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openShared();
    {
      auto other = foreignLock(host(c.file), c.start, c.length);
      ASSERT_TRUE(other->taken());
      EXPECT_EQ(c.operation(), c.granted);
    }
    // A change refused above is written now that the byte is free again.
    table().unlockAll();
    areas_.close();
  }
}

}  // namespace
}  // namespace db
