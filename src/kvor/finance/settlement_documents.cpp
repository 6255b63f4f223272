/*
 * Adds settlement documents to a table and changes the amount of an interest note. Each adder
 * refuses a wrong kind or a closed table before DO_NEW makes a record, then writes a list of names
 * and values to that record. A cash document takes more steps: its amount is booked into a report,
 * whose lock is held while the line number is found, and the new record is dropped when the
 * booking fails. DOFADD and DOKADD end in finish, while DONADD and DONMODI commit and unlock by
 * themselves.
 */
#include "kvor/finance/settlement_documents.h"

#include "db/work_areas.h"
#include "kvor/base/current_user.h"
#include "kvor/base/money.h"
#include "kvor/data/change_register.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/cash_reports.h"
#include "kvor/finance/document_ids.h"
#include "kvor/finance/document_kinds.h"
#include "kvor/finance/service_table.h"
#include "kvor/screen/alert.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr int kLinksTable = 66;
constexpr size_t kCashByReport = 4;  // year + IDENT + line

rt::Value money(double amount) { return rt::Value(amount, 2); }
rt::Value rateValue(double rate) { return rt::Value(rate, 8); }
// A value that is not text becomes an empty text, so the field gets a text in either case.
rt::Value textOrEmpty(const rt::Value& v) { return rt::Value(v.isText() ? v.text() : std::string()); }

// The documents table selected for an adder, the caller's area back at the end.
class DocumentsSelected {
 public:
  DocumentsSelected() : caller_(workAreas().selected()) { workAreas().select(kDocumentsTable); }
  ~DocumentsSelected() { workAreas().select(caller_); }
  DocumentsSelected(const DocumentsSelected&) = delete;
  DocumentsSelected& operator=(const DocumentsSelected&) = delete;
  db::Table& table() { return workAreas().current(); }

 private:
  int caller_;
};

// The new document recorded in the change register, written and let go.
void finish(db::Table& t) {
  rt::Value snapshot;
  REJZMIA_START(snapshot, "D");
  t.commit();
  REJZMIA_ZAP(snapshot, "D");
  t.unlock(t.recNo());
}

// The line after the last of the report in table 65 (1 for the first); the new record stays current.
int nextLine(db::Table& t, const std::string& year, const std::string& reportIdent) {
  db::OrderList& orders = workAreas().orders(kDocumentsTable);
  const uint32_t record = t.recNo();
  const size_t order = orders.order();
  orders.setOrder(kCashByReport);
  orders.seek(rt::Value(year + reportIdent + char(255)), true);
  t.skip(-1);
  int line = 1;
  // The step back may land on another report, another year or the new record itself, which already
  // carries the report's IDENT. In these cases the report has no earlier line and the number stays
  // 1.
  if (!t.bof() && !t.eof() && t.recNo() != record &&
      std::string(fieldOf(t, "IDENT").textOr()) == reportIdent &&
      rt::LEFT(rt::DTOS(fieldOf(t, "DATA").dateOr()), 4) == year)
    line = static_cast<int>(fieldOf(t, "RAPORTLP").numOr()) + 1;
  orders.setOrder(order);
  t.goTo(record);
  return line;
}

// A report's lock let go at the end.  The report a cash document was booked into stays locked until
// the document's line is on the file: a workstation adding to the same report meanwhile would
// otherwise find the same last line and take the same next one.
class HeldReport {
 public:
  HeldReport() = default;
  ~HeldReport() {
    // Record 0 means that no lock was handed over, and a closed table has none to release.
    db::Table* reports = workAreas().tableIn(kReportsTable);
    if (record != 0 && reports) reports->unlock(record);
  }
  HeldReport(const HeldReport&) = delete;
  HeldReport& operator=(const HeldReport&) = delete;

  uint32_t record = 0;  // 0: none
};

// Books the cash document's amount into its report: the numbered one, or the register's report for
// the date.  The report's identifier, or the reason of the failure; the report's lock stays held.
bool bookIntoReport(const CashDocument& doc, bool wn, std::string& reportIdent, std::string& message,
                    HeldReport& held) {
  // RK1FIND gets the address of held.record for the report it settles on; for a numbered report
  // the record is filled in below.
  if (doc.reportNumber.empty())
    return RK1FIND(doc.registerCode, doc.date, reportIdent, wn, doc.amount, false, &held.record);
  // The code is padded to 3 characters so that the number starts at the fourth. Code "K1" and
  // number "012" in 2024 give the key "2024K1 012".
  reportIdent = rt::PADR(doc.registerCode, 3) + doc.reportNumber;
  ServiceTable reports(kReportsTable, true, 1);
  if (!reports.ok() || !reports.orders().seek(rt::Value(rt::LEFT(rt::DTOS(doc.date), 4) + reportIdent)))
    return false;
  const uint32_t report = reports.table().recNo();
  if (!WYRAMODIFY(doc.bank, rt::Value(wn), doc.date, 0, doc.amount, 0, doc.rate, message)) return false;
  // Set only after the booking succeeded, so after a failure held.record is still 0 and the
  // destructor releases nothing.
  held.record = report;
  return true;
}

}  // namespace

bool DOFADD(const InvoiceDocument& doc) {
  // The kind and its side are checked before DO_NEW, because a record made for a refused document
  // would have to be removed again.
  if (!kindIn(doc.kind, kInvoiceKinds) || !DO_STRONA(doc.kind, money(doc.amount))) return false;
  if (!workAreas().used(kDocumentsTable) || !DO_NEW(true)) return false;
  // The fields go to the current record, so this relies on DO_NEW leaving the new record current.
  DocumentsSelected selected;
  db::Table& t = selected.table();
  // One identifier feeds both DOKIDZAL and its number form NDOKIDZAL, so the two agree.
  const std::string attached = doc.attachedIdentifier.value_or(noIdentifier());
  const std::pair<const char*, rt::Value> fields[] = {
      {"IDENT", rt::Value(doc.series)},
      {"DOKUMENT", rt::Value(doc.document)},
      {"ORYGINAL", rt::Value(doc.original)},
      {"ORYGDATA", rt::Value(doc.originalDate)},
      {"KLIENT", rt::Value(doc.client)},
      {"RODZAJ", rt::Value(doc.kind)},
      {"DATA", rt::Value(doc.date)},
      {"TERMIN", rt::Value(doc.dueDate)},
      {"WARTOSC", money(doc.amount)},
      {"WALUTA", rt::Value(doc.currency)},
      {"KURS", rateValue(doc.rate)},
      {"UZ_ZMIANA", rt::Value(USER_STR())},
      {"TRESC", textOrEmpty(doc.text)},
      {"RODZOP", textOrEmpty(doc.operationKind)},
      {"KONTO_P", textOrEmpty(doc.accountP)},
      {"KONTO_4", textOrEmpty(doc.account4)},
      {"DOKIDZAL", rt::Value(attached)},
      {"NDOKIDZAL", rt::Value(static_cast<double>(KONWERTID(attached)), 0)},
      {"UMOWA", rt::Value(doc.contract)},
      {"NRZAMOW", rt::Value(doc.orderNumber)},
      {"R_ODS", rt::Value(doc.interestFlag)},
  };
  // putField passes over a name the table lacks, so a misspelt name in the list loses its value
  // without any error.
  for (const auto& [name, value] : fields) putField(t, name, value);
  finish(t);
  return true;
}

bool DOKADD(const CashDocument& doc) {
  // Only the existence of a side counts here; the direction of the booking comes from DO_RSTRONA
  // below.
  const std::optional<bool> side = DO_STRONA(doc.kind, money(doc.amount));
  if (!kindIn(doc.kind, kCashKinds) || !side) return false;
  if (!workAreas().used(kDocumentsTable) || !DO_NEW(true)) return false;
  DocumentsSelected selected;
  db::Table& t = selected.table();
  const std::pair<const char*, rt::Value> fields[] = {
      {"DOKUMENT", rt::Value(doc.document)},
      {"ORYGINAL", rt::Value(doc.document)},
      {"ORYGDATA", rt::Value(doc.date)},
      {"DATA", rt::Value(doc.date)},
      {"TERMIN", rt::Value(doc.date)},
      {"KLIENT", rt::Value(doc.client)},
      {"RODZAJ", rt::Value(doc.kind)},
      {"TRESC", rt::Value(doc.text)},
      {"NAZWA", rt::Value(doc.name)},
      {"WARTOSC", money(doc.amount)},
      {"WALUTA", rt::Value(doc.currency)},
      {"KURS", rateValue(doc.rate)},
      {"UZ_ZMIANA", rt::Value(USER_STR())},
      {"RODZOP", rt::Value(doc.operationKind)},
      {"KONTO_P", rt::Value(doc.accountP)},
      {"KONTO_4", rt::Value(doc.account4)},
      {"DATA_WPL", rt::Value(doc.paymentDate.empty() ? rt::DATE() : doc.paymentDate)},
      {"DOKIDZAL", rt::Value(noIdentifier())},
      {"NDOKIDZAL", rt::Value(0.0, 0)},
  };
  for (const auto& [name, value] : fields) putField(t, name, value);
  // Booking works in other tables, so the area and the record are set again after it.
  const uint32_t record = t.recNo();
  // The report's turnover goes by the side of the kind: a negative receipt lowers the receipts.
  const bool wn = !DO_RSTRONA(doc.kind).value_or(false);
  std::string reportIdent, message;
  // Declared after selected and therefore destroyed before it: the report's lock goes once finish
  // has written the line, and the caller's area comes back after that.
  HeldReport report;
  const bool booked = bookIntoReport(doc, wn, reportIdent, message, report);
  workAreas().select(kDocumentsTable);
  t.goTo(record);
  // The record already exists at this point, so it is emptied of its identifier, marked deleted,
  // written and unlocked. A failure that gave no message of its own gets the general one.
  if (!booked) {
    MYALERT(rt::Value(message.empty() ? "Błąd podczas wyszukiwania raportu kasowego"_cp852 : message));
    CZYSCREK();
    putField(t, "DOKID", rt::Value(noIdentifier()));
    t.markDeleted();
    t.commit();
    t.unlock(record);
    return false;
  }
  // IDENT is known only now, since the booking settles which report the document belongs to.
  putField(t, "IDENT", rt::Value(reportIdent));
  // A line number given by the caller is taken as it is, without looking at the lines on the file.
  const int line = doc.line > 0 ? doc.line : nextLine(t, rt::LEFT(rt::DTOS(doc.date), 4), reportIdent);
  putField(t, "RAPORTLP", rt::Value(line));
  finish(t);
  return true;
}

bool DONADD(const InterestNote& note) {
  if (!kindIn(note.kind, kInterestNoteKinds)) return false;
  // The note is written and unlocked here directly, without the change register that finish uses.
  if (!workAreas().used(kDocumentsTable) || !DO_NEW(true)) return false;
  DocumentsSelected selected;
  db::Table& t = selected.table();
  const std::pair<const char*, rt::Value> fields[] = {
      {"IDENT", rt::Value(note.series)},
      {"DOKUMENT", rt::Value(note.document)},
      {"ORYGINAL", rt::Value(note.document)},
      {"KLIENT", rt::Value(note.client)},
      {"RODZAJ", rt::Value(note.kind)},
      {"DATA", rt::Value(note.date)},
      {"ORYGDATA", rt::Value(note.originalDate)},
      {"TERMIN", rt::Value(note.dueDate)},
      {"TRESC", rt::Value(note.text)},
      {"NAZWA", rt::Value(note.name)},
      {"WARTOSC", money(note.amount)},
      {"WALUTA", rt::Value(note.currency)},
      {"KURS", rateValue(note.rate)},
      {"UZ_ZMIANA", rt::Value(USER_STR())},
  };
  for (const auto& [name, value] : fields) putField(t, name, value);
  t.commit();
  t.unlock(t.recNo());
  return true;
}

bool DONMODI(uint32_t linkRecord, double amount) {
  std::string note;
  {
    ServiceTable links(kLinksTable, true, 0);
    if (!links.ok()) return false;
    links.table().goTo(linkRecord);
    note = std::string(links.field("DOKIDNOTY").textOr());
  }
  ServiceTable documents(kDocumentsTable, true, 1);
  db::Table& t = documents.table();
  // The identifier is compared after the seek so that only an exact match counts. LOCKREC gets no
  // table and is tried last, so the lock is asked for only once the right note is current.
  if (!documents.ok() || !documents.orders().seek(rt::Value(note)) || fieldOf(t, "DOKID").textOr() != note ||
      !LOCKREC(false, true, true)) {
    MYALERT(rt::Value("Brak noty odsetkowej."));
    return false;
  }
  const uint32_t record = t.recNo();
  // A note with anything settled keeps its amount and date. Both outcomes reach the unlock below,
  // and the message comes after it, so no lock is held while the user reads.
  bool changed = EQ(fieldOf(t, "ROZLICZONE"), rt::Value(0));
  if (changed) {
    putField(t, "WARTOSC", money(amount));
    putField(t, "DATA", rt::Value(rt::DATE()));
    t.commit();
  }
  t.unlock(record);
  if (!changed) MYALERT(rt::Value("Dokument rozliczony, zmiana noty niemożliwa."_cp852));
  return changed;
}

}  // namespace kvor
