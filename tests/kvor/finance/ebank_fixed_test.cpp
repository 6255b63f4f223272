// The fixed-width, tagged and XML e-banking writers: the file of each from the shared group of
// transfers, the edge cases of their layouts, a line that cannot be written and a group whose account
// or amount the format cannot hold.
#include "kvor/finance/ebank_fixed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kvor/finance/ebank_fixture.h"
#include "os/fault.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"

namespace kvor {
namespace {

using namespace rt::cp852_literals;

// The lines ended by CR LF.
std::vector<std::string> linesOf(const std::string& file) {
  std::vector<std::string> lines;
  size_t from = 0;
  for (size_t at; (at = file.find("\r\n", from)) != std::string::npos; from = at + 2)
    lines.push_back(file.substr(from, at - from));
  return lines;
}

void setElement(rt::Value& record, size_t n, rt::Value value) { record.array()->at(n) = std::move(value); }

// The shared group with the accounts written as the older dash-grouped numbers (bank, account,
// branch), which the fixed-width formats of the older bank programs cut at their "-" signs.
rt::Value legacyTransfers() {
  rt::Value group = testing::ebankTransfers();
  const char* payees[] = {"11402004-300201-3544", "12401037-111100-1023", "10501445-100000-2276"};
  for (size_t i = 0; i < 3; ++i) {
    setElement(group.array()->items()[i], 4, rt::Value("10901014-712198-1287"));
    setElement(group.array()->items()[i], 8, rt::Value(payees[i]));
  }
  return group;
}

class EbankFixedWriters : public testing::EbankTest {
 protected:
  void SetUp() override {
    EbankTest::SetUp();
    // As the program does at start: the standards table finds the writers by name.
    registerBankRoutines();
    // The legacy payer's bank, so that its file is proposed in the same directory.
    ABANKPUT(rt::Value("109010"), rt::arrayOf({rt::Value("Zorba"), rt::Value(testing::kEbankDirectory)}));
  }
  void TearDown() override {
    os::setFaultHook({});
    EbankTest::TearDown();
  }

  // Runs the writer with its file dialog answered and returns the file it wrote.
  std::string write(const std::string& writer, const rt::Value& group, const std::string& file, Run& run) {
    acceptFileDialog();
    run = runWriter(writer, group);
    return slurp("EXP/" + file);
  }
};

struct Standard {
  const char* writer;
  const char* file;    // as proposed on the virtual clock's first moment
  const char* golden;  // in tests/kvor/finance/golden
  bool legacy;         // the group with dash-grouped accounts
  size_t lineWidth;    // 0: lines of any width
};

const Standard kStandards[] = {
    {"PRZELZORBA", "A0100000.001", "zorba.001", true, 523},
    {"PRZELNOVUM", "A0100000.imp", "novum.imp", false, 691},
    {"PGONIEC", "A0100000.txt", "goniec.txt", false, 1060},
    {"TERMIT", "ZLECIMP.TXT", "termit.txt", false, 336},
    {"PPKOBPLI", "A0100000.txt", "pkobp_lista.txt", true, 56},
    {"PMTMSCITI", "A0100000.imp", "mtms_citibank.imp", false, 0},
    {"PKOBPPLACE", "A0101INT.001", "pkobp_place.001", false, 0},
    {"DEUTSCHEB", "A0100000.xml", "deutsche_bank.xml", false, 0},
};

rt::Value groupOf(const Standard& s) { return s.legacy ? legacyTransfers() : testing::ebankTransfers(); }

TEST_F(EbankFixedWriters, EachStandardWritesItsGoldenFile) {
  for (const Standard& s : kStandards) {
    SCOPED_TRACE(s.writer);
    std::filesystem::remove_all(dir_ + "/EXP");
    std::filesystem::create_directories(dir_ + "/EXP");
    Run run;
    const std::string file = write(s.writer, groupOf(s), s.file, run);
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.count, 3);
    EXPECT_EQ(file, golden(s.golden));
    if (s.lineWidth) {
      for (const std::string& line : linesOf(file)) EXPECT_EQ(line.size(), s.lineWidth) << line;
    }
  }
}

// The XML file is one well-formed document, as an XML parser reads it.
TEST_F(EbankFixedWriters, TheDeutscheBankFileIsWellFormedXml) {
  Run run;
  write("DEUTSCHEB", testing::ebankTransfers(), "A0100000.xml", run);
  ASSERT_TRUE(run.result);
  EXPECT_EQ(std::system(("xmllint --noout '" + dir_ + "/EXP/A0100000.xml'").c_str()), 0);
  EXPECT_EQ(
      std::system(("xmllint --noout '" + std::string(KVOR_EBANK_GOLDEN) + "/deutsche_bank.xml'").c_str()), 0);
}

// A group of `n` copies of the legacy group's first record, the amount of record i being i.
rt::Value legacyCopies(size_t n) {
  const rt::Value first = legacyTransfers().array()->at(1);
  rt::ArrayRef group = rt::Array::make();
  for (size_t i = 1; i <= n; ++i) {
    rt::Value record = first.deepCopy();
    setElement(record, 9, rt::Value(double(i), 2));
    group->add(record);
  }
  return rt::Value(group);
}

// 130 records are all written; the header's amount and control total cover the first 120:
// 1 + 2 + ... + 120 = 7260.00, and 726000 + 10901014 + 712198 + 1287 = 12340499.
TEST_F(EbankFixedWriters, ZorbaWritesEveryRecordButTotalsTheFirst120) {
  Run run;
  const std::vector<std::string> lines = linesOf(write("PRZELZORBA", legacyCopies(130), "A0100000.001", run));
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.count, 130);
  ASSERT_EQ(lines.size(), 131u);
  EXPECT_EQ(lines[0].substr(470, 13), "0000000726000");
  EXPECT_EQ(lines[0].substr(508, 15), "000000012340499");
  EXPECT_EQ(lines[130].substr(470, 13), "0000000013000");
}

// The dash parts of the payer account open every line: 8, 8, "000000", 7, 13, "000".
TEST_F(EbankFixedWriters, ZorbaPadsTheDashPartsWithZeros) {
  struct Case {
    const char* account;
    const char* front;
  };
  const Case cases[] = {
      {"12345678-123456-1234",
       "12345678"
       "00123456"
       "000000"
       "0001234"
       "0000000000000"
       "000"},
      {"12345678-12345678-1234567-1234567890123",
       "12345678"
       "12345678"
       "000000"
       "1234567"
       "1234567890123"
       "000"},
      // Without a "-" the whole account is the second part.
      {"1234",
       "00000000"
       "00001234"
       "000000"
       "0000000"
       "0000000000000"
       "000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.account);
    std::filesystem::remove_all(dir_ + "/EXP");
    std::filesystem::create_directories(dir_ + "/EXP");
    rt::Value group = legacyCopies(1);
    setElement(group.array()->items()[0], 4, rt::Value(c.account));
    ABANKPUT(rt::Value(rt::LEFT(c.account, 6)),
             rt::arrayOf({rt::Value("Zorba"), rt::Value(testing::kEbankDirectory)}));
    Run run;
    const std::vector<std::string> lines = linesOf(write("PRZELZORBA", group, "A0100000.001", run));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 45), c.front);
    EXPECT_EQ(lines[1].substr(0, 45), c.front);
  }
}

TEST_F(EbankFixedWriters, NovumEndsWithTheEndOfFileByte) {
  Run run;
  const std::string file = write("PRZELNOVUM", testing::ebankTransfers(), "A0100000.imp", run);
  EXPECT_TRUE(run.result);
  EXPECT_EQ(file.size(), 3 * (691 + 2) + 1u);
  EXPECT_TRUE(file.ends_with("FF9 0\r\n\x1A"));
}

// Three records of 100.00: the first line, the order line, three record lines and the closing line,
// which counts 4 lines and 2 x 30000 grosze.
TEST_F(EbankFixedWriters, PkobpPayrollClosesWithTheLinesAndTwiceTheTotal) {
  rt::Value group = testing::ebankTransfers();
  for (rt::Value& record : group.array()->items()) setElement(record, 9, rt::Value(100.0, 2));
  Run run;
  const std::vector<std::string> lines = linesOf(write("PKOBPPLACE", group, "A0101INT.001", run));
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.count, 3);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], ":ITZB:" + std::string(suiteVersionText()) +
                          ":10901014:20000101:0000:Vorlanda:" + suiteVersionText() + ":");
  EXPECT_TRUE(lines[1].starts_with("ID12109010140000071219812874:SO593:KO30000:NA"));
  EXPECT_EQ(lines[5], ":4:60000:");
  // The colons of names and titles are gone: each line holds its own tags only, the order line one
  // more at its end.
  for (size_t i = 1; i <= 4; ++i) {
    SCOPED_TRACE(lines[i]);
    EXPECT_EQ(rt::NUMAT(":KO", lines[i]), 1u);
    EXPECT_EQ(rt::NUMAT(":", lines[i]), i == 1 ? 7u : 6u);
  }
}

// The address is cut at its last-but-one blank; the place keeps that blank.
TEST_F(EbankFixedWriters, PkobpPayrollCutsTheAddressIntoStreetAndPlace) {
  struct Case {
    const char* address;
    const char* tags;
  };
  const Case cases[] = {
      {"ul. Długa 5 00-950 Warszawa", ":ULul. Długa 5:PT 00-950 Warszawa:TO"},
      {"ul. Nowy Świat 15 00-950 Warszawa", ":ULul. Nowy Świat 15:PT 00-950 Warszawa:TO"},
      {"Rynek 1 Kraków", ":ULRynek:PT 1 Kraków:TO"},
      {"90-001 Łódź", ":UL:PT90-001 Łódź:TO"},
      {"Gdańsk", ":UL:PTGdańsk:TO"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    std::filesystem::remove_all(dir_ + "/EXP");
    std::filesystem::create_directories(dir_ + "/EXP");
    rt::Value group = testing::ebankTransfers();
    group.array()->resize(1);
    setElement(group.array()->items()[0], 7, rt::Value(rt::utf8ToCp852(c.address)));
    Run run;
    const std::vector<std::string> lines = linesOf(write("PKOBPPLACE", group, "A0101INT.001", run));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[2].find(rt::utf8ToCp852(c.tags)), std::string::npos) << lines[2];
  }
}

TEST_F(EbankFixedWriters, DeutscheBankEscapesTheMarkupCharacters) {
  rt::Value group = testing::ebankTransfers();
  setElement(group.array()->items()[1], 6, rt::Value("Kowalski & Syn <S.A.>"));
  Run run;
  const std::string file = write("DEUTSCHEB", group, "A0100000.xml", run);
  EXPECT_TRUE(run.result);
  EXPECT_NE(file.find("\r\n<NAZWA>Kowalski &amp; Syn &lt;S.A.&gt;</NAZWA>\r\n"), std::string::npos);
  EXPECT_EQ(std::system(("xmllint --noout '" + dir_ + "/EXP/A0100000.xml'").c_str()), 0);
}

// "Dopisanie" puts a second document behind the first.
TEST_F(EbankFixedWriters, DeutscheBankAppendsASecondDocument) {
  put("EXP/A0100000.xml", golden("deutsche_bank.xml"));
  acceptFileDialog();
  script().untilScreenShows("istnieje").key(term::K_RIGHT).key(term::K_ENTER);  // Dopisanie
  const Run run = runWriter("DEUTSCHEB", testing::ebankTransfers());
  EXPECT_TRUE(run.result);
  EXPECT_EQ(run.count, 3);
  EXPECT_EQ(slurp("EXP/A0100000.xml"), golden("deutsche_bank.xml") + golden("deutsche_bank.xml"));
}

// A write that fails stops the writer: false, the records written before counted, the system's
// reason told, the lines before it kept.
TEST_F(EbankFixedWriters, AFailedWriteStopsTheWriterAndKeepsTheLinesBefore) {
  struct Case {
    const char* writer;
    int failingWrite;
    double count;
  };
  const Case cases[] = {
      {"PRZELZORBA", 2, 0},                        // the header is written, the first record is not
      {"PRZELNOVUM", 2, 1}, {"PRZELNOVUM", 4, 3},  // the end-of-file byte
      {"PGONIEC", 2, 1},    {"TERMIT", 2, 1},     {"PPKOBPLI", 2, 1}, {"PPKOBPLI", 4, 3},  // the closing line
      {"PMTMSCITI", 2, 0},  // the first record's second tag
      {"PKOBPPLACE", 2, 0}, {"DEUTSCHEB", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.writer) + " " + std::to_string(c.failingWrite));
    const Standard& s = *std::find_if(std::begin(kStandards), std::end(kStandards),
                                      [&](const Standard& st) { return st.writer == std::string(c.writer); });
    std::filesystem::remove_all(dir_ + "/EXP");
    std::filesystem::create_directories(dir_ + "/EXP");
    int writes = 0;
    os::setFaultHook([&writes, &c](os::FaultPoint point, const std::string&) {
      return point == os::FaultPoint::Write && ++writes == c.failingWrite ? 39 : 0;
    });
    acceptFileDialog();
    script().untilScreenShows(std::string("Błąd zapisu do zbioru C:\\EXP\\") + s.file).key(term::K_ENTER);
    const Run run = runWriter(c.writer, groupOf(s));
    os::setFaultHook({});
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.count, c.count);
    // Every write before the failing one is in the file whole.
    const std::string expected = golden(s.golden);
    size_t kept = 0;
    for (int i = 1; i < c.failingWrite; ++i) kept = expected.find("\r\n", kept) + 2;
    EXPECT_EQ(slurp("EXP/" + std::string(s.file)).substr(0, kept), expected.substr(0, kept));
  }
}

// A group whose account digits or amount the format would cut is refused before its file is
// opened: no dialog, no file, the record named.
TEST_F(EbankFixedWriters, AGroupThatDoesNotFitIsRefusedBeforeItsFileIsOpened) {
  struct Case {
    const char* writer;
    size_t element;
    rt::Value value;
    const char* what;
  };
  const std::string account35(35, '1');
  const Case cases[] = {
      {"PRZELZORBA", 8, rt::Value("12345678-123456789-1234"), "numer rachunku odbiorcy"},
      {"PRZELZORBA", 8, rt::Value("12345678-123456-1234-1234567890123-1"), "numer rachunku odbiorcy"},
      {"PRZELZORBA", 9, rt::Value(1e11, 2), "kwota"},
      {"PRZELNOVUM", 8, rt::Value(account35), "numer rachunku odbiorcy"},
      // An amount that is no number is not written as 0.
      {"PRZELNOVUM", 9, rt::Value("100.00"), "kwota"},
      {"PRZELZORBA", 9, rt::Value(), "kwota"},
      {"PGONIEC", 9, rt::Value(true), "kwota"},
      {"PGONIEC", 8, rt::Value(account35), "numer rachunku odbiorcy"},
      {"PGONIEC", 9, rt::Value(1e12, 2), "kwota"},
      {"TERMIT", 8, rt::Value("1111111111 1111111111 1111111111 11111"), "numer rachunku odbiorcy"},
      {"PPKOBPLI", 8, rt::Value("10901014-1234567890123-1"), "numer rachunku odbiorcy"},
      {"PPKOBPLI", 8, rt::Value("10901014-1-123456"), "numer rachunku odbiorcy"},
      {"PPKOBPLI", 9, rt::Value(1e300, 2), "kwota"},
      {"PMTMSCITI", 9, rt::Value(1e10, 2), "kwota"},
      {"PKOBPPLACE", 9, rt::Value(1e13, 2), "kwota"},
      {"PKOBPPLACE", 9, rt::Value(-1e300, 2), "kwota"},
      {"DEUTSCHEB", 9, rt::Value(1e13, 2), "kwota"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.writer) + " " + c.what);
    const Standard& s = *std::find_if(std::begin(kStandards), std::end(kStandards),
                                      [&](const Standard& st) { return st.writer == std::string(c.writer); });
    rt::Value group = groupOf(s);
    setElement(group.array()->items()[1], c.element, c.value);
    script().untilScreenShows(std::string("w przelewie nr 2 ") + c.what).key(term::K_ENTER);
    const Run run = runWriter(c.writer, group);
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.count, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/EXP"));
  }
}

}  // namespace
}  // namespace kvor
