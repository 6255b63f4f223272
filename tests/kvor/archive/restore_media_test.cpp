// Restores from media that are damaged, foreign or hostile, and restores killed half-way.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "archive_fixture.h"
#include "kvor/archive/chunk_format.h"
#include "kvor/base/typed_text.h"
#include "rt/little_endian.h"
#include "support/child_wait.h"

namespace kvor::testing {
namespace {

using namespace term;

class RestoreMediaTest : public ArchiveTest {
 protected:
  // Changes bytes of a part file on the medium.
  void patch(const std::string& part, uint64_t offset, const std::string& bytes) {
    std::fstream f(dir_ + "/drives/A/" + part, std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(std::streamoff(offset));
    f.write(bytes.data(), std::streamsize(bytes.size()));
  }
  // The data set as it was before the restore.
  void changeOriginals() {
    put("DANE/A.DBF", "old A");
    put("DANE/B.DBF", "old B");
    put("DANE/C.MEM", "old C");
  }
};

// The first chunk of A.DBF is damaged: the checksum message, then "Nie" to the partial copy keeps the
// old file; the other files are restored.
TEST_F(RestoreMediaTest, FlippedByteFailsTheFileOnly) {
  rt::Value cat = archiveOnePart();
  patch("ARCH.001", kChunkHeaderSize + 100, std::string(1, char(~original("A.DBF")[100])));
  changeOriginals();
  chooseAll(cat);
  script().untilScreenShows("Błąd sumy kontrolnej!").key(K_ENTER);
  script().untilScreenShows("Odtworzyć część (0B z 10000B) zbioru ?").key(K_ENTER);
  script().untilScreenShows("Odtwarzanie poprawne!").key(K_ESC);
  EXPECT_TRUE(RESTORE(restoreControl(), cat));
  EXPECT_EQ(slurp("DANE/A.DBF"), "old A");
  EXPECT_EQ(member(file(cat, 1)->at(kFileRestore).array(), kRestError), kDamagedData);
  EXPECT_EQ(slurp("DANE/B.DBF"), original("B.DBF"));
  EXPECT_EQ(slurp("DANE/C.MEM"), original("C.MEM"));
}

// A wrong or missing medium is told and asked for again; "Przerwij" ends the restore with the old
// files in place.
TEST_F(RestoreMediaTest, ForeignOrMissingPartAbortsWithOldFiles) {
  rt::Value cat = archiveOnePart(100);
  script().key(K_PGDN).untilScreenShows("Archiwacja zakończona poprawnie!").key(K_ESC);
  ASSERT_TRUE(ARCHIVE(catalogue(200), rt::Value(ARCCONTROL(rt::Value("INNE"), {}, rt::Value("A")))));
  const std::string foreign = slurp("drives/A/INNE.001");
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing);
    if (missing)
      std::filesystem::remove(dir_ + "/drives/A/ARCH.001");
    else
      put("drives/A/ARCH.001", foreign);
    changeOriginals();
    rt::Value copy = cat.deepCopy();
    chooseAll(copy);
    if (!missing) script().untilScreenShows("Katalog archiwum niezgodny z zbiorem archiwum!").key(K_ENTER);
    script().untilScreenShows("ODTWARZANIE faza 1").key(K_RIGHT).key(K_RIGHT).key(K_ENTER);
    script().untilScreenShows("Przerwać odtwarzanie?").key('t');
    script().untilScreenShows("Odtwarzanie wykonane częściowo!").key(K_ESC);
    EXPECT_FALSE(RESTORE(restoreControl(), copy));
    EXPECT_EQ(slurp("DANE/A.DBF"), "old A");
    EXPECT_EQ(slurp("DANE/B.DBF"), "old B");
  }
}

// A catalogue part that is cut, garbage, another list or a pipe is refused and the drive asked for again.
TEST_F(RestoreMediaTest, DamagedCataloguePartIsRefused) {
  archiveOnePart();
  const std::string whole = slurp("drives/A/ARCH.000");
  const std::string cases[] = {"cut", "garbage", "a list that is no catalogue", "pipe"};
  for (const std::string& kind : cases) {
    SCOPED_TRACE(kind);
    std::filesystem::remove(dir_ + "/drives/A/ARCH.000");
    if (kind == "cut") put("drives/A/ARCH.000", whole.substr(0, whole.size() / 2));
    if (kind == "garbage") put("drives/A/ARCH.000", "A999999999 N3 abc" + noisyBytes(500, 9));
    if (kind == "a list that is no catalogue") put("drives/A/ARCH.000", "A2 N1 5C3 abc12345");
    if (kind == "pipe") {
      ASSERT_EQ(mkfifo((dir_ + "/drives/A/ARCH.000").c_str(), 0600), 0);
    }
    script()
        .key(K_ENTER)
        .key(K_ENTER)
        .untilScreenShows("Błąd odczytu katalogu archiwum!")
        .key(K_ENTER)
        .key(K_ESC);
    rt::Value control, read;
    EXPECT_FALSE(RESTGETDIR(control, read));
    EXPECT_TRUE(read.isNil());
  }
}

// A file whose name or index name from the catalogue is not a plain name is not restored, and its
// indexes are not erased.
TEST_F(RestoreMediaTest, NamesLeavingTheDirectoryAreRefused) {
  rt::Value cat = archiveOnePart();
  put("CE.NTX", "outside index");
  changeOriginals();
  rt::ArrayRef files = group(cat)->at(kGrpFiles).array();
  files->at(1).array()->at(kFileName) = rt::Value("..\\X");
  files->at(2).array()->at(kFileName) = rt::Value("A:B");
  files->at(3).array()->at(kFileIndexes) = rt::arrayOf({"..\\CE.NTX"});
  rt::Value absolute = files->at(2).deepCopy();
  absolute.array()->at(kFileName) = rt::Value("/X");
  files->add(absolute);
  chooseAll(cat);
  script().untilScreenShows("Odtwarzanie poprawne!").key(K_ESC);
  EXPECT_TRUE(RESTORE(restoreControl(), cat));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/X"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/DANE/X"));
  EXPECT_EQ(slurp("CE.NTX"), "outside index");
  EXPECT_EQ(slurp("DANE/C.MEM"), "old C");
  for (size_t i = 1; i <= 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(member(files->at(i).array()->at(kFileRestore).array(), kRestError), os::dos::kInvalidParameter);
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/DANE"))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"A.DBF", "A.NTX", "B.DBF", "C.MEM"}));
}

long peakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A header claiming 4 GB of data is damage, not a size to read or allocate.
TEST_F(RestoreMediaTest, HugeDataLengthIsDamage) {
  rt::Value cat = archiveOnePart();
  std::string length(4, '\0');
  rt::storeLE32(length.data(), 0xFFFFFFFFu);
  patch("ARCH.001", 0, length);
  changeOriginals();
  chooseAll(cat);
  script().untilScreenShows("Błąd sumy kontrolnej!").key(K_ENTER);
  script().untilScreenShows("Odtworzyć część").key(K_ENTER);
  script().untilScreenShows("Odtwarzanie poprawne!").key(K_ESC);
  const long before = peakKilobytes();
  EXPECT_TRUE(RESTORE(restoreControl(), cat));
  EXPECT_LT(peakKilobytes() - before, 512 * 1024) << "the restore took memory by the header's length";
  EXPECT_EQ(slurp("DANE/A.DBF"), "old A");
  EXPECT_EQ(slurp("DANE/B.DBF"), original("B.DBF"));
}

// The rebuilt file's write fails half-way through its second chunk: "Powtórz" writes the rest again
// and the file comes back whole; "Pomiń zbiór" drops only the rest of that chunk, the next chunk
// follows, and what was written takes the file's place once the user accepts a part.
TEST_F(RestoreMediaTest, WriteErrorInTheCopyRetriesOrDropsTheRestOfTheChunk) {
  rt::Value cat = archiveOnePart();
  const std::string a = original("A.DBF");
  struct Case {
    const char* name;
    bool skip;
    std::string expected;
  };
  const Case cases[] = {
      {"again", false, a},
      {"rest of the chunk dropped", true,
       a.substr(0, kChunkSize + kChunkSize / 2) + a.substr(2 * kChunkSize)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changeOriginals();
    rt::Value copy = cat.deepCopy();
    chooseAll(copy);
    int writes = 0;
    os::setFaultHook([&](os::FaultPoint point, const std::string& host) {
      return point == os::FaultPoint::Write && host.ends_with(".$$$") && ++writes == 2 ? os::dos::kDiskFull
                                                                                       : 0;
    });
    script().untilScreenShows("Błąd zapisu zbioru: C:\\DANE\\A.DBF");
    if (c.skip)
      script()
          .key(K_RIGHT)
          .key(K_ENTER)
          .untilScreenShows("Odtworzyć część (7952B z 10000B) zbioru ?")
          .key('t');
    else
      script().key(K_ENTER);
    script().untilScreenShows("Odtwarzanie poprawne!").key(K_ESC);
    EXPECT_TRUE(RESTORE(restoreControl(), copy));
    os::setFaultHook({});
    EXPECT_EQ(slurp("DANE/A.DBF"), c.expected);
    EXPECT_EQ(member(file(copy, 1)->at(kFileRestore).array(), kRestBytes), double(c.expected.size()));
    EXPECT_EQ(slurp("DANE/B.DBF"), original("B.DBF"));
  }
}

// A restore killed while it copies or renames leaves every file, or its backup, whole: old or new.
TEST_F(RestoreMediaTest, KilledRestoreLeavesOriginalOrBackupWhole) {
  rt::Value cat = archiveOnePart();
  struct Case {
    const char* name;
    os::FaultPoint point;
    const char* hostEnd;  // the kill comes at this step on a path ending so
    int count;
  };
  const Case cases[] = {
      {"while copying", os::FaultPoint::Write, ".$$$", 2},
      {"before the old file gets its backup name", os::FaultPoint::Rename, ".BAK", 1},
      {"before the copy gets the file's name", os::FaultPoint::Rename, "/A.DBF", 1},
      {"between two files", os::FaultPoint::Rename, "/B.DBF", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    changeOriginals();
    rt::Value copy = cat.deepCopy();
    chooseAll(copy);
    pid_t pid = fork();
    if (pid == 0) {
      int seen = 0;
      os::setFaultHook([&](os::FaultPoint point, const std::string& host) {
        if (point == c.point && host.ends_with(c.hostEnd) && ++seen == c.count) kill(getpid(), SIGKILL);
        return 0;
      });
      try {
        RESTORE(restoreControl(), copy);
      } catch (...) {
      }
      _exit(0);
    }
    ASSERT_EQ(kvor_test::waitChild(pid), -1) << "the child was not killed";
    std::map<std::string, std::string> backups;
    for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/DANE"))
      if (entry.path().extension() == ".BAK")
        backups[entry.path().filename().string()] = slurp("DANE/" + entry.path().filename().string());
    for (const char* name : {"A.DBF", "B.DBF", "C.MEM"}) {
      SCOPED_TRACE(name);
      const std::string old = std::string("old ") + name[0];
      const std::string now =
          std::filesystem::exists(dir_ + "/DANE/" + name) ? slurp(std::string("DANE/") + name) : "";
      bool whole = now == old || now == original(name);
      for (const auto& [backup, content] : backups) whole = whole || (now.empty() && content == old);
      EXPECT_TRUE(whole) << "now: " << now.size() << " bytes";
    }
    for (const auto& [backup, content] : backups) std::filesystem::remove(dir_ + "/DANE/" + backup);
  }
}

}  // namespace
}  // namespace kvor::testing
