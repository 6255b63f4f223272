/*
 * Checks a payment against the two documents it settles, books it, and deletes a cash document's
 * postings. OK_ZAPL compares amounts without writing, and DZ_ZAPL does not repeat that comparison,
 * so a caller wanting the limit kept asks OK_ZAPL first. Both move one documents table between the
 * two records, while the link is whatever record is current in its work area. KAS_STPOZ starts
 * from the current document and rebuilds the key of its postings.
 */
#include "kvor/finance/payments.h"

#include <cmath>
#include <vector>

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
#include "rt/numbers.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr int kLinksTable = 66;
constexpr int kPostingsTable = 69;

double num(db::Table& t, std::string_view name) { return fieldOf(t, name).numOr(); }
rt::Value money(double x) { return XROUND(rt::Value(x, 8), rt::Value(2)); }
// Rounds the new sum, not just the added amount, so binary fractions do not pile up over many
// payments.
void addTo(db::Table& t, std::string_view name, double delta) {
  putField(t, name, money(num(t, name) + delta));
}
bool zero(double x) { return EQ(rt::Value::number(x), rt::Value(0)); }

// Whether settling the amount keeps the document within its value (at 2 decimals).
bool fits(db::Table& documents, uint32_t record, double amount) {
  // Absolute values let negative documents be settled too: with WARTOSC -100 and ROZLICZONE -60,
  // an amount of -40 gives 100 against 100 and fits, while -41 gives 101 and does not.
  documents.goTo(record);
  if (documents.eof()) return false;
  return GE(rt::Value::number(std::fabs(num(documents, "WARTOSC"))),
            rt::Value::number(std::fabs(num(documents, "ROZLICZONE") + amount)));
}

// The administrator's payment that brings the link's value, on either side, to zero.
bool administratorClears(double amount1, double amount2) {
  // An empty setting is refused before the identifiers are compared, so a blank USER_IDENT cannot
  // match it. One side reaching zero is enough, as WARTOSC 50 with amount1 -50.
  const std::string administrator = rt::ALLTRIM(paymentAdministrator());
  if (administrator.empty() || USER_LEVEL() != 0 || rt::ALLTRIM(USER_IDENT()) != administrator) return false;
  db::Table* link = workAreas().tableIn(kLinksTable);
  return link && (zero(num(*link, "WARTOSC") + amount1) || zero(num(*link, "WARTOSCDO") + amount2));
}

// The text of document 1 as the payment's text asks, by the mode.
void applyText(db::Table& document, const std::string& text, int textMode) {
  const bool clear = rt::UPPER(rt::ALLTRIM(text)) == "ZA";
  const std::string wanted = clear ? std::string() : rt::ALLTRIM(text);
  const std::string now(fieldOf(document, "TRESC").textOr());
  bool write = false;
  switch (textMode) {
    case 2:
      write = true;
      break;
    case 3:
      if (rt::ALLTRIM(now) != wanted) {
        const std::string question =
            clear ? "Wyczyścić pole treść"_cp852 : "Zmienić pole treść na:;"_cp852 + wanted;
        write = MYALERT(rt::Value(question), rt::arrayOf({rt::Value("Tak"), rt::Value("Nie")})) == 1;
      }
      break;
    default:
      write = rt::ALLTRIM(now).empty();
      break;
  }
  if (write) putField(document, "TRESC", rt::Value(wanted));
}

}  // namespace

std::string paymentAdministrator() {
#ifdef KVOR_PAYMENT_ADMINISTRATOR
  return KVOR_PAYMENT_ADMINISTRATOR;
#else
  return {};
#endif
}

bool OK_ZAPL(uint32_t document1, uint32_t document2, double amount1, double amount2) {
  if (administratorClears(amount1, amount2)) return true;
  bool ok = false;
  {
    ServiceTable documents(kDocumentsTable, true, 0);
    ok = documents.ok() && fits(documents.table(), document1, amount1) &&
         fits(documents.table(), document2, amount2);
  }
  if (!ok)
    MYALERT(rt::Value(
        "Zapłata przekracza wartość dokumentu.;Prawdopodobnie dokument został już rozliczony."_cp852));
  return ok;
}

bool DZ_ZAPL(uint32_t document1, uint32_t document2, double amount1, double amount2, double rateDifference,
             const rt::Value& accounts, std::string& text, int textMode, const rt::Value& cargo) {
  db::Table* link = workAreas().tableIn(kLinksTable);
  if (!link) return false;
  ServiceTable documents(kDocumentsTable, true, 0);
  if (!documents.ok()) return false;
  db::Table& d = documents.table();
  // Both documents are locked first, so that what is added to is what they hold now.
  std::vector<uint32_t> taken;
  // A record already locked is skipped and left out of taken, so a lock the caller holds outlives
  // this function, and one document given twice is locked once. The loop ends on document 2, hence
  // the goTo before document 1 is changed.
  for (uint32_t record : {document1, document2}) {
    d.goTo(record);
    if (d.isLocked(record)) continue;
    if (d.eof() || !LOCKREC(false, true, true)) {
      for (uint32_t r : taken) d.unlock(r);
      return false;
    }
    taken.push_back(record);
  }
  addTo(*link, "WARTOSC", amount1);
  addTo(*link, "WARTOSCDO", amount2);
  addTo(*link, "ROZNICAKUR", rateDifference);
  putField(*link, "UZ_ZMIANA", rt::Value(USER_STR()));
  link->commit();
  d.goTo(document1);
  addTo(d, "ROZLICZONE", amount1);
  // A sum back at zero, as 150 with a payment of -150, must be noticed before the steps below:
  // applyText then sees "ZA" and a passed cargo can still replace the blank one.
  if (zero(num(d, "ROZLICZONE"))) {
    text = "ZA";
    putField(d, "D_CARGO", rt::Value(""));
  }
  if (cargo.isText()) putField(d, "D_CARGO", cargo);
  if (kindIn(std::string(fieldOf(d, "RODZAJ").textOr()), kCashKinds) && !rt::ALLTRIM(text).empty())
    applyText(d, text, textMode);
  if (accounts.isArray()) {
    const char* names[] = {"RODZOP", "KONTO_P", "KONTO_4"};
    // Elements count from 1; a shorter array or a non-text element leaves the matching field as it
    // is.
    for (size_t i = 0; i < 3 && i < accounts.array()->size(); ++i)
      if (const rt::Value& v = accounts.array()->get(i + 1); v.isText()) putField(d, names[i], v);
  }
  d.commit();
  d.goTo(document2);
  addTo(d, "ROZLICZONE", amount2);
  d.commit();
  for (uint32_t r : taken) d.unlock(r);
  return true;
}

bool KAS_STPOZ() {
  db::Table* document = workAreas().tableIn(kDocumentsTable);
  if (!document) return false;
  const std::string ident = rt::PADR(fieldOf(*document, "IDENT").textOr(), 6);
  const std::string reg = rt::LEFT(ident, 3);
  std::string letter;
  {
    ServiceTable registers(kRegistersTable, false);
    if (!registers.ok()) return false;
    if (registers.orders().seek(rt::Value("B" + reg)))
      letter = "B";
    else if (registers.orders().seek(rt::Value("K" + reg)))
      letter = "K";
  }
  // Without a register the key would be a bare "M", the beginning of other documents' postings.
  if (letter.empty()) return false;
  // For a bank register, IDENT "ABC01", a date in 1998 and RAPORTLP 12, the parts are "B", "1998",
  // "ABC01 " and "12" right-aligned in 6; the padding is part of the key.
  const std::string key = letter + rt::LEFT(rt::DTOS(fieldOf(*document, "DATA").dateOr()), 4) + ident +
                          rt::STR(fieldOf(*document, "RAPORTLP").numOr(), 6);
  ServiceTable postings(kPostingsTable, false);
  if (!postings.ok() || !LOCKFILE()) return false;
  db::Table& p = postings.table();
  // Seeks afresh after each deletion, so the loop does not depend on where the changed record now
  // stands in the order. Each pass must put its record out of the key's reach, or the seek would
  // find it again.
  while (postings.orders().seek(rt::Value(key))) {
    REJZMIA_ZAP({}, "K");
    CZYSCREK();
    p.markDeleted();
    p.commit();
  }
  p.unlockAll();
  return true;
}

}  // namespace kvor
