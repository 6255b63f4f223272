// Invoice-like documents and interest notes added under fresh identifiers, a note's change through
// its payment link, and the helpers that look at the current document.
#include "kvor/finance/settlement_documents.h"

#include <gtest/gtest.h>

#include <string>

#include "kvor/finance/cash_reports.h"
#include "kvor/finance/document_ids.h"
#include "kvor/finance/settlement_helpers.h"
#include "rt/codepage852.h"
#include "rt/strings.h"
#include "settlement_fixture.h"
#include "term/keys.h"

namespace kvor {
namespace {

using testing::day;
using testing::id;
using testing::Row;

class SettlementDocuments : public testing::SettlementTest {
 protected:
  void SetUp() override {
    SettlementTest::SetUp();
    openAll({kIdentifiersTable, kDocumentsTable});
  }
  // The text is returned with its blanks, unlike a trimmed one, so the tests can compare
  // identifiers and single-blank fields exactly. Where padding does not matter they trim it
  // themselves.
  static std::string text(uint32_t record, const char* name) {
    return std::string(field(kDocumentsTable, record, name).textOr());
  }
  // DOFADD and DONADD return only success, so the new document is found through the record they
  // leave current. It must be read before the table is moved.
  static uint32_t current() { return workAreas().tableIn(kDocumentsTable)->recNo(); }
};

TEST_F(SettlementDocuments, InvoicesAndNotesOnlyOfTheirKinds) {
  InvoiceDocument invoice;
  invoice.series = "FV";
  invoice.document = "12/2026";
  invoice.kind = "FU";
  invoice.date = rt::STOD("20260302");
  invoice.amount = 123.45;
  invoice.currency = "ZLN";
  invoice.rate = 1;
  invoice.text = rt::Value(5);  // not text: empty
  invoice.attachedIdentifier = id({0, 0, 0, 1, 0});
  ASSERT_TRUE(DOFADD(invoice));
  const uint32_t first = current();
  EXPECT_EQ(text(first, "DOKID"), id({0, 0, 0, 0, 1}));
  EXPECT_EQ(text(first, "DOKIDZAL"), id({0, 0, 0, 1, 0}));
  // The identifier's number counts in base 128: the digits 1 and 0 give 1 * 128 + 0.
  EXPECT_EQ(field(kDocumentsTable, first, "NDOKIDZAL").num(), 128);
  EXPECT_EQ(field(kDocumentsTable, first, "WARTOSC").num(), 123.45);
  EXPECT_EQ(rt::ALLTRIM(text(first, "TRESC")), "");
  EXPECT_EQ(text(first, "R_ODS"), " ");
  EXPECT_TRUE(workAreas().tableIn(kDocumentsTable)->lockedRecords().empty());
  // A cash kind, a note kind or an unknown kind is not an invoice; only notes are notes.
  for (const char* kind : {"KP", "NW", "XX"}) {
    invoice.kind = kind;
    EXPECT_FALSE(DOFADD(invoice)) << kind;
  }
  InterestNote note;
  note.document = "N1";
  note.kind = "FU";
  note.amount = 10;
  // A refused kind must use up no identifier. Four calls are refused between the two successful
  // ones, yet the note gets 2, right after the invoice's 1.
  EXPECT_FALSE(DONADD(note));
  note.kind = "NO";
  ASSERT_TRUE(DONADD(note));
  EXPECT_EQ(text(current(), "DOKID"), id({0, 0, 0, 0, 2}));
  EXPECT_EQ(rt::ALLTRIM(text(current(), "ORYGINAL")), "N1");
  EXPECT_EQ(texts(kDocumentsTable, "DOKID").size(), 2u);
}

TEST_F(SettlementDocuments, ANoteChangesOnlyWhileNothingOfItIsSettled) {
  InterestNote note;
  note.document = "N1";
  note.kind = "NW";
  note.amount = 10;
  ASSERT_TRUE(DONADD(note));
  const uint32_t noteRecord = current();
  open(66);
  const uint32_t link = add(66, Row{{"DOKIDNOTY", rt::Value(text(noteRecord, "DOKID"))}});
  // This link names a note that does not exist, to reach the message about a missing note.
  const uint32_t stray = add(66, Row{{"DOKIDNOTY", rt::Value(id({0, 0, 0, 9, 9}))}});
  // The note is reached from the link: DOKIDNOTY holds the DOKID of the document to change.
  // Besides the amount, the note's date is set to today.
  ASSERT_TRUE(DONMODI(link, 25));
  EXPECT_EQ(field(kDocumentsTable, noteRecord, "WARTOSC").num(), 25);
  EXPECT_EQ(field(kDocumentsTable, noteRecord, "DATA").date(), rt::DATE());
  script().untilScreenShows("Brak noty odsetkowej.").key(term::K_ENTER);
  EXPECT_FALSE(DONMODI(stray, 30));
  db::Table& t = *workAreas().tableIn(kDocumentsTable);
  // The position is set again because the failed call just before may have moved the table.
  t.goTo(noteRecord);
  ASSERT_TRUE(t.lockRecord(noteRecord));
  putField(t, "ROZLICZONE", rt::Value(5.0, 2));
  t.commit();
  t.unlockAll();
  script().untilScreenShows("Dokument rozliczony, zmiana noty niemożliwa.").key(term::K_ENTER);
  // Any settled part blocks the change: 5 of 25 is enough, and the value must stay 25.
  EXPECT_FALSE(DONMODI(link, 30));
  EXPECT_EQ(field(kDocumentsTable, noteRecord, "WARTOSC").num(), 25);
}

TEST_F(SettlementDocuments, TheCurrentDocumentsRightsAndName) {
  openAll({kReportsTable});
  add(kReportsTable, Row{{"IDENT", rt::Value("k01003")}, {"ODDATY", day("20260301")}});
  add(kReportsTable,
      Row{{"IDENT", rt::Value("K01004")}, {"ODDATY", day("20260305")}, {"UZ_ZAMYK", rt::Value("01")}});
  struct Case {
    const char *kind, *ident, *date, *issued;
    int line;
    uint32_t flags;
    bool reportOpen;
    const char *shown, *shownOriginal;
  } cases[] = {
      {"KP", "k01003", "20260302", "", 7, kCashChangeAllowed, true, "K01/003/000007       ",
       "K01/003/000007             "},
      {"KW", "K01004", "20260306", "", 1, kCashChangeAllowed, false, "K01/004/000001       ",
       "K01/004/000001             "},
      {"KP", "k01003", "20260302", "01", 2, 0, true, "K01/003/000002       ", "K01/003/000002             "},
      {"FU", "FV", "20260302", "", 0, 0, true, "FV     D1            ", "FV     O1                  "},
  };
  char next = 1;
  for (const Case& c : cases) {
    const std::string dokid = id({0, 0, 0, 3, next++});
    const uint32_t r = add(kDocumentsTable, Row{{"RODZAJ", rt::Value(c.kind)},
                                                {"IDENT", rt::Value(c.ident)},
                                                {"DATA", day(c.date)},
                                                {"RAPORTLP", rt::Value(c.line)},
                                                {"UZ_EMISJA", rt::Value(c.issued)},
                                                {"DOKUMENT", rt::Value("D1")},
                                                {"ORYGINAL", rt::Value("O1")},
                                                {"DOKID", rt::Value(dokid)}});
    workAreas().tableIn(kDocumentsTable)->goTo(r);
    EXPECT_EQ(ALLOWKOBR(), c.flags) << c.kind << c.line;
    EXPECT_EQ(OK_DO_RAP(), c.reportOpen) << c.kind << c.line;
    EXPECT_EQ(IDDOKUM(), c.shown) << c.kind << c.line;
    EXPECT_EQ(IDDOKUM(true), c.shownOriginal) << c.kind << c.line;
    // Moves away from the document so that the call by identifier has to find it itself and then
    // return to record 1.
    workAreas().tableIn(kDocumentsTable)->goTo(1);
    EXPECT_EQ(ALLOWKOBR(dokid), c.flags) << "by identifier " << c.kind << c.line;
    EXPECT_EQ(workAreas().tableIn(kDocumentsTable)->recNo(), 1u) << "the current document stays";
  }
  // The four documents end in 1 to 4, so 9 is unknown and gives no rights.
  EXPECT_EQ(ALLOWKOBR(id({0, 0, 0, 3, 9})), 0u);
  // Seeks in another order leave the current one.
  workAreas().select(kDocumentsTable);
  // Order 2 is made current while the seeks ask for order 1, so they have to switch and switch
  // back. The identifier ending in 9 lies past the last key, where even a soft seek finds nothing.
  workAreas().orders(kDocumentsTable).setOrder(2);
  EXPECT_TRUE(HARDSEEK(1, rt::Value(id({0, 0, 0, 3, 2}))));
  EXPECT_EQ(std::string(fieldOf(*workAreas().tableIn(kDocumentsTable), "DOKID").textOr()),
            id({0, 0, 0, 3, 2}));
  EXPECT_FALSE(HARDSEEK(1, rt::Value(id({0, 0, 0, 3, 9}))));
  EXPECT_TRUE(SOFTSEEK(1, rt::Value(id({0, 0, 0, 3, 3}))));
  EXPECT_FALSE(SOFTSEEK(1, rt::Value(id({0, 0, 0, 3, 9}))));
  EXPECT_EQ(workAreas().orders(kDocumentsTable).order(), 2u);
}

}  // namespace
}  // namespace kvor
