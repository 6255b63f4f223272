// The MultiCash and Minibank writers called by name as the export calls them: the file of each
// standard against its golden file, a line that cannot be written, and a group refused because an
// account or an amount would lose digits.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kvor/finance/bank_dictionary.h"
#include "kvor/finance/ebank_fixture.h"
#include "os/fault.h"
#include "term/keys.h"

namespace kvor {
namespace {

struct Writer {
  const char* standard;  // a name of the standards table; empty for the writer without a standard
  const char* routine;
  const char* extension;
  const char* golden;
  bool dashed = false;  // the accounts written with "-" between their groups of digits
};

const Writer kWriters[] = {
    {"Multicash", "PRZELMTC", "PLI", "multicash.pli"},
    {"MultiCash\"PL\"", "PRZELMTC", "PLI", "multicash-pl.pli"},
    {"BETA", "PRZELMTC", "PLI", "beta.pli"},
    {"BREBANK", "PRZELMTC", "BRE", "brebank.bre"},
    {"MC-bez PL", "PRZELMTC", "PLI", "mc-bez-pl.pli"},
    {"InterBRESOK", "PRZELBREMC", "BRE", "interbresok.bre"},
    {"", "PRZELHC", "PLI", "no-standard.pli"},
    {"Minibank-WBK", "PMINIBANK", "unl", "minibank-wbk.unl", true},
    {"Minibank-IBAN", "PMINI_IBAN", "unl", "minibank-iban.unl"},
    {"Minibank-UNI", "PMINI_IBAN", "uni", "minibank-uni.uni"},
};

class EbankWriters : public testing::EbankTest {
 protected:
  void SetUp() override {
    EbankTest::SetUp();
    registerBankRoutines();
  }

  // The standard's extra arguments as the standards table gives them, by position from 3.
  static std::vector<rt::Value> extraOf(const Writer& w) {
    std::vector<rt::Value> extra;
    for (const ExportStandard& s : exportStandards()) {
      if (s.name != w.standard) continue;
      EXPECT_EQ(s.writer, w.routine);
      for (const auto& [position, value] : s.extra) {
        if (extra.size() < static_cast<size_t>(position - 2)) extra.resize(static_cast<size_t>(position - 2));
        extra[static_cast<size_t>(position - 3)] = value;
      }
    }
    return extra;
  }

  Run run(const Writer& w, const rt::Value& group) { return runWriter(w.routine, group, extraOf(w)); }
  rt::Value groupFor(const Writer& w) {
    return w.dashed ? testing::ebankDashedTransfers() : testing::ebankTransfers();
  }
  void removeExported(const Writer& w) { std::filesystem::remove(dir_ + "/EXP/A0100000." + w.extension); }
};

TEST_F(EbankWriters, EachStandardWritesItsGoldenFile) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.golden);
    acceptFileDialog();
    const Run r = run(w, groupFor(w));
    EXPECT_TRUE(r.result);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(exported(w.extension), golden(w.golden));
    removeExported(w);
  }
}

// Minibank-UNI marks a salary transfer "1", any other "2".
TEST_F(EbankWriters, MinibankUniMarksSalaries) {
  acceptFileDialog();
  ASSERT_TRUE(run(kWriters[9], testing::ebankTransfers()).result);
  const std::string file = exported("uni");
  EXPECT_NE(file.find("|,||,||,||,2,|2026/03/05|,||,"), std::string::npos);
  EXPECT_NE(file.find("|,||,||,||,1,|2026/03/06|,||,"), std::string::npos);
  EXPECT_NE(file.find("|,||,||,||,2,|2026/03/07|,||,"), std::string::npos);
}

// The second line fails: the failure is told with its reason, the first line stays, one record is
// counted and the writer answers false.
TEST_F(EbankWriters, AFailedSecondLineStopsTheWriter) {
  for (const Writer& w : kWriters) {
    SCOPED_TRACE(w.golden);
    int writes = 0;
    acceptFileDialog();
    script().untilScreenShows("Błąd zapisu do zbioru C:\\EXP\\A0100000.").untilScreenShows("Błąd zapisu.");
    script().key(term::K_ENTER);
    os::setFaultHook([&writes](os::FaultPoint point, const std::string&) {
      return point == os::FaultPoint::Write && ++writes == 2 ? 29 : 0;
    });
    const Run r = run(w, groupFor(w));
    os::setFaultHook({});
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.count, 1);
    const std::string gold = golden(w.golden);
    const std::string firstLine = gold.substr(0, gold.find("\r\n") + 2);
    EXPECT_TRUE(exported(w.extension).starts_with(firstLine));
    EXPECT_LT(exported(w.extension).size(), gold.size());
    removeExported(w);
  }
}

// A group in which an account part or an amount would lose digits is refused before its file is
// opened, naming the record; nothing is written.
TEST_F(EbankWriters, AGroupThatWouldLoseDigitsIsRefused) {
  struct Case {
    const char* name;
    size_t writer;
    size_t record;
    int element;
    rt::Value value;
    const char* told;
  };
  const Case cases[] = {
      {"MultiCash: a payee account of 35 digits", 0, 2, 8, rt::Value(std::string(35, '1')),
       "przelewie nr 2 numer rachunku odbiorcy"},
      {"InterBRESOK: an amount of 13 digits", 5, 3, 9, rt::Value(1e12, 2), "przelewie nr 3 kwota"},
      {"no standard: an amount wider than 11 digits of grosze", 6, 1, 9, rt::Value(1e9, 2),
       "przelewie nr 1 kwota"},
      {"Minibank-WBK: an account without dashes", 7, 1, 4, rt::Value("12 1090 1014 0000 0712 1981 2874"),
       "przelewie nr 1 numer rachunku zleceniodawcy"},
      {"Minibank-WBK: a payee part of 13 digits", 7, 3, 8, rt::Value("12-10501445-1000002276470-0461"),
       "przelewie nr 3 numer rachunku odbiorcy"},
      {"Minibank-IBAN: a payee account of 27 digits", 8, 2, 8, rt::Value(std::string(27, '2')),
       "przelewie nr 2 numer rachunku odbiorcy"},
      {"PRZELHC: an amount that is no number", 6, 2, 9, rt::Value("12,50"), "przelewie nr 2 kwota"},
      {"Minibank-UNI: an amount of 17 digits", 9, 2, 9, rt::Value(1e16, 2), "przelewie nr 2 kwota"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Writer& w = kWriters[c.writer];
    rt::Value group = groupFor(w);
    group.array()->at(c.record).array()->at(static_cast<size_t>(c.element)) = c.value;
    script().untilScreenShows(c.told).key(term::K_ENTER);
    const Run r = run(w, group);
    EXPECT_FALSE(r.result);
    EXPECT_EQ(r.count, 0);
    EXPECT_FALSE(exportedExists(w.extension));
  }
}

}  // namespace
}  // namespace kvor
