// The module's archive and restore as the menu runs them: a golden archive made by hand from the
// archive layout goes back into the current data set, and the archive the program writes over two
// media is read by a reader of the tests' own (archive_reader.py) and restored after changes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "data_set_fixture.h"
#include "kvor/archive/data_groups.h"
#include "kvor/base/current_user.h"
#include "kvor/data/module_definitions.h"
#include "os/dos_error.h"

namespace kvor::testing {
namespace {

using namespace term;

// Typed text written by hand: number, text, date, array, nothing.
std::string N(long long n) {
  // The number before the space counts the digits, so N(70000) gives "N5 70000".
  std::string digits = std::to_string(n);
  return "N" + std::to_string(digits.size()) + " " + digits;
}
std::string C(const std::string& s) { return "C" + std::to_string(s.size()) + " " + s; }
const std::string kDate = "D2026.12.18";
// Items follow each other without a separator, because each one carries its own length or count:
// A({C("00_CEN"), N(11)}) gives "A2 C6 00_CENN2 11".
std::string A(const std::vector<std::string>& items) {
  std::string s = "A" + std::to_string(items.size()) + " ";
  for (const std::string& item : items) s += item;
  return s;
}
const std::string U = "U";

void le32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// (n mod 256) * 2^24 + (sum of b[i] + 256 * b[i + 1], b[n] = 0) mod 2^24.
uint32_t layoutChecksum(const std::string& chunk) {
  // For the bytes 1, 2, 3 the sum is (1 + 512) + (2 + 768) + 3 = 1286. With the length 3 in the
  // top byte the result is 3 * 2^24 + 1286 = 50332934.
  uint64_t sum = 0;
  for (size_t i = 0; i < chunk.size(); ++i)
    sum += static_cast<unsigned char>(chunk[i]) +
           256u * (i + 1 < chunk.size() ? static_cast<unsigned char>(chunk[i + 1]) : 0u);
  return static_cast<uint32_t>(((chunk.size() % 256) << 24) + (sum % (1u << 24)));
}

std::string record(const std::string& data, uint32_t id, int method, const std::string& chunk,
                   uint32_t check) {
  // The header takes 4 + 4 + 1 + 4 + 4 = 17 bytes. It holds the length of the data as stored and,
  // after the method, the length of the chunk before packing; the two are equal when nothing was
  // packed.
  std::string r;
  le32(r, static_cast<uint32_t>(data.size()));
  le32(r, id);
  r += static_cast<char>(method);
  le32(r, static_cast<uint32_t>(chunk.size()));
  le32(r, check);
  return r + data;
}

const std::vector<SetClass> kCurrentSet = {{"00_CEN", "\\DANE\\NOWY\\", 11, "CENNIK"},
                                           {"08_KPR", "\\DANE\\GM\\", 12, "KODY"},
                                           {"05_WAL", "\\DANE\\WAL\\", 13, "WALUTY"}};

class ModuleArchive : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    installModuleDefinitions();
    USER_SYSTEM(rt::Value(8));
    useDataSet(1, "CENTRALA", 1, "Cennik", kCurrentSet);
  }
  void TearDown() override {
    SETDRVRNEW(rt::Value(emptyDescriptor()));
    USER_SYSTEM(rt::Value(0));
    ArchiveTest::TearDown();
  }
  // Runs the tests' own reader over the archive on A; its output, and whether it found no fault.
  bool ownReader(const std::string& out, std::string& log) {
    // Messages and errors both land in reader.log, so a failed assertion can show them. The single
    // quotes hold as long as dir_ itself has no single quote.
    const std::string command = std::string("/usr/bin/python3 ") + KVOR_ARCHIVE_READER + " '" + dir_ +
                                "/drives/A' ARCH_CEN '" + dir_ + "/" + out + "' > '" + dir_ +
                                "/reader.log' 2>&1";
    const int status = std::system(command.c_str());
    log = slurp("reader.log");
    return status == 0;
  }
};

// CE.DBF: 4,096 equal bytes, 4,096 bytes without repeats, and 1,808 beginning with the pack mark;
// TARYMEM.MEM: the bytes 1, 2, 3.
std::string goldenPrices() {
  // The three parts match the chunk borders at 4096 and 8192, so each chunk shows one way of
  // storing. The last loop starts at 2 because the two mark bytes already count towards the 1,808.
  std::string s(4096, 'E');
  for (int i = 0; i < 4096; ++i) s += static_cast<char>(i % 251);
  s += "\x9e\x9e";
  for (int i = 2; i < 1808; ++i) s += static_cast<char>((i * 13) % 256);
  return s;
}

TEST_F(ModuleArchive, GoldenArchiveGoesBackIntoTheCurrentDataSet) {
  const uint32_t id = 70000;  // made after 19:26: above 16 bits
  const std::string prices = goldenPrices();
  ASSERT_EQ(prices.size(), 10000u);
  std::string packed = "\x9e\x9e";
  // One run is a zero byte, a count and the repeated byte. Sixteen runs of 255 cover 4080 bytes
  // and the run of 16 after them makes 4096, in 2 + 16 * 3 + 3 = 53 bytes. The literal is split
  // because "\xffE" would be read as one hex escape, and the length 3 is given because the text
  // starts with a zero byte.
  for (int run = 0; run < 16; ++run)
    packed += std::string(
        "\0\xff"
        "E",
        3);
  packed += std::string(
      "\0\x10"
      "E",
      3);
  ASSERT_EQ(packed.size(), 53u);
  const std::string first = prices.substr(0, 4096), second = prices.substr(4096, 4096),
                    third = prices.substr(8192);
  std::string part1 = record(packed, id, 2, first, layoutChecksum(first));
  // Not shorter when packed: kept as it is, still under method 2, as the layout allows.
  part1 += record(second, id, 2, second, layoutChecksum(second));
  // Data that begin like a packed form can only be stored under method 0.
  part1 += record(third, id, 0, third, layoutChecksum(third));
  // The small file's record starts where the three records of CE.DBF end, at byte 6008; the
  // catalogue below must give this same position.
  const size_t memPosition = part1.size();
  ASSERT_EQ(memPosition, 17u + 53 + 17 + 4096 + 17 + 1808);
  // The checksum is a number worked out by hand here, so it does not depend on layoutChecksum.
  part1 += record("\x01\x02\x03", id, 0, "\x01\x02\x03", 50332934u);
  put("drives/A/ARCH_CEN.001", part1);

  // The class and the names in the tree are those SetUp gives to the current data set, with the
  // same number 11.
  const std::string cls = A({C("00_CEN"), N(11)});
  const std::string tree = A({A({C("CENTRALA"), N(1), A({A({C("Cennik"), N(1), A({cls})})})})});
  auto file = [](const std::string& name, long long size, long long position, long long chunks,
                 const std::string& indexes) {
    return A({C(name), N(size), N(size), N(1), N(position), N(chunks), N(0), kDate, C("12:00:00"), N(1), U, U,
              indexes, U});
  };
  // The archived directory is \DANE\CEN\, while the current set keeps this class in \DANE\NOWY\.
  // The restore has to follow the current set, which the last checks confirm. The byte total is
  // 10000 + 3.
  const std::string group =
      A({C("CENNIK"), C("\\DANE\\CEN\\"), N(10003), kDate, U,
         A({file("CE.DBF", 10000, 0, 3, A({C("CE.NTX")})), file("TARYMEM.MEM", 3, memPosition, 1, U)}), N(11),
         C("00_CEN"), U});
  // After the typed list come the bare digits of the id, the same value that opens the list and
  // stands in each record's header.
  put("drives/A/ARCH_CEN.000",
      A({N(id), kDate, N(8), C(" 0"), C("Kopia cennika"), N(1), U, A({group}), U, tree}) +
          std::to_string(id));
  // Both files must be gone afterwards: the old prices are replaced, and the index is erased
  // because the catalogue lists it under CE.DBF.
  put("DANE/NOWY/CE.DBF", "old prices");
  put("DANE/NOWY/CE.NTX", "old index");

  // The tests' own reader takes the golden archive as the layout says.
  std::string log;
  // Reading the archive before the restore separates a mistake in the hand-made bytes from a fault
  // in the program.
  ASSERT_TRUE(ownReader("golden", log)) << log;
  EXPECT_EQ(slurp("golden/11/CE.DBF"), prices);
  EXPECT_EQ(slurp("golden/11/TARYMEM.MEM"), "\x01\x02\x03");

  // The answers are queued before the call, since MODULERESTORE runs its dialogs to the end before
  // it returns.
  script().key(K_ENTER).untilScreenShows("Wybierz zbiór archiwum").key(K_ENTER);
  script()
      .untilScreenShows("Archiwum: Kopia cennika")
      .untilScreenShows("Odtworzyć bieżący zestaw danych?")
      .key('t');
  script().untilScreenShows("Czy chcesz odtwarzać tylko niektóre grupy danych?").key('n');
  script().untilScreenShows("Odtwarzanie poprawne!").key(K_ESC);
  rt::Value catalogue;
  ASSERT_TRUE(MODULERESTORE(rt::arrayOf({"00_CEN"}), &catalogue));
  EXPECT_EQ(slurp("DANE/NOWY/CE.DBF"), prices);
  EXPECT_EQ(slurp("DANE/NOWY/TARYMEM.MEM"), "\x01\x02\x03");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/DANE/NOWY/CE.NTX"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/DANE/CEN"));
}

TEST_F(ModuleArchive, ArchiveOverTwoMediaReadByTheOwnReaderAndRestored) {
  struct File {
    const char* path;
    std::string content;
  };
  // At 4096 bytes a chunk these files make 1 + 3 + 2 + 1 + 1 + 1 + 1 + 3 = 13 records, the count
  // the reader must report. The sizes include a file of exactly one chunk and one that runs 8
  // bytes past two.
  const std::vector<File> files = {
      {"DANE/NOWY/TARYMEM.MEM", noisyBytes(300, 5)},      {"DANE/NOWY/CE.DBF", noisyBytes(10000, 6)},
      {"DANE/NOWY/GRUPYCEN.DBF", std::string(5000, ' ')}, {"DANE/NOWY/WYBPOLCE.DBF", noisyBytes(40, 7)},
      {"DANE/NOWY/WYBPOLKC.DBF", noisyBytes(41, 8)},      {"DANE/GM/KODYPR.DBF", noisyBytes(4096, 9)},
      {"DANE/WAL/WALUTY.DBF", noisyBytes(700, 10)},       {"DANE/WAL/KURSY.DBF", noisyBytes(8200, 11)},
  };
  for (const File& f : files) put(f.path, f.content);
  // The first medium takes two records and half of the third.
  int writes = 0;
  // The counter stands last in the condition, so writes to other files do not advance it. The
  // third write fails once and later ones pass.
  os::setFaultHook([&](os::FaultPoint point, const std::string& host) {
    return point == os::FaultPoint::Write && host.ends_with("ARCH_CEN.001") && ++writes == 3
               ? os::dos::kDiskFull
               : 0;
  });
  script().untilScreenShows("Archiwacja zestawu danych: CENTRALA, Cennik").key('c');
  script().key(K_PGDN).untilScreenShows("faza 2").key(K_PGDN);
  script().untilScreenShows("Archiwacja zakończona poprawnie!").key(K_ESC);
  rt::Value catalogue;
  ASSERT_TRUE(MODULEARCHIVE(rt::arrayOf({"00_CEN", "08_KPR", "05_WAL"}), rt::Value("ARCH_CEN"),
                            rt::Value("Kopia cennika"), rt::Value("A:"), &catalogue));
  // The hook refers to the local counter, so it is removed before the test ends and before the
  // restore writes files.
  os::setFaultHook({});
  ASSERT_EQ(catalogue.array()->get(kCatParts).numOr(0), 2);

  std::string log;
  ASSERT_TRUE(ownReader("out", log)) << log;
  EXPECT_NE(log.find("records 13"), std::string::npos) << log;
  // These run parallel to the files above: each is the number of the file's class in kCurrentSet,
  // which the reader uses as the directory name.
  const char* groups[] = {"11", "11", "11", "11", "11", "12", "13", "13"};
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string name = std::filesystem::path(files[i].path).filename().string();
    EXPECT_EQ(slurp(std::string("out/") + groups[i] + "/" + name), files[i].content) << name;
  }

  // One file is altered and one is missing, so the restore must both overwrite and create.
  put("DANE/NOWY/CE.DBF", "changed");
  std::filesystem::remove(dir_ + "/DANE/WAL/KURSY.DBF");
  script().key(K_ENTER).untilScreenShows("Wybierz zbiór archiwum").key(K_ENTER);
  script().untilScreenShows("Odtworzyć bieżący zestaw danych?").key('t');
  script().untilScreenShows("Czy chcesz odtwarzać tylko niektóre grupy danych?").key('n');
  script().untilScreenShows("Odtwarzanie poprawne!").key(K_ESC);
  ASSERT_TRUE(MODULERESTORE(rt::arrayOf({"00_CEN", "08_KPR", "05_WAL"})));
  for (const File& f : files) EXPECT_EQ(slurp(f.path), f.content) << f.path;
}

}  // namespace
}  // namespace kvor::testing
