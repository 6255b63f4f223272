/*
 * Answers small questions about documents and users for the settlement code. Most helpers read the
 * current record of a work area, so the caller has to position it first; ALLOWKOBR can also look a
 * document up by identifier and then gives the position back. USERID works from a list of users
 * kept in memory for the life of the program and read again when a number is missing from it. The
 * two seeks share seekIn and differ only in what counts as success.
 */
#include "kvor/finance/settlement_helpers.h"

#include <utility>
#include <vector>

#include "db/work_areas.h"
#include "kvor/base/bits.h"
#include "kvor/base/current_user.h"
#include "kvor/base/money.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/document_ids.h"
#include "kvor/finance/document_kinds.h"
#include "kvor/finance/service_table.h"
#include "kvor/screen/messages.h"
#include "rt/numbers.h"
#include "rt/strings.h"
#include "term/terminal.h"

namespace kvor {

namespace {

constexpr int kUsersTable = 3;
constexpr int kLinksTable = 66;
constexpr int kFinanceSystem = 3;

std::string text(db::Table& t, std::string_view name) { return std::string(fieldOf(t, name).textOr()); }
bool blank(const std::string& s) { return rt::ALLTRIM(s).empty(); }

// Pairs of user number and identifier, filled by readUsers and shared by all calls of USERID.
std::vector<std::pair<std::string, std::string>>& userIdentifiers() {
  static std::vector<std::pair<std::string, std::string>> users;
  return users;
}

bool readUsers() {
  ServiceTable users(kUsersTable, true, 0, "HO");
  // Checked before the list is cleared, so a failed open leaves the earlier list in place.
  if (!users.ok()) return false;
  auto& list = userIdentifiers();
  list.clear();
  db::Table& t = users.table();
  for (t.goTop(); !t.eof(); t.skip(1)) list.emplace_back(text(t, "NR_UZYTK"), text(t, "IDENT"));
  return true;
}

// The pointer leads into the shared list and is good only until readUsers fills it again.
const std::string* identifierOf(const std::string& number) {
  for (const auto& [nr, ident] : userIdentifiers())
    if (nr == number) return &ident;
  return nullptr;
}

bool seekIn(size_t order, const rt::Value& key, bool soft) {
  db::WorkAreas& areas = workAreas();
  if (!areas.used()) return false;
  db::OrderList& orders = areas.orders();
  const size_t kept = orders.order();
  if (order > orders.count()) return false;
  orders.setOrder(order);
  // With the keys 10 and 20, a soft seek for 15 stops at 20 and counts as success, while a hard
  // one fails. The end is tested before the order is put back; the record is not put back, so the
  // caller works on where the seek stopped.
  const bool found = orders.seek(key, soft);
  const bool atEnd = areas.current().eof();
  orders.setOrder(kept);
  return soft ? !atEnd : found;
}

}  // namespace

uint32_t ALLOWKOBR(const std::optional<std::string>& identifier) {
  uint32_t flags = BNEW();
  if (!workAreas().used(kDocumentsTable)) return flags;
  // The current record of the documents table is the one asked about unless an identifier is given.
  ServiceTable documents(kDocumentsTable, true, identifier ? 1 : workAreas().orders(kDocumentsTable).order());
  db::Table& t = documents.table();
  if (identifier && (!documents.orders().seek(rt::Value(*identifier)) || text(t, "DOKID") != *identifier))
    return flags;
  if (t.eof() || t.deleted()) return flags;
  // Both UZ_EMISJA and UZ_ZAMYK have to be blank; a document of another kind gets no flag.
  if (kindIn(text(t, "RODZAJ"), kCashKinds) && blank(text(t, "UZ_EMISJA")) && blank(text(t, "UZ_ZAMYK")))
    flags = BON(flags, kCashChangeAllowed);
  return flags;
}

std::string USERID(const rt::Value& number) {
  const std::string given = number.isNumber() ? rt::STR(number) : std::string(number.textOr());
  // User numbers are compared as texts 2 wide, so the number 7 is looked up as " 7".
  const std::string nr = rt::PADL(rt::ALLTRIM(given), 2);
  const std::string* found = identifierOf(nr);
  // An unknown number reads the table again, which finds users added since the last reading. A
  // blank number does so only while the list is empty.
  if (!found && (userIdentifiers().empty() || !blank(nr))) {
    if (!readUsers()) return {};
    found = identifierOf(nr);
  }
  if (found) return *found;
  const auto& users = userIdentifiers();
  // The question marks are as many as the first user's identifier is long, so columns keep their
  // width.
  return std::string(users.empty() ? 0 : users.front().second.size(), '?');
}

std::string IDDOKUM(bool original) {
  db::Table* document = workAreas().tableIn(kDocumentsTable);
  if (!document) return {};
  db::Table& t = *document;
  if (kindIn(text(t, "RODZAJ"), kCashKinds)) {
    const std::string ident = rt::UPPER(rt::PADR(text(t, "IDENT"), 6));
    const std::string shown =
        ident.substr(0, 3) + "/" + ident.substr(3, 3) + "/" +
        rt::PADL(std::to_string(static_cast<long long>(fieldOf(t, "RAPORTLP").numOr())), 6, '0') +
        rt::SPACE(7);
    return original ? shown + rt::SPACE(6) : shown;
  }
  return text(t, "IDENT") + " " + text(t, original ? "ORYGINAL" : "DOKUMENT");
}

int RKB_USER_LEVEL() {
  // The level is read for the system set at the time, so the finance system is set for one call
  // and the running one put back.
  const int running = USER_SYSTEM();
  USER_SYSTEM(rt::Value(kFinanceSystem));
  const int level = USER_LEVEL();
  USER_SYSTEM(rt::Value(running));
  return level;
}

void UPGR440() {
  if (!KVOROPEN(kLinksTable, {}, "XP")) return;
  db::Table& t = *workAreas().tableIn(kLinksTable);
  for (t.goTop(); !t.eof(); t.skip(1))
    if (EQ(fieldOf(t, "WARTOSCDO"), rt::Value(0)) && EQ(fieldOf(t, "ROZNICAKUR"), rt::Value(0)) &&
        term::hasTerminal())
      CMT("przelicza");
  workAreas().close(kLinksTable);
}

bool SOFTSEEK(size_t order, const rt::Value& key) { return seekIn(order, key, true); }
bool HARDSEEK(size_t order, const rt::Value& key) { return seekIn(order, key, false); }

}  // namespace kvor
