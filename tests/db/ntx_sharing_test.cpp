// One index file changed by several processes (forked), and a writer killed in the middle of a change.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "child_process.h"
#include "db/ntx_file.h"
#include "db/ntx_key.h"
#include "db/ntx_verify.h"
#include "db_fixture.h"
#include "ntx_support.h"

namespace db {
namespace {

constexpr uint16_t kKeySize = 40;  // 20 keys a page: many splits and merges

NtxFile openIndex() {
  auto f = os::File::open("K.NTX", os::Access::ReadWrite);
  if (!f.ok()) throw NtxError(NtxError::Kind::Io, "open failed", f.error);
  return NtxFile(std::move(f.value));
}

std::string keyOf(char who, uint32_t n) {
  return characterKey(who + std::to_string(n * 7919 % 1000), kKeySize);
}

class NtxSharingTest : public testing::DbTest {
 protected:
  void SetUp() override {
    DbTest::SetUp();
    auto f = os::File::create("K.NTX");
    ASSERT_TRUE(f.ok());
    NtxFile file(std::move(f.value));
    NtxIndex::build(file, testing::options(kKeySize), testing::scanOf({}));
  }
  template <class F>
  pid_t spawn(F&& fn) {
    return testing::spawnChild(std::forward<F>(fn));
  }
  static int waitExit(pid_t pid) { return testing::waitExit(pid); }
};

// Each process adds its keys and takes every third one out again, under the index lock.
bool changeKeys(char who, uint32_t firstRecno, uint32_t count) {
  NtxFile file = openIndex();
  std::unique_ptr<NtxIndex> index;
  {
    NtxLockGuard lock(file);
    index = NtxIndex::open(file);
  }
  for (uint32_t n = 0; n < count; ++n) {
    NtxLockGuard lock(file);
    index->refresh();
    index->insert(keyOf(who, n), firstRecno + n);
    if (n % 3 == 2) index->remove(keyOf(who, n - 1), firstRecno + n - 1);
  }
  return true;
}

std::vector<NtxEntry> expectedAfter(char who, uint32_t firstRecno, uint32_t count) {
  std::vector<NtxEntry> out;
  for (uint32_t n = 0; n < count; ++n)
    if (n % 3 != 1 || n + 1 >= count) out.push_back({keyOf(who, n), firstRecno + n});
  return out;
}

TEST_F(NtxSharingTest, TwoProcessesChangingOneIndexLeaveItSound) {
  constexpr uint32_t kEach = 1500;
  pid_t a = spawn([] { return changeKeys('A', 1, kEach); });
  pid_t b = spawn([] { return changeKeys('B', 1 + kEach, kEach); });
  ASSERT_EQ(waitExit(a), 0);
  ASSERT_EQ(waitExit(b), 0);
  auto expected = expectedAfter('A', 1, kEach);
  auto fromB = expectedAfter('B', 1 + kEach, kEach);
  expected.insert(expected.end(), fromB.begin(), fromB.end());
  NtxFile file = openIndex();
  NtxVerifyResult check = verifyNtx(file, &expected);
  EXPECT_TRUE(check.ok()) << check.problems.front();
  EXPECT_EQ(check.keys, expected.size());
}

// Passes writes through until a number of them, then stops the process there (for its parent to kill).
class StallingFile : public PageFile {
 public:
  StallingFile(PageFile& inner, int writes, int signalFd) : inner_(inner), writes_(writes), fd_(signalFd) {}
  void readPage(uint32_t offset, std::span<uint8_t, kNtxPageSize> out) override {
    inner_.readPage(offset, out);
  }
  void writePage(uint32_t offset, std::span<const uint8_t, kNtxPageSize> page) override {
    if (writes_-- == 0) {
      char c = 'x';
      if (write(fd_, &c, 1) != 1) _exit(2);
      for (;;) pause();
    }
    inner_.writePage(offset, page);
  }
  uint64_t size() override { return inner_.size(); }
  void truncate(uint64_t length) override { inner_.truncate(length); }
  void sync() override { inner_.sync(); }

 private:
  PageFile& inner_;
  int writes_;  // writes still passed through
  int fd_;      // told when the writer stops
};

TEST_F(NtxSharingTest, AWriterKilledInAChangeIsDetectedAndRebuilt) {
  std::vector<NtxEntry> entries;
  for (uint32_t r = 1; r <= 300; ++r) entries.push_back({keyOf('A', r), r});
  {
    NtxFile file = openIndex();
    NtxIndex::build(file, testing::options(kKeySize), testing::scanOf(entries));
  }
  int pipeFd[2];
  ASSERT_EQ(pipe(pipeFd), 0);
  pid_t writer = spawn([&] {
    NtxFile file = openIndex();
    NtxLockGuard lock(file);
    // Page writes of a change that splits pages: the mark, one page, then the writer stops.
    StallingFile stalling(file, 2, pipeFd[1]);
    auto index = NtxIndex::open(stalling);
    for (uint32_t r = 1; r <= 100; ++r) index->insert(keyOf('B', r), 1000 + r);
    return true;
  });
  char c;
  const bool stopped = kvor_test::readFromChild(pipeFd[0], &c, 1);
  kill(writer, SIGKILL);
  ASSERT_TRUE(stopped) << "the writer never reached the change";
  EXPECT_EQ(waitExit(writer), -1);
  close(pipeFd[0]);
  close(pipeFd[1]);

  NtxFile file = openIndex();
  {
    NtxLockGuard lock(file);  // the dead writer's lock went with it
    EXPECT_THROW(NtxIndex::open(file), NtxError);
    EXPECT_FALSE(verifyNtx(file, &entries).ok());
    NtxIndex::build(file, testing::options(kKeySize), testing::scanOf(entries));
  }
  NtxVerifyResult check = verifyNtx(file, &entries);
  EXPECT_TRUE(check.ok()) << check.problems.front();
}

}  // namespace
}  // namespace db
