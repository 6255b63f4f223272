// The settlement tables shared: two processes adding cash documents at once, read back by another
// program (python3-dbfread), and the opener adding to old tables the fields whose initial values
// call the settlement layer by name.
#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "db/child_process.h"
#include "kvor/finance/cash_reports.h"
#include "kvor/finance/document_ids.h"
#include "kvor/finance/settlement_documents.h"
#include "os/clock.h"
#include "settlement_fixture.h"
#include "term/keys.h"

namespace kvor {
namespace {

using testing::day;
using testing::Row;

class SettlementSharing : public testing::SettlementTest {
 protected:
  // Runs a Python script with the system interpreter; its standard output, or nothing when the
  // interpreter or dbfread is missing.
  std::optional<std::string> python(const std::string& script) {
    if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0) return std::nullopt;
    const std::string file = dir_ + "/check.py";
    std::ofstream(file) << script;
    FILE* p = popen(("cd " + dir_ + " && /usr/bin/python3 -W ignore " + file + " 2>&1").c_str(), "r");
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
  }
};

constexpr int kEach = 30;
// Tries of one document refused while the other workstation held its report: far more than two
// workstations taking turns need.
constexpr int kRetries = 100000;

// One workstation's run: cash receipts into its register, dated by turns from dates.  With
// retryKeys a booking refused while the other workstation holds the report is tried again, as its
// user would after answering the message (retryKeys gives the key once the message shows: a wait
// for a lock in between may read keys and drop them).
bool workstation(const char* reg, const char* client, double amount, int count,
                 const std::vector<const char*>& dates, term::HeadlessBackend* retryKeys = nullptr) {
  os::installClock(nullptr);  // real waits for the other process's locks
  // A loaded machine may keep the other workstation inside its lock longer than the default wait.
  rt::Variables::assign("PRNTR", rt::Value(120));
  rt::Variables::assign("PRNTF", rt::Value(120));
  // A refusal names its step on standard error: the parent only sees the exit code.
  const auto refused = [client](const std::string& step) {
    std::fprintf(stderr, "workstation %s refused at %s\n", client, step.c_str());
    return false;
  };
  if (!KVOROPEN(kIdentifiersTable, {}, "HP") || !KVOROPEN(kDocumentsTable, {}, "HP") ||
      !KVOROPEN(kReportsTable, {}, "HP"))
    return refused("the opening of the tables");
  for (int i = 0; i < count; ++i) {
    CashDocument doc;
    doc.document = std::string(client) + std::to_string(i);
    doc.client = client;
    doc.kind = "KP";
    doc.date = rt::STOD(dates[size_t(i) % dates.size()]);
    doc.registerCode = reg;
    doc.amount = amount;
    doc.currency = "ZLN";
    doc.rate = 1;
    for (int tries = 1;; ++tries) {
      if (retryKeys && retryKeys->pendingSteps() == 0)
        retryKeys->untilScreenShows("Błąd podczas wyszukiwania raportu kasowego").key(term::K_ENTER);
      if (DOKADD(doc)) break;
      if (!retryKeys || tries == kRetries) return refused("document " + std::to_string(i));
    }
  }
  return true;
}

TEST_F(SettlementSharing, TwoProcessesAddDocumentsAtOnce) {
  openAll({kRegistersTable, kIdentifiersTable, kDocumentsTable, kReportsTable});
  add(kRegistersTable, Row{{"KASA", rt::Value("K01")}});
  add(kRegistersTable, Row{{"KASA", rt::Value("K02")}});
  workAreas().closeAllExcept({});
  // Every other one dated a day before the last, so that each earlier report is made after the
  // later one and carries into it.
  const std::vector<const char*> dates = {"20260303", "20260302"};
  pid_t a = db::testing::spawnChild([&] { return workstation("K01", "A", 10, kEach, dates); });
  pid_t b = db::testing::spawnChild([&] { return workstation("K02", "B", 7, kEach, dates); });
  ASSERT_EQ(db::testing::waitExit(a), 0);
  ASSERT_EQ(db::testing::waitExit(b), 0);

  openAll({kIdentifiersTable, kDocumentsTable, kReportsTable});
  const std::vector<std::string> ids = texts(kDocumentsTable, "DOKID");
  const std::vector<std::string> clients = texts(kDocumentsTable, "KLIENT");
  ASSERT_EQ(ids.size(), 2u * kEach);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size()) << "all distinct";
  // Each workstation's identifiers increase in the table's order.
  std::map<std::string, std::string> last;
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_GT(ids[i], last[clients[i]]) << i;
    last[clients[i]] = ids[i];
  }
  EXPECT_TRUE(OBSPRCHECKID()) << "the register holds exactly the documents' identifiers";
  workAreas().closeAllExcept({});

  // Another program reads what the two wrote: identifiers as five raw bytes with their numbers,
  // lines 1 to n in each report, and each register's second report opening with the first one's
  // closing balance.
  std::optional<std::string> out = python(R"(
import dbfread
docs = list(dbfread.DBF('DOKOBROT.DBF', raw=True))
num = lambda b: float(b.strip() or 0)
ids = [d['DOKID'] for d in docs]
assert len(ids) == 60 and len(set(ids)) == 60, len(ids)
for d in docs:
    value = 0
    for c in d['DOKID']:
        assert c < 128 and c not in (32, 34, 39), d['DOKID']
        value = value * 128 + c
    assert num(d['NDOKID']) == value, (d['DOKID'], d['NDOKID'])
lines = {}
for d in docs:
    lines.setdefault(d['IDENT'], []).append(int(num(d['RAPORTLP'])))
assert sorted(len(v) for v in lines.values()) == [15, 15, 15, 15], lines
for v in lines.values():
    assert sorted(v) == list(range(1, 16)), v
reports = sorted(dbfread.DBF('RKASOWY.DBF', raw=True), key=lambda r: (r['IDENT'][:3], r['ODDATY']))
got = [(r['IDENT'].decode(), r['ODDATY'].decode(), num(r['BILANS']), num(r['WINIEN'])) for r in reports]
print(got)
)");
  if (!out) GTEST_SKIP() << "python3-dbfread is not installed";
  EXPECT_EQ(*out,
            "[('K01002', '20260302', 0.0, 150.0), ('K01001', '20260303', 150.0, 150.0), "
            "('K02002', '20260302', 0.0, 105.0), ('K02001', '20260303', 105.0, 105.0)]\n");
}

// Two workstations adding to one report at once: each document's line is one after the last one
// on the file when it is found, and no other document of the report may take it before it is
// written.  The report is there before, so that every booking finds it.
TEST_F(SettlementSharing, TwoProcessesAddToOneReportAtOnce) {
  openAll({kRegistersTable, kIdentifiersTable, kDocumentsTable, kReportsTable});
  add(kRegistersTable, Row{{"KASA", rt::Value("K01")}});
  add(kReportsTable, Row{{"IDENT", rt::Value("K01001")}, {"ODDATY", day("20260303")}});
  workAreas().closeAllExcept({});
  const std::vector<const char*> dates = {"20260303"};
  pid_t a = db::testing::spawnChild([&] { return workstation("K01", "A", 10, kEach, dates, &script()); });
  pid_t b = db::testing::spawnChild([&] { return workstation("K01", "B", 7, kEach, dates, &script()); });
  ASSERT_EQ(db::testing::waitExit(a), 0);
  ASSERT_EQ(db::testing::waitExit(b), 0);

  openAll({kDocumentsTable, kReportsTable});
  std::vector<int> lines;
  db::Table& t = *workAreas().tableIn(kDocumentsTable);
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    if (t.deleted()) continue;
    EXPECT_EQ(fieldOf(t, "IDENT").textOr(), "K01001") << r;
    lines.push_back(static_cast<int>(fieldOf(t, "RAPORTLP").num()));
  }
  std::sort(lines.begin(), lines.end());
  std::vector<int> expected(2 * kEach);
  std::iota(expected.begin(), expected.end(), 1);
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(field(kReportsTable, 1, "WINIEN").num(), kEach * (10 + 7));
}

// Old tables without the fields: the definition's fields less the named ones.
void oldTable(int number, const std::vector<std::string>& without) {
  std::optional<TableDefinition> def = KVORFILE(number);
  ASSERT_TRUE(def);
  std::vector<db::FieldDesc> fields;
  for (const FieldSpec& f : def->fields) {
    if (std::find(without.begin(), without.end(), f.name) != without.end()) continue;
    const int len = f.type == 'D' ? 8 : f.type == 'L' ? 1 : f.type == 'M' ? 10 : f.len.value;
    fields.push_back({f.name, f.type, len, f.dec.value});
  }
  db::Table::create(def->dbf, fields);
}

TEST_F(SettlementSharing, TheOpenerFillsTheFieldsThatCallTheLayerByName) {
  oldTable(kDocumentsTable, {"NDOKID", "NDOKIDZAL"});
  oldTable(66, {"NDOKIDOD", "NDOKIDDO", "NDOKIDNOTY", "NDOKIDZAPL"});
  oldTable(kReportsTable, {"KURS_WYPL"});
  for (int n : {kDocumentsTable, 66, kReportsTable}) ASSERT_TRUE(workAreas().use(n, KVORFILE(n)->dbf));
  const std::string first = testing::id({0, 0, 0, 1, 5}), second = testing::id({1, 0, 0, 0, 0});
  add(kDocumentsTable, Row{{"DOKID", rt::Value(first)}, {"DOKIDZAL", rt::Value(second)}});
  add(66, Row{{"DOKIDOD", rt::Value(first)},
              {"DOKIDDO", rt::Value(second)},
              {"DOKIDNOTY", rt::Value(noIdentifier())}});
  add(kReportsTable,
      Row{{"IDENT", rt::Value("K01001")}, {"WINIEN", rt::Value(100.0, 2)}, {"WINIENS", rt::Value(400.0, 2)}});
  workAreas().closeAllExcept({});

  for (int n : {kDocumentsTable, 66, kReportsTable}) ASSERT_TRUE(KVOROPEN(n, {}, "EP")) << n;
  EXPECT_EQ(field(kDocumentsTable, 1, "NDOKID").num(), 128 + 5);
  EXPECT_EQ(field(kDocumentsTable, 1, "NDOKIDZAL").num(), 0) << "the number of five bytes of code 0";
  EXPECT_EQ(field(66, 1, "NDOKIDOD").num(), 128 + 5);
  EXPECT_EQ(field(66, 1, "NDOKIDDO").num(), 268435456);
  EXPECT_EQ(field(66, 1, "NDOKIDNOTY").num(), 0);
  EXPECT_DOUBLE_EQ(field(kReportsTable, 1, "KURS_WYPL").num(), 4);
}

}  // namespace
}  // namespace kvor
