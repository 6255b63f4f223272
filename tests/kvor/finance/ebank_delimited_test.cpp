// The delimited e-banking writers: the file of each standard from the shared group of transfers, the
// cases their banks read in a particular way, a line that cannot be written and a group whose digits
// a field would cut.
#include "kvor/finance/ebank_delimited.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/table.h"
#include "db/work_areas.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/ebank_fixture.h"
#include "os/fault.h"
#include "rt/cp852_literal.h"

namespace kvor {
namespace {

using namespace rt::cp852_literals;

class EbankDelimited : public testing::EbankTest {
 protected:
  void SetUp() override {
    EbankTest::SetUp();
    registerEbankDelimitedWriters();
  }
  void TearDown() override {
    os::setFaultHook({});
    workAreas().closeAllExcept({});
    EbankTest::TearDown();
  }

  // A group of the shared records, each changed by the function.
  static rt::Value changed(const rt::Value& group, const std::function<void(rt::Array&)>& change) {
    for (const rt::Value& record : group.array()->items()) change(*record.array());
    return group;
  }
  static rt::Value record(const rt::Value& group, size_t n) { return group.array()->get(n); }

  // Runs the writer with the proposed file and gives its lines without their CR LF.
  std::vector<std::string> exportedLines(const char* routine, const rt::Value& group, const char* extension,
                                         const std::vector<rt::Value>& extra = {}) {
    acceptFileDialog();
    const Run run = runWriter(routine, group, extra);
    EXPECT_TRUE(run.result);
    std::vector<std::string> lines;
    const std::string bytes = exported(extension);
    for (size_t at = 0; at < bytes.size();) {
      const size_t end = bytes.find("\r\n", at);
      if (end == std::string::npos) break;
      lines.push_back(bytes.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }

  // The customers table open under KL with one contractor as its current record.
  void openContractors(const char* code) {
    db::Table::create("\\KLIENCI.DBF", {{"KLIENT", 'C', 15, 0}, {"NAZWA1", 'C', 40, 0}});
    {
      auto t = db::Table::open("\\KLIENCI.DBF", db::OpenOptions{false, false});
      ASSERT_TRUE(t->appendBlank());
      t->put(0, rt::Value(code));
      t->close();
    }
    ASSERT_TRUE(workAreas().use(0, "\\KLIENCI.DBF", "KL"));
  }
};

std::vector<std::string> fields(const std::string& line, char separator) {
  std::vector<std::string> out(1);
  for (char c : line)
    if (c == separator)
      out.emplace_back();
    else
      out.back() += c;
  return out;
}

// Each standard and variant: its golden file, the writer and its extra argument, whether the list
// cuts the accounts at their "-" signs (and so gets them written with them), the extension and the
// lines of the header written before the records in one write.
struct Standard {
  const char* golden;
  const char* routine;
  std::vector<rt::Value> extra;
  bool dashed;
  const char* extension;
  int headerLines;
};

const std::vector<Standard>& standards() {
  static const std::vector<Standard> table = {
      {"bgz.txt", "PRZELBGZ", {}, true, "txt", 0},
      {"heuthes.imp", "PHEUTHES", {}, true, "imp", 8},
      {"baset_pobory.txt", "PHEUTHPOB", {}, true, "txt", 11},
      {"netbank.txt", "PNETBANK", {}, false, "txt", 0},
      {"defcom2000.txt", "DEFCOM2", {}, false, "txt", 1},
      {"solocorporate.txt", "SOLOCORP", {}, false, "txt", 1},
      {"integrum.csv", "INTEGRUM", {rt::Value(false)}, false, "CSV", 0},
      {"integrum_bez_pl.csv", "INTEGRUM", {rt::Value(true)}, false, "CSV", 0},
      {"kb24.csv", "KREDYTBANK", {}, false, "CSV", 0},
      {"videotel.imp", "PVIDEOTEL", {rt::Value(false)}, false, "imp", 0},
      {"vt_millenet.imp", "PVIDEOTEL", {rt::Value(true)}, false, "imp", 0},
  };
  return table;
}

rt::Value groupFor(const Standard& s) {
  return s.dashed ? testing::ebankDashedTransfers() : testing::ebankTransfers();
}

TEST_F(EbankDelimited, EachStandardWritesItsGoldenFile) {
  for (const Standard& s : standards()) {
    SCOPED_TRACE(s.golden);
    acceptFileDialog();
    const Run run = runWriter(s.routine, groupFor(s), s.extra);
    EXPECT_TRUE(run.result);
    EXPECT_EQ(run.count, 3);
    EXPECT_EQ(exported(s.extension), golden(s.golden));
    std::filesystem::remove(dir_ + "/EXP/A0100000." + s.extension);
  }
}

// Three records and the closing line with their count and the negative total in grosze.
TEST_F(EbankDelimited, BgzListClosesWithTheCountAndTheNegativeTotal) {
  const std::vector<std::string> lines = exportedLines("PRZELBGZ", testing::ebankDashedTransfers(), "txt");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[3], "00000012,3,\"10901014-0000-0712-19812874\",\"1\",111,\"2026/03/07\",-373463");
}

TEST_F(EbankDelimited, BasetHeaderCountsAndTotalsTheRecords) {
  rt::Value group = testing::ebankDashedTransfers();
  group.array()->resize(2);
  record(group, 1).array()->at(9) = rt::Value(10.0, 2);
  record(group, 2).array()->at(9) = rt::Value(5.5, 2);
  const std::vector<std::string> transfers = exportedLines("PHEUTHES", group, "imp");
  ASSERT_EQ(transfers.size(), 10u);
  EXPECT_EQ(transfers[6], "LT=         2");
  EXPECT_EQ(transfers[7], "ST=           15.50");

  // Direct debits total the grosze through a picture with a comma; the name's first word comes after
  // the rest, so "Kowalski Jan" is written first name, then surname.
  record(group, 2).array()->at(6) = rt::Value("Kowalski Jan");
  const std::vector<std::string> debits = exportedLines("PHEUTHPOB", group, "txt");
  ASSERT_EQ(debits.size(), 13u);
  EXPECT_EQ(debits[8], "LT=         2");
  EXPECT_EQ(debits[9], "ST=           15,50");
  EXPECT_EQ(debits[12], "2;Jan;Kowalski; ;83-12401037-1111-0010-23456789;5,50;POBORY;");
}

// The kind of a NetBank transfer and its contractor code: the customer's code for payments with the
// customers open, the payee's first word for salaries, else the code before it.
TEST_F(EbankDelimited, NetbankKindsAndContractorCodes) {
  openContractors("ODB-7");
  rt::Value group = testing::ebankTransfers();
  group.array()->add(testing::ebankRecord("Bank", "Nowak Anna", "Opole", "10 1050 0001 0000 0000 0000 0001",
                                          1, "zapłaty za fakturę 5"_cp852, "20260308"));
  group.array()->add(testing::ebankRecord("Bank", "Firma", "ul. Długa 5 Opole"_cp852,
                                          "10 1050 0001 0000 0000 0000 0002", 1, "", "20260309"));
  struct Expected {
    const char* kind1;
    const char* kind2;
    const char* contractor;
  };
  const Expected expected[] = {
      {"", "", ""},            // another title, and nothing before it
      {"559", "60", "Jan"},    // "płace za m-c "
      {"", "", "Jan"},         // kept from the record before
      {"593", "43", "ODB-7"},  // "zapłaty za" with the customers open
      {"593", "43", "ODB-7"},  // an empty title is a payment too
  };
  const std::vector<std::string> lines = exportedLines("PNETBANK", group, "txt");
  ASSERT_EQ(lines.size(), 5u);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const std::vector<std::string> f = fields(lines[i], ',');
    ASSERT_EQ(f.size(), 58u);
    EXPECT_EQ(f[9], expected[i].kind1);
    EXPECT_EQ(f[10], expected[i].kind2);
    EXPECT_EQ(f[36], expected[i].contractor);
    EXPECT_EQ(f[49], "\"" + std::string(expected[i].contractor) + "\"");
  }
  // One word of address: no last words and an empty front.
  const std::vector<std::string> oneWord = fields(lines[1], ',');
  EXPECT_EQ(oneWord[22] + oneWord[23] + oneWord[52], "");
  EXPECT_EQ(oneWord[53], "\"\"");

  // Without the customers the payment keeps the code before it.
  workAreas().closeAllExcept({});
  std::filesystem::remove(dir_ + "/EXP/A0100000.txt");
  const std::vector<std::string> closed = exportedLines("PNETBANK", group, "txt");
  ASSERT_EQ(closed.size(), 5u);
  EXPECT_EQ(fields(closed[3], ',')[36], "Jan");
}

// The payee's name padded to 34 and the address make a text of 80 characters: three lines.
TEST_F(EbankDelimited, VideotelJoinsThePayeeLinesWithQuestionMarks) {
  rt::Value group = testing::ebankTransfers();
  group.array()->resize(1);
  record(group, 1).array()->at(6) = rt::Value("Jan Kowalski");
  record(group, 1).array()->at(7) = rt::Value("ulica Bardzo Dluga 123 Miejscowosc Gorna Wies");
  const std::vector<std::string> lines = exportedLines("PVIDEOTEL", group, "imp", {rt::Value(false)});
  ASSERT_EQ(lines.size(), 1u);
  const std::string payee = "\"Jan Kowalski??? ulica Bardzo Dluga 123???Miejscowosc Gorna Wies\"";
  EXPECT_NE(lines[0].find(" " + payee + " \"61 1140"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find(" \"Jan Kowalski\" " + payee + " \"N\""), std::string::npos) << lines[0];
}

// The second write of the export fails: the writer stops, counts what it wrote and says why; the first
// write stays whole and nothing comes after the half of the failed one.
TEST_F(EbankDelimited, AFailedSecondWriteStopsTheWriter) {
  for (const Standard& s : standards()) {
    SCOPED_TRACE(s.golden);
    const std::string name = "A0100000." + std::string(s.extension);
    int writes = 0;
    os::setFaultHook([&writes, name](os::FaultPoint point, const std::string& path) {
      return point == os::FaultPoint::Write && path.ends_with(name) && ++writes == 2 ? 39 : 0;
    });
    acceptFileDialog();
    script().untilScreenShows("Błąd zapisu do zbioru C:\\EXP\\" + name).key(term::K_ENTER);
    const Run run = runWriter(s.routine, groupFor(s), s.extra);
    os::setFaultHook({});
    EXPECT_FALSE(run.result);
    // A header is the first write; else the first record is.
    EXPECT_EQ(run.count, s.headerLines > 0 ? 0 : 1);
    EXPECT_EQ(writes, 2);
    const std::string expected = golden(s.golden);
    size_t first = 0;
    for (int i = 0; i < std::max(s.headerLines, 1); ++i) first = expected.find("\r\n", first) + 2;
    const std::string second = expected.substr(first, expected.find("\r\n", first) + 2 - first);
    const std::string bytes = exported(s.extension);
    EXPECT_EQ(bytes.substr(0, first), expected.substr(0, first));
    ASSERT_GE(bytes.size(), first);
    EXPECT_LT(bytes.size() - first, second.size());
    EXPECT_TRUE(second.starts_with(bytes.substr(first)));
    std::filesystem::remove(dir_ + "/EXP/" + name);
  }
}

// Digits a field would cut refuse the whole group before a file is chosen, naming the record.
TEST_F(EbankDelimited, DigitsThatWouldBeCutRefuseTheGroup) {
  auto amount = [](double value) {
    return [value](rt::Array& r) {
      if (r.get(6).textOr() == "Jan Kowalski") r.at(9) = rt::Value(value, 2);
    };
  };
  auto payee = [](const char* account) {
    return [account](rt::Array& r) {
      if (r.get(6).textOr() == "Jan Kowalski") r.at(8) = rt::Value(account);
    };
  };
  auto payer = [](const char* account) { return [account](rt::Array& r) { r.at(4) = rt::Value(account); }; };
  struct Case {
    const char* routine;
    std::vector<rt::Value> extra;
    bool dashed;
    std::function<void(rt::Array&)> change;
    std::string message;
  };
  const std::string payerAccount = "w przelewie nr 1 numer rachunku płatnika";
  const std::string payeeAccount = "w przelewie nr 2 numer rachunku odbiorcy";
  const std::string secondAmount = "w przelewie nr 2 kwota";
  const Case cases[] = {
      // An account part of 9 digits, a payer's bank number of 9.
      {"PRZELBGZ", {}, true, payee("83-123456789-1111"), payeeAccount},
      {"PRZELBGZ", {}, true, payer("123456789-1"), payerAccount},
      {"PHEUTHES", {}, true, payer("123456789-1"), payerAccount},
      {"PHEUTHES", {}, true, amount(1e14), secondAmount},
      // Each amount fits, their total does not.
      {"PHEUTHES", {}, true, amount(9999999999999.0), "w przelewie nr 3 suma kwot"},
      {"PHEUTHPOB", {}, true, amount(1e14), secondAmount},
      // 27 digits.
      {"PNETBANK", {}, false, payee("831240103711110010234567890"), payeeAccount},
      {"PNETBANK", {}, false, amount(1e11), secondAmount},
      {"DEFCOM2", {}, false, amount(1e12), secondAmount},
      {"SOLOCORP", {}, false, amount(1e12), secondAmount},
      // Accounts of 38 characters.
      {"INTEGRUM", {rt::Value(false)}, false, payee("83 1240 1037 1111 0010 2345 6789 12345"), payeeAccount},
      {"INTEGRUM", {rt::Value(true)}, false, amount(1e14), secondAmount},
      {"KREDYTBANK", {}, false, amount(-1e14), secondAmount},
      // An amount that is not a number.
      {"PRZELBGZ", {}, true, [](rt::Array& r) { r.at(9) = rt::Value("100"); }, "w przelewie nr 1 kwota"},
      {"PVIDEOTEL", {rt::Value(false)}, false, payer("12 1090 1014 0000 0712 1981 2874 12345"), payerAccount},
      {"PVIDEOTEL", {rt::Value(true)}, false, amount(1e16), secondAmount},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.routine) + ": " + c.message);
    const rt::Value group =
        changed(c.dashed ? testing::ebankDashedTransfers() : testing::ebankTransfers(), c.change);
    // No file dialog comes before the message.
    script().untilScreenShows(c.message).key(term::K_ENTER);
    const Run run = runWriter(c.routine, group, c.extra);
    EXPECT_FALSE(run.result);
    EXPECT_EQ(run.count, 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/EXP"));
  }
}

}  // namespace
}  // namespace kvor
