/*
 * Moves amounts in the reports of table 67 and carries each change on into the opening balances of
 * later reports. RK1FIND books a new amount, adding a report when none starts on the reference
 * day, while WYRAMODIFY applies an altered document to the current report. Both collect record
 * numbers through an index first, lock them all with HeldReports and only then write, going back
 * to each record by its number. The date and rate routines work on whichever report is current in
 * table 67, so callers must position the table before calling them.
 */
#include "kvor/finance/cash_reports.h"

#include <cmath>
#include <vector>

#include "db/work_areas.h"
#include "kvor/base/money.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/locks.h"
#include "kvor/data/timed_retry.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/document_ids.h"
#include "kvor/finance/document_kinds.h"
#include "kvor/finance/rates.h"
#include "kvor/finance/service_table.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/message_line.h"
#include "kvor/screen/messages.h"
#include "os/clock.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

// Order numbers of table 67. A seek or walk works only under the order whose key has the same
// layout, so each routine sets its own first.
constexpr size_t kByIdent = 1;     // year + IDENT
constexpr size_t kByStart = 2;     // year + register + ODDATY
constexpr size_t kByRegister = 4;  // register + year + number
// Order of the documents table that MAXMINDOKDATE seeks by register, year and the last three
// characters of IDENT.
constexpr size_t kDocumentsByReport = 7;
constexpr int kEsc = 27;
// Upper bound for a quotient accepted by SETRKKURS. A closing balance close to zero can push the
// quotient beyond it, and the register's own rate is then used.
constexpr double kHighestRate = 9999999.99999999;

double round2(double x) { return XROUND(rt::Value(x, 8), rt::Value(2)).num(); }
double num(db::Table& t, std::string_view name) { return fieldOf(t, name).numOr(); }
std::string text(db::Table& t, std::string_view name) { return std::string(fieldOf(t, name).textOr()); }
rt::Date day(db::Table& t, std::string_view name) { return fieldOf(t, name).dateOr(); }
// Rounds the new sum, not just the delta, so fractions do not pile up over many changes. The
// record must be locked beforehand, and the commit is left to the caller.
void addTo(db::Table& t, std::string_view name, double delta) {
  putField(t, name, rt::Value(round2(num(t, name) + delta), 2));
}
std::string yearOf(rt::Date d) { return rt::LEFT(rt::DTOS(d), 4); }
// Pads as well as cuts, so that a two-character code still equals the three-character start of an
// IDENT and keeps seek keys aligned.
std::string registerOf(std::string_view ident) { return rt::PADR(rt::LEFT(ident, 3), 3); }

// The locks this routine took on table 67, let go at the end; others the caller holds stay.
class HeldReports {
 public:
  explicit HeldReports(db::Table& t) : t_(t) {}
  ~HeldReports() {
    for (uint32_t r : taken_) t_.unlock(r);
  }
  // A copy would release the same records a second time.
  HeldReports(const HeldReports&) = delete;
  HeldReports& operator=(const HeldReports&) = delete;
  // A lock without waiting; true when held (also when it was already).
  bool tryLock(uint32_t record) {
    // A lock that was there before is not noted in taken_, so the destructor leaves it to whoever
    // took it.
    if (t_.isLocked(record)) return true;
    if (!t_.lockRecord(record, true)) return false;
    taken_.push_back(record);
    return true;
  }
  void taken(uint32_t record) { taken_.push_back(record); }
  // Kept locked at the end; true when this routine took the lock.
  bool keep(uint32_t record) { return std::erase(taken_, record) > 0; }

 private:
  db::Table& t_;
  std::vector<uint32_t> taken_;
};

// The record numbers from the current one on while they belong to the register (and the year when
// one is given), in the controlling order.
std::vector<uint32_t> reportsFromHere(db::Table& t, const std::string& reg, const std::string& year = {}) {
  std::vector<uint32_t> records;
  for (; !t.eof(); t.skip(1)) {
    // The order keeps a register's reports together, so the first foreign record ends the group.
    // The table is left standing there, and callers must go back to a record themselves.
    if (registerOf(text(t, "IDENT")) != reg || (!year.empty() && yearOf(day(t, "ODDATY")) != year)) break;
    records.push_back(t.recNo());
  }
  return records;
}

// The next number of the register's reports in the year: one after the highest, 1 for the first.
int nextReportNumber(db::Table& t, db::OrderList& orders, const std::string& reg, const std::string& year) {
  orders.setOrder(kByIdent);
  // The 255 sorts after any number, so the seek lands just past the register's last report of the
  // year and one step back reaches it. An IDENT ending in 007 then gives 8.
  orders.seek(rt::Value(year + reg + char(255)), true);
  t.skip(-1);
  if (t.bof() || t.eof() || registerOf(text(t, "IDENT")) != reg || yearOf(day(t, "ODDATY")) != year) return 1;
  return static_cast<int>(rt::VAL(rt::RIGHT(text(t, "IDENT"), 3)).num()) + 1;
}

// A new report of the register from the reference date, numbered on from the year's last one and
// opening with the closing balances of the report before it.  It stays locked and current.
bool newReport(db::Table& t, db::OrderList& orders, HeldReports& held, const std::string& reg, rt::Date ref,
               rt::Date date) {
  const std::string year = yearOf(ref);
  // Must be worked out before the append, while the last numbered report is still the highest one.
  const int number = nextReportNumber(t, orders, reg, year);
  if (!ADDRECALL(false, true)) return false;
  const uint32_t record = t.recNo();
  held.taken(record);
  putField(t, "IDENT", rt::Value(reg + rt::PADL(std::to_string(number), 3, '0')));
  putField(t, "ODDATY", rt::Value(ref));
  t.commit();
  // Register and start date are already written, so the new record has its place in this order and
  // one step back meets the report before it. When that neighbour belongs to another register, or
  // there is none, both opening balances stay 0.
  orders.setOrder(kByStart);
  t.goTo(record);
  t.skip(-1);
  double opening = 0, openingSystem = 0;
  if (!t.bof() && !t.eof() && t.recNo() != record && registerOf(text(t, "IDENT")) == reg) {
    opening = num(t, "BILANS") + num(t, "WINIEN") - num(t, "MA");
    openingSystem = num(t, "BILANSS") + num(t, "WINIENS") - num(t, "MAS");
  }
  t.goTo(record);
  putField(t, "BILANS", rt::Value(round2(opening), 2));
  putField(t, "BILANSS", rt::Value(round2(openingSystem), 2));
  uint32_t latestRecord = 0;
  // Reads IDENT and ODDATY of the current record, so the new report must be current and already
  // filled in. The report then ends on the booking date or on its latest document, whichever is
  // later.
  const rt::Date latest = MAXMINDOKDATE(latestRecord).second;
  putField(t, "DODATY", rt::Value(latest > date ? latest : date));
  t.commit();
  return true;
}

// An Esc waiting in the key queue, taken out; any other waiting key is dropped.
bool escPressed() {
  if (!term::hasTerminal()) return false;
  const int key = keys().nextKey();
  if (key != 0) keys().inkey();
  return key == kEsc;
}

// Locks a report of the change, counting the budget PRNTF down on the message line while another
// workstation holds it; when the budget runs out or Esc is pressed the user may start it again.
bool lockWaiting(HeldReports& held, uint32_t record, const std::string& name) {
  MessageLineKeeper line;
  // Counted in whole tenths of a second, so the steps of 5 stay exact. A budget of 3 seconds gives
  // 30, which allows seven attempts, at 30, 25 and so on down to 0, before the question appears.
  const int budget = static_cast<int>(std::lround(lockBudget("PRNTF") * 10));
  int left = budget;
  for (;;) {
    if (held.tryLock(record)) return true;
    if (left <= 0 || escPressed()) {
      const std::string question = "Aktualny lub jeden z kolejnych " + name + "ów;"_cp852 +
                                   "jest aktualnie używany z innego stanowiska.;"_cp852 +
                                   "Kontynuować próbę zablokowania "_cp852 + name + "u,;" +
                                   "czy zrezygnować - rezygnacja spowoduje,;"_cp852 +
                                   "przerwanie wykonywanej operacji.";
      // Only the first answer restarts the countdown; any other result gives up, and the caller's
      // HeldReports then releases what was locked so far.
      if (MYALERT(rt::Value(question), rt::arrayOf({rt::Value("Kontynuacja"), rt::Value("Rezygnacja")})) != 1)
        return false;
      left = budget;
      continue;
    }
    if (term::hasTerminal())
      KOMENT("Proszę czekać na dostęp do zbioru "_cp852 + name + "ów ..."_cp852 + rt::STR(left / 10.0, 3, 1));
    os::clock().sleep(0.5);
    left -= 5;
  }
}

// The system currency's rate today: MOBWALSYST's, 1 when it names none or none is found.
double systemRate() {
  rt::Value code = rt::Variables::get("MOBWALSYST");
  double rate = 0;
  if (!code.isText() || rt::ALLTRIM(code.text()).empty() || !KURSPOBIERZ(rate, code.text())) return 1;
  return rate;
}

}  // namespace

std::pair<rt::Date, rt::Date> MAXMINDOKDATE(uint32_t& latestRecord) {
  latestRecord = 0;
  db::Table* report = workAreas().tableIn(kReportsTable);
  if (!report) return {};
  const std::string ident = text(*report, "IDENT");
  const std::string year = yearOf(day(*report, "ODDATY"));
  rt::Date earliest = day(*report, "ODDATY"), latest;
  ServiceTable documents(kDocumentsTable, false, kDocumentsByReport);
  if (!documents.ok()) return {earliest, latest};
  db::Table& d = documents.table();
  // The key puts the year between register and number: IDENT KA1007 in 2024 is sought as
  // KA12024007. The documents of one report therefore stand together, and the walk can stop at the
  // first that differs.
  documents.orders().seek(rt::Value(registerOf(ident) + year + rt::RIGHT(ident, 3)), true);
  for (; !d.eof(); d.skip(1)) {
    const rt::Date date = day(d, "DATA");
    if (text(d, "IDENT") != ident || yearOf(date) != year) break;
    // latest begins empty, so the first dated document replaces it. Among documents of the same
    // day the first one met stays in latestRecord.
    if (date > latest) {
      latest = date;
      latestRecord = d.recNo();
    }
    if (date < earliest) earliest = date;
  }
  return {earliest, latest};
}

bool RK1FIND(std::string_view registerCode, rt::Date date, std::string& reportIdent, bool wn, double amount,
             bool monthly, uint32_t* keptLock) {
  db::WorkAreas& areas = workAreas();
  if (!areas.used(kReportsTable) && !KVOROPEN(kReportsTable, {}, "HP")) return false;
  const int callerArea = areas.selected();
  areas.select(kReportsTable);
  db::Table& t = areas.current();
  db::OrderList& orders = areas.orders(kReportsTable);
  const size_t callerOrder = orders.order();
  // Monthly reports start on the first of the month: for the 17th, 17 days are taken off and 1 is
  // added.
  const rt::Date ref = monthly ? rt::Date{date.day - rt::DAY(date) + 1} : date;
  const std::string reg = registerOf(registerCode), year = yearOf(ref);
  bool ok = false;
  uint32_t target = 0;
  {
    HeldReports held(t);
    orders.setOrder(kByStart);
    // Starts at the first report from ref on, within its year. A report that began earlier is not
    // in the list, so the target has to start on ref itself.
    orders.seek(rt::Value(year + reg + rt::DTOS(ref)), true);
    std::vector<uint32_t> reports = reportsFromHere(t, reg, year);
    ok = true;
    // Every lock is taken before the closing marks are read, so no other workstation can close a
    // report between the check and the booking.
    for (uint32_t r : reports) ok = ok && held.tryLock(r);
    size_t later = 0;  // the first of the reports after the target
    // Runs backwards and through the whole list, since one closed report anywhere in it refuses
    // the booking. With starts on the 10th, 12th and 15th and ref the 10th, target is the first
    // and later is 1. With ref the 11th only two are listed, target stays 0, and later remains 0
    // because both follow the report about to be added.
    for (size_t i = reports.size(); ok && i-- > 0;) {
      t.goTo(reports[i]);
      if (!rt::ALLTRIM(text(t, "UZ_ZAMYK")).empty())
        ok = false;
      else if (target == 0 && day(t, "ODDATY") <= ref) {
        target = reports[i];
        later = i + 1;
      }
    }
    if (ok && target == 0) {
      ok = newReport(t, orders, held, reg, ref, date);
      target = t.recNo();
    }
    if (ok) {
      t.goTo(target);
      reportIdent = text(t, "IDENT");
      // An amount of 50 on WINIEN raises the closing balance, so later BILANS values rise by 50;
      // on MA they fall by 50. Only the columns in the register's own currency move here.
      addTo(t, wn ? "WINIEN" : "MA", amount);
      t.commit();
      for (size_t i = later; i < reports.size(); ++i) {
        t.goTo(reports[i]);
        addTo(t, "BILANS", wn ? amount : -amount);
        t.commit();
      }
      // Has to happen before held goes out of scope, which would release the target with the rest.
      if (keptLock) *keptLock = held.keep(target) ? target : 0;
    }
  }
  orders.setOrder(callerOrder);
  if (ok) t.goTo(target);
  areas.select(callerArea);
  return ok;
}

bool WYRAMODIFY(bool bank, const rt::Value& wn, rt::Date date, double oldAmount, double newAmount,
                double oldRate, double newRate, std::string& message, bool allowClosed) {
  db::WorkAreas& areas = workAreas();
  if (!areas.used(kReportsTable)) return false;
  const std::string name = bank ? "wyciąg"_cp852 : "raport";
  const std::string cannot = "Operacja niewykonywalna, ponieważ aktualny;"_cp852 + name;
  const int callerArea = areas.selected();
  areas.select(kReportsTable);
  db::Table& t = areas.current();
  // Gives the caller its work area back on every return path below.
  struct Reselect {
    db::WorkAreas& areas;
    int area;
    ~Reselect() { areas.select(area); }
  } reselect{areas, callerArea};
  if (!rt::ALLTRIM(text(t, "UZ_KSIE")).empty()) {
    message = cannot + " jest zaksięgowany !"_cp852;
    return false;
  }
  if (!allowClosed && !rt::ALLTRIM(text(t, "UZ_ZAMYK")).empty()) {
    message = cannot + " jest zamknięty !"_cp852;
    return false;
  }
  // The side comes as a value so that a document of unknown direction can be passed as nil and
  // refused before anything is locked.
  if (!wn.isLogical()) {
    message = wn.isNil() ? "Nierozpoznany dokument!" : "Błędny typ parametru"_cp852;
    return false;
  }
  const bool toWn = wn.logical();
  const uint32_t current = t.recNo();
  db::OrderList& orders = areas.orders(kReportsTable);
  const size_t callerOrder = orders.order();
  // With the register leading the key, the walk runs from the current report into following years
  // too. Going to the record again after the switch sets the starting point in this order.
  orders.setOrder(kByRegister);
  t.goTo(current);
  std::vector<uint32_t> reports = reportsFromHere(t, registerOf(text(t, "IDENT")));
  orders.setOrder(callerOrder);
  HeldReports held(t);
  for (uint32_t r : reports) {
    if (!lockWaiting(held, r, name)) {
      t.goTo(current);
      message = "Błąd blokady "_cp852 + name + "ów!"_cp852;
      return false;
    }
  }
  // Takes the current report off the release list, so it is still locked after a successful return
  // and the caller has to let it go.
  held.keep(current);
  const double sysRate = systemRate();
  const double change = round2(newAmount - oldAmount);
  // Each amount is converted at its own rate before subtracting, so a document whose rate alone
  // was altered can still move the system columns while change is 0.
  const double changeSystem =
      round2(KURS_KURS(rt::Value(newAmount, 2), rt::Value(newRate, 8), rt::Value(sysRate, 8)) -
             KURS_KURS(rt::Value(oldAmount, 2), rt::Value(oldRate, 8), rt::Value(sysRate, 8)));
  t.goTo(current);
  addTo(t, toWn ? "WINIEN" : "MA", change);
  addTo(t, toWn ? "WINIENS" : "MAS", changeSystem);
  uint32_t latestRecord = 0;
  const auto [earliest, latest] = MAXMINDOKDATE(latestRecord);
  // DODATY follows the documents and may move back as well as forward, whereas ODDATY is only ever
  // moved earlier, because earliest starts from its present value.
  putField(t, "DODATY", rt::Value(latestRecord == 0 || date > latest ? date : latest));
  if (date < earliest) putField(t, "ODDATY", rt::Value(date));
  // Derives the rate from the closing balances, so it must come after the turnovers are updated
  // and before the commit that stores it.
  SETKURSWYPL();
  t.commit();
  // Index 0 is the report already changed above. Going from 100 to 80 makes change -20: later
  // openings drop by 20 for WINIEN and rise by 20 for MA.
  for (size_t i = 1; i < reports.size(); ++i) {
    t.goTo(reports[i]);
    addTo(t, "BILANS", toWn ? change : -change);
    addTo(t, "BILANSS", toWn ? changeSystem : -changeSystem);
    SETKURSWYPL();
    t.commit();
  }
  t.goTo(current);
  return true;
}

double SETRKKURS() {
  db::Table* report = workAreas().tableIn(kReportsTable);
  if (!report) return 0;
  db::Table& t = *report;
  const double closing = num(t, "BILANS") + num(t, "WINIEN") - num(t, "MA");
  const double closingSystem = num(t, "BILANSS") + num(t, "WINIENS") - num(t, "MAS");
  // Closing balances of 200 and 850 in the system currency give 4.25. A zero balance is marked
  // with -1, which avoids the division and fails the range check below, as does a quotient from
  // balances of opposite sign.
  double rate = EQ(rt::Value::number(closing), rt::Value(0))
                    ? -1
                    : XROUND(rt::Value::number(closingSystem / closing), rt::Value(8)).num();
  if (rate > 0 && rate <= kHighestRate) return rate;
  std::string currency;
  double registerRate = 0;
  rate = WALUTAKASY(rt::LEFT(text(t, "IDENT"), 3), rt::Value(day(t, "ODDATY")), currency, registerRate)
             ? registerRate
             : 0;
  // WALUTAKASY fills in the currency even when it finds no rate, so a ZLN register gets 1 in that
  // case too.
  return rt::ALLTRIM(currency) == "ZLN" ? 1 : rate;
}

void SETKURSWYPL(const rt::Value& record) {
  db::Table* report = workAreas().tableIn(kReportsTable);
  if (!report) return;
  // The table stays on this record afterwards. The field is written without a commit, and the
  // record has to be locked by the caller.
  if (record.isNumber() && record.num() > 0) report->goTo(static_cast<uint32_t>(record.num()));
  const double rate = SETRKKURS();
  putField(*report, "KURS_WYPL", rt::Value(rate, 8));
}

bool WALUTAKASY(std::string_view registerCode, const rt::Value& date, std::string& currency, double& rate) {
  currency.clear();
  rate = 0;
  std::string found;
  {
    ServiceTable registers(kRegistersTable, false);
    if (!registers.ok()) return false;
    const std::string reg = registerOf(registerCode);
    // The kind letter leads the key, so a code present under both kinds resolves to the K entry.
    if (!registers.orders().seek(rt::Value("K" + reg)) && !registers.orders().seek(rt::Value("B" + reg)))
      return false;
    found = registers.field("WALUTA").textOr();
  }
  // Handed over untrimmed and before the rate lookup, so the caller learns the currency even when
  // the result is false.
  currency = found;
  return KURSPOBIERZ(rate, rt::ALLTRIM(found), date);
}

bool OK_DO_RAP() {
  db::Table* document = workAreas().tableIn(kDocumentsTable);
  if (!document) return false;
  const std::string kind = text(*document, "RODZAJ");
  const std::string key = yearOf(day(*document, "DATA")) + text(*document, "IDENT");
  ServiceTable reports(kReportsTable, false, kByIdent);
  if (!reports.ok()) return false;
  // A document of another kind, or one whose report does not exist yet, is not held back by any
  // report.
  if (!kindIn(kind, kCashKinds) || !reports.orders().seek(rt::Value(key))) return true;
  return rt::ALLTRIM(reports.field("UZ_KSIE").textOr()).empty() &&
         rt::ALLTRIM(reports.field("UZ_ZAMYK").textOr()).empty();
}

}  // namespace kvor
