/*
 * Exercises file work below a temporary root: numbered handles, File objects, whole-file helpers,
 * directory listings and drives. The calls under test take DOS names, while put() and slurp() take
 * the host's spelling, so a test can compare what a DOS caller asked for with what the host
 * stored. Errors come back as DOS codes, either in the result or through lastError() for calls
 * that return a handle or a yes or no. Several tests open one file twice in the same process to
 * see how the openers affect each other.
 */
#include "os/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "os/directory.h"
#include "os/disk.h"
#include "os/fault.h"
#include "os/files.h"
#include "os/handles.h"
#include "rt/clock_source.h"
#include "support/child_wait.h"
#include "temp_root.h"

namespace os {
namespace {

class FileTest : public testing::TempRoot {};

TEST_F(FileTest, CreateWriteSeekReadThroughHandles) {
  int h = createHandle("\\Data.BIN");
  ASSERT_GE(h, 0);
  EXPECT_EQ(writeHandle(h, "abcdef"), 6u);
  // Origin 0 counts from the start: the position becomes 2, and the next three bytes are "cde".
  EXPECT_EQ(seekHandle(h, 2, 0), 2);
  EXPECT_EQ(readHandle(h, 3), "cde");
  // Origin 2 counts from the end: 6 - 1 = 5. One byte is left there, so asking for 10 returns just
  // "f", and a short read is not an error.
  EXPECT_EQ(seekHandle(h, -1, 2), 5);
  EXPECT_EQ(readHandle(h, 10), "f");
  EXPECT_EQ(lastError(), 0);
  EXPECT_TRUE(closeHandle(h));
  EXPECT_FALSE(closeHandle(h));
  EXPECT_EQ(lastError(), dos::kInvalidHandle);
  EXPECT_EQ(slurp("Data.BIN"), "abcdef");
  // The two codes differ by what is missing: the last name gives kNotFound, a folder on the way
  // gives kNoPath.
  EXPECT_EQ(openHandle("\\nothere.txt"), -1);
  EXPECT_EQ(lastError(), dos::kNotFound);
  EXPECT_EQ(openHandle("\\nodir\\x.txt"), -1);
  EXPECT_EQ(lastError(), dos::kNoPath);
}

// A write in pieces is one write for the system and a write per piece for the fault hook: it is
// asked before each piece, and the first piece it fails is half written and nothing after it.
TEST_F(FileTest, WritePiecesAsksTheFaultHookPieceByPiece) {
  const std::string bytes = "aaaabbbbbbccccccccccddd";
  // The sizes have to cover the text exactly: 4 + 6 + 10 + 3 = 23 bytes.
  const size_t sizes[] = {4, 6, 10, 3};
  struct Case {
    int failing;  // the piece the hook fails, 0 for none
    std::string written;
    int asked;
  };
  // With piece 3 failing, the first two pieces give 4 + 6 = 10 bytes and half of the third adds 5,
  // so 15 bytes are written and the fourth piece is never asked about.
  const Case cases[] = {
      {0, bytes, 4},
      {1, "aa", 1},
      {3, "aaaabbbbbbccccc", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    int asked = 0;
    setFaultHook([&](FaultPoint point, const std::string&) {
      // The counter moves at Write points alone, because && skips the increment for other points.
      // It is at least 1 when compared, so a failing value of 0 never matches.
      return point == FaultPoint::Write && ++asked == c.failing ? dos::kDiskFull : 0;
    });
    auto file = File::create("\\PIECES.BIN");
    ASSERT_TRUE(file.ok());
    auto wrote = file.value.writePieces(bytes, sizes);
    // The hook refers to locals of this round, so it is removed before they go, and close() runs
    // without it.
    setFaultHook({});
    // A failed write reports both the error and the number of bytes that did reach the file.
    EXPECT_EQ(wrote.value, c.written.size());
    EXPECT_EQ(wrote.error, c.failing ? dos::kDiskFull : 0);
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(file.value.close(), 0);
    EXPECT_EQ(slurp("PIECES.BIN"), c.written);
  }
}

TEST_F(FileTest, SharingModesBetweenOpeners) {
  put("T.DBF", "x");
  struct Case {
    const char* name;
    // The low digit is the access: 0 reads, 1 writes, 2 does both. The high digit is the sharing:
    // 1 exclusive, 2 deny write, 4 deny none.
    int first, second;  // DOS open modes
    int expected;       // code of the second open
  } cases[] = {
      {"deny write lets readers in", 0x20, 0x00, 0},
      {"deny write refuses writers", 0x20, 0x02, dos::kSharing},
      {"a writer refuses deny write", 0x02, 0x20, dos::kSharing},
      {"two deny-write readers", 0x20, 0x20, 0},
      {"exclusive refuses readers", 0x10, 0x00, dos::kSharing},
      {"readers refuse exclusive", 0x00, 0x10, dos::kSharing},
      {"deny none shares", 0x42, 0x42, 0},
      {"write-only opens share too", 0x41, 0x41, 0},
      {"write-only refused by deny write", 0x20, 0x01, dos::kSharing},
  };
  for (const auto& c : cases) {
    // Both files must close at the end of the round. A deny-write opener left over from the first
    // case would make the writer of the third case fail here.
    auto a = File::openMode("t.dbf", c.first);
    ASSERT_TRUE(a.ok()) << c.name;
    auto b = File::openMode("T.DBF", c.second);
    EXPECT_EQ(b.error, c.expected) << c.name;
  }
  {
    // The block ends this writer before the deny-write holder below opens; the two could not be
    // open together.
    auto writer = File::open("T.DBF", Access::Write, Share::DenyNone);
    ASSERT_TRUE(writer.ok());
    EXPECT_EQ(writer.value.writeAt(0, "y", 1).value, 1u);
  }
  EXPECT_EQ(slurp("T.DBF"), "y");
  // Creating over a file someone denies writing to must not empty it.
  auto holder = File::open("T.DBF", Access::Read, Share::DenyWrite);
  EXPECT_EQ(File::create("T.DBF").error, dos::kSharing);
  EXPECT_EQ(slurp("T.DBF"), "y");
}

TEST_F(FileTest, ByteRangeLocksExcludeOtherOpeners) {
  put("T.DBF", "data");
  auto a = File::open("T.DBF", Access::ReadWrite);
  auto b = File::open("T.DBF", Access::ReadWrite);
  ASSERT_TRUE(a.ok() && b.ok());
  // The number lies far beyond the four bytes of the file. A lock needs no data under it, so a
  // high offset can stand for a record.
  const uint64_t record = 1000000000ULL + 7;
  // The last argument asks for an exclusive lock when true and a shared one when false.
  EXPECT_EQ(a.value.lock(record, 1, true), 0);
  // Both openers live in one process, so the refusal needs locks that belong to each open of the
  // file. Locks owned by the process would let b through.
  EXPECT_EQ(b.value.lock(record, 1, true), dos::kLock);
  EXPECT_TRUE(b.value.lockedByOther(record, 1, false));
  EXPECT_EQ(b.value.lock(record + 1, 1, true), 0);
  EXPECT_EQ(a.value.unlock(record, 1), 0);
  EXPECT_EQ(b.value.lock(record, 1, false), 0);
  EXPECT_EQ(a.value.lock(record, 1, false), 0) << "shared locks share";
  // Positioned I/O leaves the file position alone.
  EXPECT_EQ(a.value.writeAt(2, "TA", 2).value, 2u);
  char buf[4];
  EXPECT_EQ(b.value.readAt(0, buf, 4).value, 4u);
  EXPECT_EQ(std::string(buf, 4), "daTA");
  EXPECT_EQ(a.value.seek(0, Origin::Current).value, 0u);
  EXPECT_EQ(a.value.resize(2), 0);
  EXPECT_EQ(b.value.size().value, 2u);
  EXPECT_EQ(a.value.sync(), 0);
}

TEST_F(FileTest, EraseRenameExistsReportDosCodes) {
  put("Qz/A.TXT", "a");
  put("Qz/B.TXT", "b");
  EXPECT_TRUE(exists("\\QZ\\a.txt"));
  // Renaming onto another existing file is refused, whereas the host's own rename would replace
  // it.
  EXPECT_EQ(renameFile("\\qz\\a.txt", "\\QZ\\B.TXT"), dos::kExists);
  EXPECT_EQ(renameFile("\\qz\\none.txt", "\\QZ\\C.TXT"), dos::kNotFound);
  EXPECT_EQ(renameFile("\\qz\\a.txt", "\\QZ\\C.TXT"), 0);
  EXPECT_EQ(slurp("Qz/C.TXT"), "a");
  // The lookup ignores case and so finds the target already there, but it is the source itself.
  // That must not count as kExists, and the stored name takes the new case.
  EXPECT_EQ(renameFile("\\qz\\c.txt", "\\QZ\\c.txt"), 0) << "case change of one file";
  EXPECT_EQ(slurp("Qz/c.txt"), "a");
  EXPECT_EQ(eraseFile("\\qz\\C.TXT"), 0);
  EXPECT_FALSE(exists("\\QZ\\C.TXT"));
  EXPECT_EQ(eraseFile("\\qz\\C.TXT"), dos::kNotFound);
  EXPECT_EQ(lastError(), dos::kNotFound);
  EXPECT_EQ(eraseFile("\\nodir\\C.TXT"), dos::kNoPath);
  EXPECT_EQ(eraseFile("\\QZ"), dos::kAccessDenied);
}

TEST_F(FileTest, WholeFileWriteAppendsEndOfFileByte) {
  // The byte 0x1A is added after the text, so 7 bytes given become 8 stored. Reading hands the
  // mark back too, and callers see it in the content.
  ASSERT_EQ(writeFile("\\COLOR.CFG", "W/B, \r\n"), 0);
  EXPECT_EQ(slurp("COLOR.CFG"), std::string("W/B, \r\n\x1A"));
  EXPECT_EQ(readFile("\\color.cfg", 1u << 30).value, std::string("W/B, \r\n\x1A"));
  EXPECT_EQ(fileSize("color.cfg").value, 8u);
  EXPECT_EQ(readFile("\\none.cfg", 1u << 30).error, dos::kNotFound);
}

// A whole-file read takes an ordinary file of at most the bound its caller gives; a pipe, a folder
// or a larger file is refused before anything is read, and a pipe without a writer never holds it.
TEST_F(FileTest, WholeFileReadsTakeOnlyOrdinaryFilesWithinTheirBound) {
  put("TEN.TXT", "0123456789");
  ASSERT_EQ(mkfifo((dir_ + "/PIPE").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((dir_ + "/FOLDER").c_str(), 0700), 0);
  // A writer holds the pipe open and has written: a reader that took pipes would get "x" at once.
  const int writer = ::open((dir_ + "/PIPE").c_str(), O_RDWR | O_NONBLOCK);
  // O_RDWR makes this descriptor reader and writer at once, so the pipe opens with no other
  // process on it.
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "x", 1), 1);
  struct Case {
    const char* path;
    uint64_t limit;
    int error;
    const char* content;
  };
  // The bound is inclusive: ten bytes pass with a limit of 10 and fail with 9. NUL reads as empty
  // here although isOrdinaryFile() says no to it.
  const Case cases[] = {
      {"TEN.TXT", 10, dos::kOk, "0123456789"},
      {"TEN.TXT", 9, dos::kNotEnoughMemory, ""},
      {"PIPE", 1000, dos::kAccessDenied, ""},
      {"FOLDER", 1000, dos::kAccessDenied, ""},
      {"NUL", 1000, dos::kOk, ""},
      {"NONE.TXT", 1000, dos::kNotFound, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.limit));
    const Result<std::string> read = readFile(c.path, c.limit);
    EXPECT_EQ(read.error, c.error);
    EXPECT_EQ(read.value, c.content);
    // The NUL row succeeds right after a failed one, so this also checks that a success clears the
    // earlier error.
    EXPECT_EQ(lastError(), c.error);
  }
  EXPECT_TRUE(isOrdinaryFile("ten.txt"));
  EXPECT_FALSE(isOrdinaryFile("PIPE"));
  EXPECT_FALSE(isOrdinaryFile("FOLDER"));
  EXPECT_FALSE(isOrdinaryFile("NUL"));
  ::close(writer);

  // Nobody writes to the pipe now: the read is refused all the same, without waiting for a writer.
  const pid_t child = fork();
  // The child reports through its exit status. It leaves by _exit so that the exit handlers and
  // buffered output copied from the parent do not run a second time.
  if (child == 0) _exit(readFile("PIPE", 1000).error == dos::kAccessDenied ? 0 : 1);
  EXPECT_EQ(kvor_test::waitChild(child), 0);
}

TEST_F(FileTest, FileDateAndTimeRoundTrip) {
  put("F.TXT", "x");
  rt::Date day{rt::dayNumber(2009, 2, 15)};
  // The odd second has to come back as well: the time is not rounded to the two-second steps of
  // DOS file stamps.
  ASSERT_EQ(setFileTime("F.TXT", day, 13 * 3600 + 5 * 60 + 9), 0);
  auto t = fileTime("f.txt");
  ASSERT_TRUE(t.ok());
  EXPECT_EQ(t.value.date, day);
  EXPECT_EQ(t.value.time, "13:05:09");
}

TEST_F(FileTest, DirectoryListingWithMasksAndAttributes) {
  put("Qz/CE.DBF", "12345");
  put("Qz/ce.ntx", "12");
  put("Qz/CE", "");
  put("Qz/Sub/x", "");
  put("Qz/.hidden", "");
  rt::Date day{rt::dayNumber(2020, 1, 2)};
  ASSERT_EQ(setFileTime("\\QZ\\CE.DBF", day, 3600), 0);
  struct Case {
    const char* name;
    // The mask *.* also takes names without a dot, such as CE. A question mark may stand for
    // nothing, so CE.? takes CE but not CE.DBF.
    const char* mask;
    // Letters add to the ordinary files instead of filtering them: with D the folder Sub joins the
    // three files.
    const char* attributes;
    // Names are expected in byte order, capitals before small letters, which puts Sub ahead of
    // ce.ntx.
    std::vector<std::string> names;
  } cases[] = {
      {"extension mask any case", "\\qz\\*.dbf", "", {"CE.DBF"}},
      {"star dot star without folders", "\\QZ\\*.*", "", {"CE", "CE.DBF", "ce.ntx"}},
      {"question extension matches no dot", "\\QZ\\CE.?", "", {"CE"}},
      {"folders with D", "\\QZ\\*.*", "D", {"CE", "CE.DBF", "Sub", "ce.ntx"}},
      {"hidden with H", "\\QZ\\.*", "H", {".hidden"}},
      {"trailing backslash lists all", "\\QZ\\", "", {"CE", "CE.DBF", "ce.ntx"}},
      {"no match is empty", "\\QZ\\*.MEM", "", {}},
  };
  for (const auto& c : cases) {
    auto r = listDirectory(c.mask, c.attributes);
    ASSERT_TRUE(r.ok()) << c.name;
    std::vector<std::string> names;
    for (const auto& e : r.value) names.push_back(e.name);
    EXPECT_EQ(names, c.names) << c.name;
  }
  auto dbf = listDirectory("\\QZ\\CE.DBF").value.at(0);
  EXPECT_EQ(dbf.size, 5u);
  EXPECT_EQ(dbf.date, day);
  EXPECT_EQ(dbf.time, "01:00:00");
  EXPECT_EQ(dbf.attributes, "A");
  // Index 2 is Sub in the order checked above.
  EXPECT_EQ(listDirectory("\\QZ\\*.*", "D").value.at(2).attributes, "D");
  // A missing folder is an error, while a mask that matches nothing in an existing folder gives an
  // empty success.
  EXPECT_EQ(listDirectory("\\NONE\\*.*").error, dos::kNoPath);
}

TEST_F(FileTest, MakeDirectoryAndDrives) {
  EXPECT_EQ(makeDirectory("\\NEW"), 0);
  EXPECT_EQ(makeDirectory("\\new"), dos::kExists);
  // Just the last folder of a path is created; missing parents are not made on the way.
  EXPECT_EQ(makeDirectory("\\A\\B\\C"), dos::kNoPath);
  EXPECT_TRUE(driveReady('C'));
  EXPECT_FALSE(driveReady('A'));
  EXPECT_EQ(volumeLabel('A'), "");
  // This creates the folder drives/A, and its presence alone makes drive A ready. Drive B has no
  // such folder and is refused below.
  put("drives/A/x");
  EXPECT_TRUE(driveReady('a'));
  EXPECT_EQ(volumeLabel('A'), "A");
  auto free = freeSpace('C');
  ASSERT_TRUE(free.ok());
  EXPECT_GT(free.value, 0u);
  EXPECT_EQ(freeSpace('B').error, dos::kInvalidDrive);
}

TEST_F(FileTest, NullDeviceAndFreeHandles) {
  auto nul = File::open("NUL", Access::ReadWrite);
  ASSERT_TRUE(nul.ok());
  // The device claims all nine bytes as written, yet a read finds its end at once.
  EXPECT_EQ(nul.value.write("discarded").value, 9u);
  char c;
  EXPECT_EQ(nul.value.read(&c, 1).value, 0u);
  EXPECT_EQ(freeFileHandles(20), 20);
}

}  // namespace
}  // namespace os
