// Payments between documents: the check against both documents' values, the booking with its text
// modes, the removal of a cash document's postings, and users' identifiers.
#include "kvor/finance/payments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kvor/base/current_user.h"
#include "kvor/data/change_register.h"
#include "kvor/finance/cash_reports.h"
#include "kvor/finance/document_ids.h"
#include "kvor/finance/settlement_helpers.h"
#include "os/directory.h"
#include "rt/codepage852.h"
#include "rt/strings.h"
#include "settlement_fixture.h"
#include "support/change_register_table.h"
#include "term/keys.h"

namespace kvor {
namespace {

using testing::day;
using testing::Row;

// Table numbers as openAll and tableIn take them. 66 holds the payment links with one amount for
// each side, WARTOSC and WARTOSCDO; 69 holds the postings that a cash document leaves behind.
constexpr int kLinks = 66;
constexpr int kPostings = 69;

class Payments : public testing::SettlementTest {
 protected:
  void SetUp() override {
    SettlementTest::SetUp();
    openAll({kDocumentsTable, kLinks});
  }
  void TearDown() override {
    // The tests may install their own user record through H_SETGET, so the neutral one is put back
    // before the base class tears down. Without this a changed level would carry over into the
    // next test.
    H_SETGET(rt::Value(noUserRecord()));
    SettlementTest::TearDown();
  }
  // What is left to pay is value minus settled: 100 with 40 settled leaves 60. A credit document
  // has both negative, so -50 with -20 settled leaves -30.
  static uint32_t document(const char* kind, double value, double settled, const char* text = "") {
    return add(kDocumentsTable, Row{{"RODZAJ", rt::Value(kind)},
                                    {"WARTOSC", rt::Value(value, 2)},
                                    {"ROZLICZONE", rt::Value(settled, 2)},
                                    {"TRESC", rt::Value(text)}});
  }
  // A payment link, current and locked as the caller of the booking holds it.
  static uint32_t link(double value, double valueTo) {
    uint32_t r = add(kLinks, Row{{"WARTOSC", rt::Value(value, 2)}, {"WARTOSCDO", rt::Value(valueTo, 2)}});
    db::Table& t = *workAreas().tableIn(kLinks);
    t.goTo(r);
    // EXPECT and not ASSERT, because a fatal gtest assertion can stand only in a function
    // returning void. A failed lock is reported here, but the test goes on.
    EXPECT_TRUE(t.lockRecord(r));
    return r;
  }
  // Changes a document between bookings and releases its locks at the end, so that a later check
  // for leftover locks sees only those of the booking itself. The table stays on this record. A
  // failed ASSERT leaves this function but not the calling test.
  static void set(uint32_t record, const Row& row) {
    db::Table& t = *workAreas().tableIn(kDocumentsTable);
    t.goTo(record);
    ASSERT_TRUE(t.lockRecord(record));
    for (const auto& [name, value] : row) putField(t, name, value);
    t.commit();
    t.unlockAll();
  }
  static std::string text(int number, uint32_t record, const char* name) {
    return rt::RTRIM(field(number, record, name).textOr());
  }
};

// The settled amount after the payment may reach the document's value in either sign but not pass
// it, and amounts are compared to the grosz. The invoice takes 60 (40 + 60 = 100) but not 60.01,
// and -140 (40 - 140 = -100) but not -140.01. For the cash document 100.004 counts as 100.00 and
// passes, while 100.01 does not.
TEST_F(Payments, APaymentMustFitBothDocuments) {
  const uint32_t invoice = document("FU", 100, 40), cash = document("KP", 100, 0),
                 credit = document("FA", -50, -20);
  // The link starts at 150 on both sides so that the last check can clear it exactly with -150;
  // none of the table's rows brings it to zero.
  link(150, 150);
  struct Case {
    uint32_t first, second;
    double amount1, amount2;
    bool ok;
  } cases[] = {
      {invoice, cash, 60, 60, true},      {invoice, cash, 60.01, 60, false},
      {invoice, cash, 10, 100.004, true}, {invoice, cash, 10, 100.01, false},
      {credit, cash, -30, 30, true},      {credit, cash, -30.01, 30, false},
      {invoice, cash, -140, 0, true},     {invoice, cash, -140.01, 0, false},
  };
  for (const Case& c : cases) {
    // The keys are queued before the call, since the message waits for Enter while OK_ZAPL is
    // still running.
    if (!c.ok) script().untilScreenShows("Zapłata przekracza wartość dokumentu.").key(term::K_ENTER);
    EXPECT_EQ(OK_ZAPL(c.first, c.second, c.amount1, c.amount2), c.ok) << c.amount1 << " " << c.amount2;
  }
  // A user of level 0 is no administrator while the build names none: a payment that clears the link
  // but not the document is refused to him too.
  rt::ArrayRef admin = noUserRecord();
  admin->at(5) = rt::Value(std::string(25, '0'));
  H_SETGET(rt::Value(admin));
  USER_SYSTEM(rt::Value(3));
  // Both conditions are asserted first, because the refusal below proves its point only for a user
  // of level 0 while no administrator is named.
  ASSERT_EQ(USER_LEVEL(), 0);
  ASSERT_EQ(paymentAdministrator(), "");
  script().untilScreenShows("Zapłata przekracza wartość dokumentu.").key(term::K_ENTER);
  // The link comes to 150 - 150 = 0, yet the invoice would stand at 40 - 150 = -110, past its 100.
  // Clearing the link alone does not earn an ordinary user an exception.
  EXPECT_FALSE(OK_ZAPL(invoice, cash, -150, -150));
}

TEST_F(Payments, BookingWithItsTextModes) {
  const uint32_t cash = document("KP", 100, 0, "stara"), invoice = document("FU", 100, 0);
  const uint32_t l = link(0, 0);
  // Mode 1 fills the text only when it is empty, mode 2 replaces it without asking, and mode 3
  // asks first. The word "za", in either case and with blanks around it, clears the text instead
  // of being stored. In mode 3 a text that differs only by trailing blanks is no change and brings
  // no question.
  struct Case {
    int mode;
    const char *before, *text;
    int answer;  // 0: no question expected, else the key that answers it
    const char *question, *after;
  } cases[] = {
      {1, "stara", "nowa", 0, "", "stara"},
      {1, "", " nowa ", 0, "", "nowa"},
      {2, "stara", "nowa", 0, "", "nowa"},
      {2, "stara", "za", 0, "", ""},
      {3, "stara", "nowa", term::K_ENTER, "Zmienić pole treść na:", "nowa"},
      {3, "stara", "nowa", term::K_RIGHT, "Zmienić pole treść na:", "stara"},
      {3, "stara", " Za", term::K_ENTER, "Wyczyścić pole treść", ""},
      {3, "nowa", "nowa ", 0, "", "nowa"},
  };
  double settled = 0;
  for (const Case& c : cases) {
    set(cash, Row{{"TRESC", rt::Value(c.before)}});
    // The right arrow moves to the refusing button and Enter confirms it, so the old text stays.
    if (c.answer == term::K_RIGHT)
      script().untilScreenShows(c.question).key(term::K_RIGHT).key(term::K_ENTER);
    else if (c.answer)
      script().untilScreenShows(c.question).key(c.answer);
    // A fresh string for each row, because DZ_ZAPL takes the text by reference and can change it,
    // as the "ZA" further down shows.
    std::string paymentText = c.text;
    ASSERT_TRUE(DZ_ZAPL(cash, invoice, 10, 12, 0.5, {}, paymentText, c.mode));
    settled += 10;
    EXPECT_EQ(text(kDocumentsTable, cash, "TRESC"), rt::utf8ToCp852(c.after)) << c.mode << " " << c.text;
  }
  // The eight rows add up: the cash document takes 8 * 10 = 80, the invoice 8 * 12 = 96. The link
  // holds the same two sums, and its exchange difference is 8 * 0.5 = 4. The rows that refuse the
  // text change or clear the text still book their amounts.
  EXPECT_EQ(field(kDocumentsTable, cash, "ROZLICZONE").num(), settled);
  EXPECT_EQ(field(kDocumentsTable, invoice, "ROZLICZONE").num(), 12 * 8);
  EXPECT_EQ(field(kLinks, l, "WARTOSC").num(), settled);
  EXPECT_EQ(field(kLinks, l, "WARTOSCDO").num(), 12 * 8);
  EXPECT_EQ(field(kLinks, l, "ROZNICAKUR").num(), 4);
  EXPECT_EQ(field(kLinks, l, "UZ_ZMIANA").textOr(), " 0");
  EXPECT_TRUE(workAreas().tableIn(kDocumentsTable)->lockedRecords().empty());

  // Settled back to zero the text becomes "ZA" and the cargo goes, unless one is given; the text
  // elements of the accounts replace the document's.
  set(invoice, Row{{"D_CARGO", rt::Value("XYZ")}, {"KONTO_P", rt::Value("201")}});
  std::string paymentText;
  // The invoice stands at 96, so -96 brings it to zero and triggers the clearing. In the array the
  // first element goes to RODZOP and the third to KONTO_4; the second is a number, not text, so
  // KONTO_P keeps its "201".
  ASSERT_TRUE(DZ_ZAPL(invoice, cash, -96, 0, 0,
                      rt::arrayOf({rt::Value("OP"), rt::Value(5), rt::Value("402")}), paymentText));
  EXPECT_EQ(paymentText, "ZA");
  EXPECT_EQ(text(kDocumentsTable, invoice, "D_CARGO"), "");
  EXPECT_EQ(text(kDocumentsTable, invoice, "RODZOP"), "OP");
  EXPECT_EQ(text(kDocumentsTable, invoice, "KONTO_P"), "201");
  EXPECT_EQ(text(kDocumentsTable, invoice, "KONTO_4"), "402");
  EXPECT_EQ(text(kDocumentsTable, invoice, "TRESC"), "") << "not a cash document";
  // The invoice is still at zero, so this shows that a given cargo wins over the clearing.
  ASSERT_TRUE(DZ_ZAPL(invoice, cash, 0, 0, 0, {}, paymentText, 1, rt::Value("C1")));
  EXPECT_EQ(text(kDocumentsTable, invoice, "D_CARGO"), "C1");
}

TEST_F(Payments, ACashDocumentsPostingsAndNoOthersAreDeleted) {
  ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
  ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
  kvor_test::createChangeRegisterTable();
  resetChangeRegister();
  ZMIAINI();
  openAll({kRegistersTable, kPostings});
  // K01 is a cash register and B01 a bank. The first three characters of a document's IDENT name
  // its register, which is why X01003 finds none.
  add(kRegistersTable, Row{{"KASA", rt::Value("K01")}});
  add(kRegistersTable, Row{{"KASA", rt::Value("B01")}, {"CZYBANK", rt::Value(true)}});
  auto posting = [](const char* kind, const char* date, const char* number, int line, int column) {
    return add(kPostings, Row{{"RODZDEKR", rt::Value(kind)},
                              {"DATA_DOW", day(date)},
                              {"NRDOW", rt::Value(number)},
                              {"NR_POZ", rt::Value(line)},
                              {"KOL_POZ", rt::Value(column)},
                              {"TRESC", rt::Value(std::string(kind) + number + std::to_string(line))}});
  };
  const std::vector<uint32_t> own = {posting("K", "20260302", "K01003", 4, 1),
                                     posting("K", "20260302", "K01003", 4, 2)};
  const std::vector<uint32_t> others = {
      posting("K", "20260302", "K01003", 14, 1), posting("K", "20260302", "K01003", 40, 1),
      posting("B", "20260302", "K01003", 4, 1),  posting("K", "20250302", "K01003", 4, 1),
      posting("K", "20260302", "K01002", 4, 1),  posting("M", "20260302", "X01003", 4, 1),
      posting("M", "20260302", "      ", 0, 0)};
  struct Case {
    const char* ident;
    const char* date;
    int line;
    bool result;
    std::vector<uint32_t> gone;
  } cases[] = {
      {"X01003", "20260302", 4, false, {}},  // in neither list: no key, nothing deleted
      {"K01003", "20260302", 4, true, own},
  };
  // Deletions stay in the table from one row to the next, so the row that deletes nothing has to
  // come first.
  for (const Case& c : cases) {
    const uint32_t doc = add(kDocumentsTable, Row{{"RODZAJ", rt::Value("KP")},
                                                  {"IDENT", rt::Value(c.ident)},
                                                  {"DATA", day(c.date)},
                                                  {"RAPORTLP", rt::Value(c.line)}});
    // KAS_STPOZ takes no argument and works on the current document, so the table must stand on it
    // before the call.
    workAreas().tableIn(kDocumentsTable)->goTo(doc);
    EXPECT_EQ(KAS_STPOZ(), c.result) << c.ident;
    db::Table& p = *workAreas().tableIn(kPostings);
    for (uint32_t r = 1; r <= p.recCount(); ++r) {
      p.goTo(r);
      const bool gone = std::find(c.gone.begin(), c.gone.end(), r) != c.gone.end();
      EXPECT_EQ(p.deleted(), gone) << c.ident << " posting " << r;
    }
    EXPECT_TRUE(p.lockedRecords().empty() && !p.fileLocked());
  }
  // Each deletion is in the change register with the posting's record number.
  auto reg = db::Table::open(kChangeRegisterDbf);
  // The register is read in record order, so the comparison checks the order of the deletions as
  // well as their number. Entries for other tables or other events are passed over.
  std::vector<long> deleted;
  for (uint32_t n = 1; n <= reg->recCount(); ++n) {
    reg->goTo(n);
    if (rt::RTRIM(reg->get(reg->fieldIndex("POLE")).text()) == "SKASOWANO" &&
        rt::RTRIM(reg->get(reg->fieldIndex("NAZWAZB")).text()) == "dekrety")
      deleted.push_back(static_cast<long>(reg->get(reg->fieldIndex("NRREK")).num()));
  }
  EXPECT_EQ(deleted, (std::vector<long>{long(own[0]), long(own[1])}));
  resetChangeRegister();
}

TEST_F(Payments, UserIdentifiers) {
  ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
  ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
  ASSERT_TRUE(KVOROPEN(3, {}, "AEP"));
  add(3, Row{{"NR_UZYTK", rt::Value(" 1")}, {"IDENT", rt::Value("ADMIN")}});
  add(3, Row{{"NR_UZYTK", rt::Value("12")}, {"IDENT", rt::Value("KASIA")}});
  // The number is matched whatever side its blank is on: "1 " finds the stored " 1", and the
  // numeric 12 finds "12".
  EXPECT_EQ(rt::RTRIM(USERID(rt::Value("1 "))), "ADMIN");
  EXPECT_EQ(rt::RTRIM(USERID(rt::Value(12))), "KASIA");
  // This has to run before user 7 is added: it proves that the list was read without him, so that
  // finding OLA afterwards needs a second reading.
  EXPECT_EQ(USERID(rt::Value("7")), "????????") << "as long as the first identifier";
  // A user added since the list was read is found by reading it again.
  add(3, Row{{"NR_UZYTK", rt::Value(" 7")}, {"IDENT", rt::Value("OLA")}});
  EXPECT_EQ(rt::RTRIM(USERID(rt::Value("7"))), "OLA");
}

}  // namespace
}  // namespace kvor
