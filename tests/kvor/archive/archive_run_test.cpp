#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "archive_fixture.h"
#include "kvor/archive/chunk_format.h"
#include "kvor/data/path_lock.h"
#include "os/dos_error.h"
#include "support/child_holder.h"
#include "support/child_wait.h"

namespace kvor::testing {
namespace {

using namespace term;

// The medium takes two records of each part and half of the third: A.DBF's last chunk and B.DBF's
// second are cut, and each begins the next part whole.  An identifier above 65,535 must survive.
TEST_F(ArchiveTest, ThreePartsOnAFullMediumRestoreWhole) {
  int writes[4] = {0, 0, 0, 0};
  os::setFaultHook([&](os::FaultPoint point, const std::string& host) {
    if (point != os::FaultPoint::Write) return 0;
    for (int part = 1; part <= 2; ++part)
      if (host.ends_with("ARCH.00" + std::to_string(part)) && ++writes[part] == 3) return os::dos::kDiskFull;
    return 0;
  });
  rt::Value cat = catalogue(70000);
  // One parameter dialog per part; the catalogue part is written without one.
  script()
      .key(K_PGDN)
      .key(K_PGDN)
      .key(K_PGDN)
      .untilScreenShows("Archiwacja zakończona poprawnie!")
      .key(K_ESC);
  ASSERT_TRUE(ARCHIVE(cat, rt::Value(ARCCONTROL(rt::Value("ARCH"), rt::Value("Test"), rt::Value("A")))));
  os::setFaultHook({});

  const double record = kChunkHeaderSize + kChunkSize;
  struct Expected {
    double size, part, position, chunks;
  };
  const Expected expected[] = {
      {10000, 1, 0, 3},
      {5000, 2, kChunkHeaderSize + 1808, 2},
      {100, 3, kChunkHeaderSize + 904, 1},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    rt::ArrayRef f = file(cat, i + 1);
    EXPECT_EQ(member(f, kFileState), kStateArchived);
    EXPECT_EQ(member(f, kFileSize), expected[i].size);
    EXPECT_EQ(member(f, kFileStored), expected[i].size);
    EXPECT_EQ(member(f, kFilePart), expected[i].part);
    EXPECT_EQ(member(f, kFilePosition), expected[i].position);
    EXPECT_EQ(member(f, kFileChunks), expected[i].chunks);
  }
  EXPECT_EQ(member(cat.array(), kCatParts), 3);
  EXPECT_EQ(member(group(cat), kGrpBytes), 15100);
  // The cut copy stays at the end of the full part.
  EXPECT_EQ(std::filesystem::file_size(dir_ + "/drives/A/ARCH.001"),
            2 * record + (kChunkHeaderSize + 1808) / 2);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/DANE/PATHLOCK.$$$"));

  put("DANE/A.DBF", "changed");
  std::filesystem::remove(dir_ + "/DANE/B.DBF");
  rt::Value control, read;
  // The drive dialog offers A and C with A first chosen, then the one archive on A.
  script().key(K_ENTER).key(K_ENTER);
  ASSERT_TRUE(RESTGETDIR(control, read));
  chooseAll(read);
  script().untilScreenShows("Odtwarzanie poprawne!").key(K_ESC);
  EXPECT_TRUE(RESTORE(control, read));
  for (const char* name : {"A.DBF", "B.DBF", "C.MEM"})
    EXPECT_EQ(slurp(std::string("DANE/") + name), original(name)) << name;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/DANE/A.NTX"));
  EXPECT_EQ(member(file(read, 2)->at(kFileRestore).array(), kRestBytes), 5000);
  for (const auto& entry : std::filesystem::directory_iterator(dir_ + "/DANE"))
    EXPECT_TRUE(entry.path().filename().string().find('$') == std::string::npos) << entry.path();
}

// Media whose free space ends inside one large write of many records: the system takes each part
// up to `room` bytes and cuts the write there, in the middle of a record and with more records
// behind it in the same write.  What the parts and the catalogue must hold is worked out record by
// record: a record that does not fit leaves its cut copy and begins the next part whole, a file
// whose first record was cut points at the cut copy, and a file beginning later points into the
// next part.
TEST_F(ArchiveTest, MediumFullInsideALargeWrite) {
  struct Case {
    const char* name;
    size_t room;  // bytes each medium takes
    std::vector<size_t> sizes;
  };
  const Case cases[] = {
      // Many cuts in one write, files beginning after a cut and an empty file.
      {"three files over many small media", 300007, {1300000, 5000, 0, 611111, 77}},
      // Parts filled exactly, so that the next record leaves an empty cut copy, and a file whose
      // first record is that record.
      {"a file beginning with the cut record",
       2 * (kChunkHeaderSize + kChunkSize),
       {2 * kChunkSize, 3 * kChunkSize + 1, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ + "/drives/A");
    std::filesystem::create_directories(dir_ + "/drives/A");
    rt::Value cat;
    ARCCREATE(cat);
    ARCADDGROUP(cat, rt::Value("Cennik"), rt::Value("C:\\DANE\\"), 12, rt::Value("00_CEN"));
    std::vector<std::string> contents;
    struct Start {
      double part, position, chunks;
    };
    std::vector<Start> expected;
    std::vector<size_t> parts = {0};  // the bytes of each part; [0] unused
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      const std::string name = "F" + std::to_string(i) + ".DBF";
      contents.push_back(noisyBytes(c.sizes[i], unsigned(40 + i)));
      put("DANE/" + name, contents.back());
      ARCADDFILE(cat, rt::Value(name), kFileRequired);
      expected.push_back({double(std::max<size_t>(1, parts.size() - 1)),
                          double(parts.size() > 1 ? parts.back() : 0), double((c.sizes[i] + 4095) / 4096)});
      for (size_t at = 0; at < c.sizes[i]; at += kChunkSize) {
        const size_t record = kChunkHeaderSize + std::min(kChunkSize, c.sizes[i] - at);
        if (parts.size() == 1) parts.push_back(0);
        if (parts.back() + record > c.room) {
          parts.back() = c.room;
          parts.push_back(0);
        }
        parts.back() += record;
      }
    }
    const size_t partCount = parts.size() - 1;
    ASSERT_GT(partCount, 2u);

    // The archive runs in a child whose files cannot grow past the room of a medium.
    pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit room = {c.room, c.room};
      setrlimit(RLIMIT_FSIZE, &room);
      for (size_t part = 0; part < partCount; ++part) script().key(K_PGDN);
      script().untilScreenShows("Archiwacja zakończona poprawnie!").key(K_ESC);
      bool done = false;
      try {
        done = ARCHIVE(cat, rt::Value(ARCCONTROL(rt::Value("ARCH"), {}, rt::Value("A"))));
      } catch (...) {
      }
      _exit(done && script().pendingSteps() == 0 ? 0 : 1);
    }
    ASSERT_EQ(kvor_test::waitChild(pid), 0);

    for (size_t part = 1; part <= partCount; ++part) {
      char name[16];
      std::snprintf(name, sizeof name, "/ARCH.%03zu", part);
      EXPECT_EQ(std::filesystem::file_size(dir_ + "/drives/A" + name), parts[part]) << name;
    }
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/drives/A/ARCH." + std::to_string(partCount + 1)));
    rt::Value control, read;
    script().key(K_ENTER).key(K_ENTER);
    ASSERT_TRUE(RESTGETDIR(control, read));
    EXPECT_EQ(member(read.array(), kCatParts), double(partCount));
    // State, stored bytes, first part, position there and chunk count of each file.
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      rt::ArrayRef f = file(read, i + 1);
      const std::vector<double> entry = {member(f, kFileState), member(f, kFileStored), member(f, kFilePart),
                                         member(f, kFilePosition), member(f, kFileChunks)};
      EXPECT_EQ(entry, (std::vector<double>{kStateArchived, double(c.sizes[i]), expected[i].part,
                                            expected[i].position, expected[i].chunks}))
          << "file " << i;
    }

    const std::string out = dir_ + "/out";
    std::filesystem::remove_all(out);
    const std::string reader = std::string("/usr/bin/python3 ") + KVOR_ARCHIVE_READER + " '" + dir_ +
                               "/drives/A' ARCH '" + out + "' > '" + dir_ + "/reader.log' 2>&1";
    EXPECT_EQ(std::system(reader.c_str()), 0) << slurp("reader.log");
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      const std::string name = "F" + std::to_string(i) + ".DBF";
      EXPECT_EQ(slurp("out/12/" + name), contents[i]) << name;
      put("DANE/" + name, "changed");
    }
    chooseAll(read);
    script().untilScreenShows("Odtwarzanie poprawne!").key(K_ESC);
    EXPECT_TRUE(RESTORE(control, read));
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      const std::string name = "F" + std::to_string(i) + ".DBF";
      EXPECT_TRUE(slurp("DANE/" + name) == contents[i]) << name;
    }
  }
}

TEST_F(ArchiveTest, PackedArchiveRestores) {
  rt::Value cat = catalogue();
  rt::ArrayRef control = ARCCONTROL(rt::Value("ARCH"), rt::Value("Test"), rt::Value("A"));
  control->at(kCtlCompression) = kPackRuns;
  script().key(K_PGDN).untilScreenShows("Archiwacja zakończona poprawnie!").key(K_ESC);
  ASSERT_TRUE(ARCHIVE(cat, rt::Value(control)));
  // B.DBF's 4,096 equal bytes took 53.
  EXPECT_EQ(std::filesystem::file_size(dir_ + "/drives/A/ARCH.001"),
            6 * kChunkHeaderSize + 10000 + 53 + 904 + 100);
  std::filesystem::remove(dir_ + "/DANE/B.DBF");
  chooseAll(cat);
  script().untilScreenShows("Odtwarzanie poprawne!").key(K_ESC);
  EXPECT_TRUE(RESTORE(restoreControl(), cat));
  EXPECT_EQ(slurp("DANE/B.DBF"), original("B.DBF"));
}

// A part longer than the restore reads at once: its records run across the ends of those reads, the
// second file begins in the middle of a read, and the last read of the part is shorter than those
// before it.  Packed runs make the records' lengths uneven.
TEST_F(ArchiveTest, PartLongerThanOneReadRestoresWhole) {
  const std::string noisy = noisyBytes(2500000, 11);
  std::string runs;
  for (unsigned n = 0; runs.size() < 1200000; ++n)
    runs += noisyBytes(n % 5000, n) + std::string(n % 700, 'R');
  for (bool pack : {false, true}) {
    SCOPED_TRACE(pack ? "packed" : "stored");
    std::filesystem::remove_all(dir_ + "/drives/A");
    std::filesystem::create_directories(dir_ + "/drives/A");
    put("DANE/F0.DBF", noisy);
    put("DANE/F1.DBF", runs);
    rt::Value cat;
    ARCCREATE(cat);
    ARCADDGROUP(cat, rt::Value("Cennik"), rt::Value("C:\\DANE\\"), 12, rt::Value("00_CEN"));
    ARCADDFILE(cat, rt::Value("F0.DBF"), kFileRequired);
    ARCADDFILE(cat, rt::Value("F1.DBF"), kFileRequired);
    rt::ArrayRef control = ARCCONTROL(rt::Value("ARCH"), {}, rt::Value("A"));
    if (pack) control->at(kCtlCompression) = kPackRuns;
    script().key(K_PGDN).untilScreenShows("Archiwacja zakończona poprawnie!").key(K_ESC);
    ASSERT_TRUE(ARCHIVE(cat, rt::Value(control)));
    ASSERT_FALSE(std::filesystem::exists(dir_ + "/drives/A/ARCH.002"));
    put("DANE/F0.DBF", "changed");
    put("DANE/F1.DBF", "changed");
    chooseAll(cat);
    script().untilScreenShows("Odtwarzanie poprawne!").key(K_ESC);
    EXPECT_TRUE(RESTORE(restoreControl(), cat));
    EXPECT_TRUE(slurp("DANE/F0.DBF") == noisy);
    EXPECT_TRUE(slurp("DANE/F1.DBF") == runs);
  }
}

TEST_F(ArchiveTest, MissingRequiredFileIsCodeTwoAndOptionalOneIsLeftOut) {
  std::filesystem::remove(dir_ + "/DANE/B.DBF");
  std::filesystem::remove(dir_ + "/DANE/C.MEM");
  rt::Value cat = catalogue();
  // "Pomiń zbiór" for B.DBF, then the part's dialog and the end with errors.
  script().untilScreenShows("Brak zbioru: C:\\DANE\\B.DBF").key(K_ENTER).key(K_PGDN);
  script().untilScreenShows("Archiwum wykonane!").key(K_ESC);
  ASSERT_TRUE(ARCHIVE(cat, rt::Value(ARCCONTROL(rt::Value("ARCH"), {}, rt::Value("A")))));
  EXPECT_EQ(member(file(cat, 1), kFileState), kStateArchived);
  EXPECT_EQ(member(file(cat, 2), kFileState), os::dos::kNotFound);
  EXPECT_TRUE(file(cat, 3)->at(kFileState).isNil());
}

// Another process holds the directory: "Pomiń grupę" leaves the optional file out, fails the required
// ones, and a group without anything to archive ends the run before a medium is asked for.
TEST_F(ArchiveTest, SkippedLockedGroup) {
  kvor_test::Holder holder([&] {
    rt::Value lock;
    return LOCKPATH("C:\\DANE\\", lock);
  });
  ASSERT_TRUE(holder.taken());
  rt::Value cat = catalogue();
  ARCADDGROUP(cat, rt::Value("Inne"), rt::Value("C:\\INNE\\"), 13, rt::Value("05_WAL"));
  ARCADDFILE(cat, rt::Value("W.DBF"), kFileRequired);
  put("INNE/W.DBF", "waluty");
  script().untilScreenShows("Brak dostępu do zbiorów grupy: Cennik").key(K_RIGHT).key(K_ENTER).key(K_PGDN);
  script().untilScreenShows("Archiwum wykonane!").key(K_ESC);
  ASSERT_TRUE(ARCHIVE(cat, rt::Value(ARCCONTROL(rt::Value("ARCH"), {}, rt::Value("A")))));
  EXPECT_GT(member(file(cat, 1), kFileState), 0);
  EXPECT_GT(member(file(cat, 2), kFileState), 0);
  EXPECT_TRUE(file(cat, 3)->at(kFileState).isNil());
  EXPECT_EQ(member(file(cat, 1, 2), kFileState), kStateArchived);
  EXPECT_EQ(member(file(cat, 1), kFileChunks), 0);
}

// While the archive runs (here: while its medium is asked for) another process finds the directory
// locked, and free again afterwards.
TEST_F(ArchiveTest, DirectoryLockedForOtherProcessesDuringTheRun) {
  bool freeDuring = true;
  keys().hotKeys().set(K_F12, rt::makeBlock([&](rt::Args&) {
                         kvor_test::Holder probe([] { return ISPATHFREE("C:\\DANE\\"); });
                         freeDuring = probe.taken();
                         return rt::Value();
                       }));
  rt::Value cat = catalogue();
  script().key(K_F12).key(K_PGDN).untilScreenShows("Archiwacja zakończona poprawnie!").key(K_ESC);
  ASSERT_TRUE(ARCHIVE(cat, rt::Value(ARCCONTROL(rt::Value("ARCH"), {}, rt::Value("A")))));
  EXPECT_FALSE(freeDuring);
  kvor_test::Holder after([] { return ISPATHFREE("C:\\DANE\\"); });
  EXPECT_TRUE(after.taken());
}

}  // namespace
}  // namespace kvor::testing
