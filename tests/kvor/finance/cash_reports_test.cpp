// Cash documents booked into their registers' reports: lines, report numbers, balances carried into
// later reports, a closed or a held later report, and a report's average rate.
#include "kvor/finance/cash_reports.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kvor/finance/document_ids.h"
#include "kvor/finance/settlement_documents.h"
#include "rt/codepage852.h"
#include "settlement_fixture.h"
#include "support/child_holder.h"
#include "term/keys.h"

namespace kvor {
namespace {

using testing::day;
using testing::Row;

// Books cash documents with DOKADD and changes booked amounts with WYRAMODIFY, then reads the
// balances from the reports table. A report belongs to a register and a year, and its closing
// balance, BILANS + WINIEN - MA, is the BILANS of the next report by date. WYRAMODIFY, SETRKKURS
// and SETKURSWYPL work on the current record of that table, so a test must stand on the right
// report before it calls them.
class CashReports : public testing::SettlementTest {
 protected:
  void SetUp() override {
    SettlementTest::SetUp();
    // Booking needs the register, identifier, document and report tables together, so they stay
    // open for the whole test. K01 is a cash register in new złoty, B01 a bank register in EUR.
    openAll({kRegistersTable, kIdentifiersTable, kDocumentsTable, kReportsTable});
    add(kRegistersTable, Row{{"KASA", rt::Value("K01")}, {"WALUTA", rt::Value("ZLN")}});
    add(kRegistersTable,
        Row{{"KASA", rt::Value("B01")}, {"WALUTA", rt::Value("EUR")}, {"CZYBANK", rt::Value(true)}});
  }
  // Returns DOKADD's own answer, so a test can also expect a refusal. "KP" adds the amount to
  // WINIEN and "KW" adds it to MA.
  static bool cash(const char* kind, double amount, const char* date, const char* reg = "K01") {
    CashDocument doc;
    doc.document = "D1";
    doc.kind = kind;
    doc.date = rt::STOD(date);
    doc.registerCode = reg;
    doc.amount = amount;
    doc.currency = "ZLN";
    doc.rate = 1;
    return DOKADD(doc);
  }
  // The report of the register and year with that identifier, made current in table 67.
  static uint32_t report(const std::string& ident, const char* year = "2026") {
    db::OrderList& orders = workAreas().orders(kReportsTable);
    // Order 1 is keyed by year and identifier, as in "2026K01001". The year is needed because
    // numbering starts again at 001 every year.
    orders.setOrder(1);
    EXPECT_TRUE(orders.seek(rt::Value(year + ident))) << ident;
    return workAreas().tableIn(kReportsTable)->recNo();
  }
  // Looking up a balance moves the current record of the reports table, so call report() again
  // before a routine that works on the current report.
  static double balance(const std::string& ident, const char* name, const char* year = "2026") {
    return field(kReportsTable, report(ident, year), name).num();
  }
  // {IDENT, RAPORTLP} of every live document in record order.
  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    const auto idents = texts(kDocumentsTable, "IDENT");
    db::Table& t = *workAreas().tableIn(kDocumentsTable);
    // The index moves on for live records alone, because the list from texts() has no entry for a
    // deleted one. Advancing it for every record would pair identifiers with the wrong lines.
    size_t i = 0;
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
      t.goTo(r);
      if (!t.deleted()) out.push_back(idents[i++] + "/" + std::to_string(int(fieldOf(t, "RAPORTLP").num())));
    }
    return out;
  }
};

TEST_F(CashReports, DocumentsGoOnTheNextLineOfTheReportOfTheirDay) {
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(cash("KP", 100, "20260302"));
  ASSERT_TRUE(cash("KW", 30, "20260302"));
  EXPECT_EQ(lines(), (std::vector<std::string>{"K01001/1", "K01001/2", "K01001/3", "K01001/4", "K01001/5"}));
  EXPECT_EQ(balance("K01001", "WINIEN"), 400);
  EXPECT_EQ(balance("K01001", "MA"), 30);
  // The next day opens the register's second report with the first one's closing balance; another
  // register and another year start at 001.
  ASSERT_TRUE(cash("KW", 20, "20260303"));
  ASSERT_TRUE(cash("KP", 7, "20260303", "B01"));
  ASSERT_TRUE(cash("KP", 5, "20270104"));
  EXPECT_EQ(lines().back(), "K01001/1");
  // 0 + 400 - 30 from the first day. The 2027 report below opens with 370 - 20 = 350 in the same
  // way.
  EXPECT_EQ(balance("K01002", "BILANS"), 370);
  EXPECT_EQ(balance("K01002", "MA"), 20);
  EXPECT_EQ(balance("B01001", "WINIEN"), 7);
  EXPECT_EQ(balance("K01001", "WINIEN", "2027"), 5);
  // The year's first report opens with the register's closing balance of the year before.
  EXPECT_EQ(balance("K01001", "BILANS", "2027"), 350);
  // A booking must give back its locks on both tables, or other workstations could not book into
  // these reports.
  EXPECT_TRUE(workAreas().tableIn(kReportsTable)->lockedRecords().empty());
  EXPECT_TRUE(workAreas().tableIn(kDocumentsTable)->lockedRecords().empty());
}

TEST_F(CashReports, ABookingBeforeLaterReportsCarriesIntoThem) {
  ASSERT_TRUE(cash("KP", 100, "20260304"));
  ASSERT_TRUE(cash("KP", 100, "20260302"));  // its report comes after, numbered on
  ASSERT_TRUE(cash("KP", 100, "20260303"));
  // Numbers follow the order of booking and balances the order of dates. The report of 2 March is
  // K01002 and opens with 0, that of 3 March is K01003 with 100, and that of 4 March, K01001, ends
  // up with 200.
  EXPECT_EQ(balance("K01002", "BILANS"), 0);
  EXPECT_EQ(balance("K01003", "BILANS"), 100);
  EXPECT_EQ(balance("K01001", "BILANS"), 200);
  EXPECT_EQ(balance("K01001", "WINIEN"), 100);
}

TEST_F(CashReports, AChangeInTheMiddleCarriesIntoEveryLaterReport) {
  for (const char* date : {"20260302", "20260303", "20260304"}) ASSERT_TRUE(cash("KP", 100, date));
  // Makes the middle report current, since the change is applied to the current report and carried
  // on from there.
  report("K01002");
  std::string message;
  // The amount 100 at rate 1 becomes 150 at rate 4: 50 more, 500 more in the system currency.
  ASSERT_TRUE(WYRAMODIFY(false, rt::Value(true), rt::STOD("20260303"), 100, 150, 1, 4, message)) << message;
  EXPECT_EQ(workAreas().tableIn(kReportsTable)->recNo(), report("K01002"));
  EXPECT_EQ(balance("K01001", "WINIEN"), 100);
  EXPECT_EQ(balance("K01001", "BILANS"), 0);
  EXPECT_EQ(balance("K01002", "WINIEN"), 150);
  // The system currency gets the difference of the two products, 150 * 4 - 100 * 1 = 500, not the
  // difference of the amounts times one rate.
  EXPECT_EQ(balance("K01002", "WINIENS"), 500);
  // 0 + 100 from the first report and 150 from the second. The later report takes over the
  // difference of 50 in its opening balance, and its own WINIEN is left alone.
  EXPECT_EQ(balance("K01003", "BILANS"), 250);
  EXPECT_EQ(balance("K01003", "BILANSS"), 500);
  // Each changed report's rate follows its balances.
  EXPECT_DOUBLE_EQ(balance("K01002", "KURS_WYPL"), 2);           // 500 / (100 + 150)
  // Rates are kept to eight decimals, so the quotient 1.428571428... is stored rounded up in its
  // last place.
  EXPECT_DOUBLE_EQ(balance("K01003", "KURS_WYPL"), 1.42857143);  // 500 / (250 + 100)
  EXPECT_TRUE(workAreas().tableIn(kReportsTable)->isLocked(report("K01002")))
      << "the current report stays locked";
  // The later reports were locked for the carrying and are free again. The lock on the current one
  // is left to the caller.
  EXPECT_EQ(workAreas().tableIn(kReportsTable)->lockedRecords().size(), 1u);
  // Paid out (Ma) in a bank statement, a document dated before the report moves its start.
  ASSERT_TRUE(WYRAMODIFY(true, rt::Value(false), rt::STOD("20260301"), 0, 40, 1, 1, message)) << message;
  EXPECT_EQ(balance("K01002", "MA"), 40);
  EXPECT_EQ(field(kReportsTable, report("K01002"), "ODDATY").date(), rt::STOD("20260301"));
  // Money paid out lowers what follows: 250 - 40 = 210.
  EXPECT_EQ(balance("K01003", "BILANS"), 210);
}

TEST_F(CashReports, AClosedOrPostedReportRefusesEveryChange) {
  ASSERT_TRUE(cash("KP", 100, "20260302"));
  ASSERT_TRUE(cash("KP", 100, "20260303"));
  db::Table& reports = *workAreas().tableIn(kReportsTable);
  reports.goTo(report("K01002"));
  ASSERT_TRUE(reports.lockRecord(reports.recNo()));
  // Closes the later of the two reports. A booking on the day before would have to change its
  // opening balance, so that booking must be refused as a whole.
  putField(reports, "UZ_ZAMYK", rt::Value("01"));
  reports.commit();
  reports.unlockAll();
  const auto documentsBefore = lines();
  // The answer is queued before the call, because the message waits for its key while DOKADD is
  // still running.
  script().untilScreenShows("Błąd podczas wyszukiwania raportu kasowego").key(term::K_ENTER);
  EXPECT_FALSE(cash("KP", 100, "20260302"));
  EXPECT_EQ(lines(), documentsBefore) << "the document is not added";
  EXPECT_EQ(balance("K01001", "WINIEN"), 100);
  EXPECT_EQ(balance("K01002", "BILANS"), 100);
  EXPECT_TRUE(reports.lockedRecords().empty());

  struct Case {
    uint32_t record;
    const char *field, *value;
    rt::Value wn;
    bool allowClosed;
    const char* message;
  } cases[] = {
      {report("K01002"), "UZ_ZAMYK", "01", rt::Value(true), false,
       "Operacja niewykonywalna, ponieważ aktualny;raport jest zamknięty !"},
      {report("K01001"), "UZ_KSIE", "01", rt::Value(true), true,
       "Operacja niewykonywalna, ponieważ aktualny;raport jest zaksięgowany !"},
      {report("K01002"), "UZ_KSIE", "  ", rt::Value(), true, "Nierozpoznany dokument!"},
      {report("K01002"), "UZ_KSIE", "  ", rt::Value("T"), true, "Błędny typ parametru"},
  };
  // The cases build on each other, since each leaves its field set: K01002 stays closed after the
  // first one. The last two therefore pass allowClosed to get past that check and reach the one on
  // the side, where nil is an unknown document and text a wrong type. The second shows that a
  // posted report refuses even with allowClosed.
  for (const Case& c : cases) {
    reports.goTo(c.record);
    ASSERT_TRUE(reports.lockRecord(c.record));
    putField(reports, c.field, rt::Value(c.value));
    reports.commit();
    reports.unlockAll();
    std::string message;
    EXPECT_FALSE(WYRAMODIFY(false, c.wn, rt::STOD("20260303"), 0, 10, 1, 1, message, c.allowClosed));
    EXPECT_EQ(message, rt::utf8ToCp852(c.message));
  }
  EXPECT_EQ(balance("K01001", "WINIEN"), 100);
  EXPECT_EQ(balance("K01002", "WINIEN"), 100);
  EXPECT_EQ(balance("K01002", "BILANS"), 100);
}

TEST_F(CashReports, ALaterReportHeldElsewhereIsWaitedForAndGivenUp) {
  ASSERT_TRUE(cash("KP", 100, "20260302"));
  ASSERT_TRUE(cash("KP", 100, "20260303"));
  const uint32_t later = report("K01002");
  // The table is static so that it, and with it the lock, outlives this function and stays held
  // until release().
  kvor_test::Holder holder([p = workAreas().tableIn(kReportsTable)->path(), later] {
    static std::unique_ptr<db::Table> t = db::Table::open(p);
    return t && t->lockRecord(later);
  });
  ASSERT_TRUE(holder.taken());
  // Finding the later report moved the current record, and the change has to start from the
  // earlier one.
  report("K01001");
  // The count runs down and the question comes: "Kontynuacja" counts again, "Rezygnacja"
  // gives the change up.
  script()
      .untilScreenShows("Aktualny lub jeden z kolejnych raportów")
      .key(term::K_ENTER)
      .untilScreenShows("jest aktualnie używany z innego stanowiska.")
      .key(term::K_RIGHT)
      .key(term::K_ENTER);
  std::string message;
  EXPECT_FALSE(WYRAMODIFY(false, rt::Value(true), rt::STOD("20260302"), 100, 180, 1, 1, message));
  EXPECT_EQ(message, rt::utf8ToCp852("Błąd blokady raportów!"));
  // Two countdowns of ten half-second pauses, one before "Kontynuacja" and one after it. The clock
  // is the test's own, so no real time passes.
  EXPECT_EQ(clock_->sleeps(), std::vector<double>(20, 0.5));
  holder.release();
  // The lock on the later report is needed before any balance is written, so giving up leaves both
  // reports as they were.
  EXPECT_EQ(balance("K01001", "WINIEN"), 100);
  EXPECT_EQ(balance("K01002", "BILANS"), 100);
  EXPECT_TRUE(workAreas().tableIn(kReportsTable)->lockedRecords().size() <= 1u);
}

TEST_F(CashReports, AverageRateOfAReport) {
  // The rate table serves reports whose own sums give no usable rate. The quotation of 1 March
  // also covers a report that starts on 2 March.
  open(16);
  add(16, Row{{"WALUTA", rt::Value("EUR")},
              {"DATA", day("20260301")},
              {"KURS_SRED", rt::Value(4.3, 4)},
              {"JEDNOSTKA", rt::Value(1)}});
  struct Case {
    const char* ident;
    double bilans, winien, ma, bilanss, winiens, mas;
    double rate;
  } cases[] = {
      {"K01001", 0, 100, 0, 0, 400, 0, 4},       {"K01001", 50, 100, 50, 100, 300, 0, 4},
      {"K01001", 0, 3, 0, 0, 10, 0, 3.33333333}, {"K01001", 0, 0, 0, 0, 0, 0, 1},  // ZLN
      {"B01001", 0, 0, 0, 0, 0, 0, 4.3},         {"B01001", 0, 10, 0, 0, -40, 0, 4.3},
      {"X01001", 0, 0, 0, 0, 0, 0, 0},
  };
  // The rate is the closing balance in the system currency over the one in the register's
  // currency: (100 + 300 - 0) / (50 + 100 - 50) = 4. With nothing to divide by, or a negative
  // result such as -40 / 10, it is 1 for the new złoty and the quoted 4.3 for EUR. The unknown
  // register X01 gives 0.
  for (const Case& c : cases) {
    const uint32_t r = add(kReportsTable, Row{{"IDENT", rt::Value(c.ident)},
                                              {"ODDATY", day("20260302")},
                                              {"BILANS", rt::Value(c.bilans, 2)},
                                              {"WINIEN", rt::Value(c.winien, 2)},
                                              {"MA", rt::Value(c.ma, 2)},
                                              {"BILANSS", rt::Value(c.bilanss, 2)},
                                              {"WINIENS", rt::Value(c.winiens, 2)},
                                              {"MAS", rt::Value(c.mas, 2)}});
    workAreas().tableIn(kReportsTable)->goTo(r);
    EXPECT_DOUBLE_EQ(SETRKKURS(), c.rate) << c.ident << " " << c.winien << " " << c.winiens;
    // SETKURSWYPL stores the same rate in KURS_WYPL of the current record, so the caller locks
    // that record before and commits after.
    ASSERT_TRUE(workAreas().tableIn(kReportsTable)->lockRecord(r));
    SETKURSWYPL();
    workAreas().tableIn(kReportsTable)->commit();
    EXPECT_DOUBLE_EQ(field(kReportsTable, r, "KURS_WYPL").num(), c.rate);
  }
  // Under an old-złoty base the new złoty's rate is 10,000; a new-złoty register still gives 1.
  rt::Variables::assign("MEMWAL", rt::Value("ZLS"));
  // Record 4 is the fourth case, a new-złoty report with zero sums, so its rate cannot come from a
  // division.
  workAreas().tableIn(kReportsTable)->goTo(4);
  EXPECT_DOUBLE_EQ(SETRKKURS(), 1);
}

}  // namespace
}  // namespace kvor
