#include "kvor/start/user_login.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/whole_file.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/locks.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/regions.h"
#include "kvor/start/help.h"
#include "kvor/start/module_list.h"
#include "kvor/start/password_hash.h"
#include "kvor/start/program_end.h"
#include "kvor/start/shell_registry.h"
#include "kvor/start/start_failure.h"
#include "os/atomic_write.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/hot_keys.h"
#include "term/keys.h"
#include "term/terminal.h"
#include "ui/get.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr int kAttempts = 5;
constexpr int kIdentifierWidth = 8;
constexpr double kWarningTone = 3000;

rt::Value field(db::Table& t, std::string_view name) {
  int i = t.fieldIndex(name);
  return i < 0 ? rt::Value() : t.get(i);
}

db::Table& usersTable() { return *workAreas().tableIn(kUsersTable); }

// The work area selected before, selected again whatever way the caller leaves.
class KeepSelectedArea {
 public:
  KeepSelectedArea() : area_(workAreas().selected()) {}
  ~KeepSelectedArea() {
    if (area_ > 0) workAreas().select(area_);
  }
  KeepSelectedArea(const KeepSelectedArea&) = delete;
  KeepSelectedArea& operator=(const KeepSelectedArea&) = delete;

 private:
  int area_;  // the area to select again
};

void warningTone() {
  if (term::hasTerminal()) term::terminal().tone(kWarningTone, 2);
}

void resetColourAndClear() {
  if (!term::hasTerminal()) return;
  scr().setColour("W/N");
  scr().clearAll();
}

void message(const std::string& text) {
  if (term::hasTerminal()) MYALERT(rt::Value(text));
}

long long storedHash(const rt::ArrayRef& record) { return static_cast<long long>(record->at(4).numOr(0)); }
std::string recordText(const rt::ArrayRef& record, size_t n) {
  return record->at(n).isText() ? record->at(n).text() : std::string();
}
uint32_t recordRow(const rt::ArrayRef& record) { return static_cast<uint32_t>(record->at(8).numOr(0)); }
bool hasNoPassword(const rt::ArrayRef& record) {
  return storedHash(record) == H_CHKSUM("", recordText(record, 1));
}
bool passwordMatches(const rt::ArrayRef& record, std::string_view password) {
  return hasNoPassword(record) || storedHash(record) == H_CHKSUM(password, recordText(record, 1));
}

// LAST_ID.CFG holds one identifier; anything far larger is no such file.
constexpr uint64_t kLastIdentifierLimit = 64 * 1024;

// The identifier offered first: LAST_ID.CFG, of which only the printable part of the field's width
// counts (the file may hold anything).
std::string lastIdentifier() {
  auto text = readWholeFile(kLastIdentifierFile, kLastIdentifierLimit);
  std::string id;
  if (text.ok())
    for (char c : text.value) {
      if (static_cast<unsigned char>(c) < 32 || id.size() == kIdentifierWidth) break;
      id += c;
    }
  return rt::PADR(id, kIdentifierWidth);
}

// A line of the form that is shown but never entered.
rt::Value shownLine(int row, const std::string& text) {
  auto block = rt::makeBlock([text](rt::Args&) { return rt::Value(text); });
  auto line = std::make_shared<ui::Get>(row, 0, block, "CSHOWN");
  line->preBlock = rt::makeBlock([](rt::Args&) { return rt::Value(false); });
  return rt::Value(line);
}

// The identifier dialog; nothing after Esc.
rt::Value askIdentifier(std::string offered) {
  std::string value = std::move(offered);
  auto block = rt::makeBlock([&value](rt::Args& args) {
    if (args.count() > 0 && args[0].isText()) value = args[0].text();
    return rt::Value(value);
  });
  BGetRef get = GETNEW(0, 7, block, "CIDENT", "@K@!");
  GETCARGOPREPARE(*get, rt::Value("_PASSIDENT"));
  AlertOptions options;
  options.help = rt::Value("_PASSIDENT");
  int answer =
      MYALERT(rt::Value("Podaj identyfikator użytkownika;"_cp852),
              rt::Value(rt::Array::of(
                  {rt::Value(get), shownLine(2, rt::REPLICATE("─"_cp852, 25)),
                   shownLine(3, "Aktualna data: "_cp852 + rt::formatDate(rt::DATE(), "yyyy.mm.dd", true))})),
              options);
  if (answer == 0) return {};
  return rt::Value(value);
}

// The sixth attempt: the program ends before anything else is asked.
[[noreturn]] void refuseIntruder() {
  workAreas().closeAllExcept({});
  if (term::hasTerminal()) {
    scr().clearAll();
    scr().put(1, 0, "U W A G A !!! - Próba uruchomienia programu przez osobę nieupoważnioną"_cp852);
    warningTone();
  }
  resetColourAndClear();
  // A refused login is a failure, whatever ends it: the exit code says so.
  throw ProgramEnd{kExitStartFailed, "próba uruchomienia programu przez osobę nieupoważnioną"_cp852};
}

// Lets go of the previous user's row once the new one holds its own.
void releaseRow(uint32_t previous, uint32_t now) {
  if (previous > 0 && previous != now) usersTable().unlock(previous);
}

// After wrong data: the tone and the question whether to log in as someone else ("Tak" resets the
// colour for the caller to go back).
bool wantsAnotherUser() {
  warningTone();
  int answer =
      MYALERT(rt::Value("Podałeś błędne dane !;Czy chcesz zalogować się;jako inny użytkownik?"_cp852),
              rt::Value(rt::Array::of({rt::Value("Nie"), rt::Value("Tak")})));
  if (answer != 2) return false;
  if (term::hasTerminal()) scr().setColour("W/N");
  return true;
}

enum class Attempt { Success, Retry, Fail };

// The row lock makes the login, with or without a login record under this shell instance: two
// programs can never both hold one user.
Attempt takeUser(const rt::ArrayRef& candidate, const rt::ArrayRef& previous, int module,
                 bool identifierPassed) {
  std::string id = recordText(candidate, 2);
  uint32_t previousRow = recordRow(previous);
  db::Table& users = usersTable();
  workAreas().select(kUsersTable);
  const uint32_t row = recordRow(candidate);
  users.goTo(row);
  // A row this program holds already is its own user's, and so are his records.
  const bool ownRow = users.isLocked(row);
  if (LOCKREC(false, false, true)) {
    // Every login through this dialog holds its user's row for the whole run: a record of a user
    // whose row was free was left by a program that ended without its clean-up.
    if (!ownRow && ISUSERLOGGED(id)) clearAbandonedLogins(id);
    users.put(users.fieldIndex("NRMOD"), rt::Value(module));
    users.commit();
    os::rewriteFile(kLastIdentifierFile, id);
    H_SETGET(rt::Value(candidate));
    releaseRow(previousRow, row);
    return Attempt::Success;
  }
  H_SETGET(rt::Value(previous));
  if (!identifierPassed) {
    message("Błąd podczas logowania. Prawdopodobnie użytkownik już pracuje."_cp852);
    return Attempt::Retry;
  }
  MSGEXCLAMATION(rt::Value("Prawdopodobnie użytkownik już pracuje."_cp852),
                 rt::Value("Błąd logowania"_cp852));
  return Attempt::Fail;
}

}  // namespace

bool OPENUSER() {
  if (workAreas().used(kUsersTable)) return true;
  int selected = workAreas().selected();
  bool opened = KVOROPEN(kUsersTable);
  if (selected > 0) workAreas().select(selected);
  if (!opened) resetColourAndClear();
  return opened;
}

rt::ArrayRef userRecordOfRow(db::Table& users) {
  return rt::Array::of({field(users, "NR_UZYTK"), rt::Value(rt::ALLTRIM(field(users, "IDENT").textOr())),
                        rt::Value(rt::ALLTRIM(field(users, "NAZWISKO").textOr())), field(users, "HASLO"),
                        field(users, "UPR"), field(users, "KATALOG"), rt::Value(6),
                        rt::Value(static_cast<long long>(users.recNo())), field(users, "WYDRUK"),
                        field(users, "AKTYWNY")});
}

namespace {
// A deleted row is nobody, whatever SET DELETED says while the table is read.
bool activeRow(db::Table& users) { return !users.deleted() && field(users, "AKTYWNY").logicalOr(false); }
}  // namespace

bool findActiveUser(db::Table& users, std::string_view identifier) {
  std::string wanted = rt::ALLTRIM(identifier);
  if (wanted.empty()) return false;
  auto& orders = workAreas().orders(kUsersTable);
  if (orders.count() > 0) orders.setOrder(1);
  for (users.goTop(); !users.eof(); users.skip(1))
    if (rt::ALLTRIM(field(users, "IDENT").textOr()) == wanted && activeRow(users)) return true;
  return false;
}

bool anyActiveUser(db::Table& users) {
  const uint32_t before = users.recNo();
  bool found = false;
  for (uint32_t row = 1; row <= users.recCount() && !found; ++row) {
    users.goTo(row);
    found = activeRow(users);
  }
  users.goTo(before);
  return found;
}

std::string usersTablePath() {
  std::optional<TableDefinition> def = KVORFILE(kUsersTable);
  return def ? dbfPathOf(KVORPREPARE(*def)) : std::string();
}

std::string usersTableProblem() {
  std::string dbf = usersTablePath();
  std::string what = os::exists(dbf) ? "Zbiór użytkowników jest uszkodzony albo niedostępny:;"_cp852
                                     : "Brak zbioru użytkowników:;"_cp852;
  return what + pathForUser(dbf) + ";Nikt nie może się zalogować - program kończy pracę."_cp852;
}

bool H_CHECK(bool skipRights, const rt::Value&, const rt::Value& module, const rt::Value& identifier,
             const rt::Value& password) {
  if (module.isNumber()) USER_SYSTEM(module);
  const rt::ArrayRef previous = H_SETGET();
  KeepSelectedArea keepArea;
  if (!OPENUSER()) failStart(usersTableProblem());
  const bool identifierPassed = identifier.isText();
  const bool passwordPassed = password.isText();
  std::string offered = lastIdentifier();

  for (int attempt = 1;; ++attempt) {
    if (attempt > kAttempts) refuseIntruder();
    rt::Value id = identifierPassed ? identifier : askIdentifier(offered);
    if (!id.isText()) return false;
    offered = rt::PADR(id.text(), kIdentifierWidth);

    db::Table& users = usersTable();
    bool right = false;
    rt::ArrayRef candidate;
    if (findActiveUser(users, id.text())) {
      candidate = userRecordOfRow(users);
      if (hasNoPassword(candidate)) {
        right = true;
      } else {
        rt::Value typed = passwordPassed
                              ? password
                              : H_GETBOXED(rt::ALLTRIM(id.text()) + " podaj hasło"_cp852, {}, "_PASSCHECK");
        right = typed.isText() && passwordMatches(candidate, typed.text());
      }
    }

    if (right) {
      H_SETGET(rt::Value(candidate));
      if (!skipRights && !USER_RIGHT(5)) {
        warningTone();
        if (!identifierPassed)
          message("Użytkownik nr:"_cp852 + rt::ALLTRIM(recordText(candidate, 1)) + ", " +
                  recordText(candidate, 3) + " (" + recordText(candidate, 2) + ");BRAK UPRAWNIEŃ"_cp852);
        H_SETGET(rt::Value(previous));
        continue;
      }
      Attempt a = takeUser(candidate, previous, USER_SYSTEM(), identifierPassed);
      if (a == Attempt::Success) return true;
      if (a == Attempt::Fail) return false;
      continue;
    }

    H_SETGET(rt::Value(previous));
    if (identifierPassed && passwordPassed) return false;
    if (wantsAnotherUser()) return false;
  }
}

bool HASLO(const rt::Value& module) {
  if (module.isNumber()) USER_SYSTEM(module);
  if (USER_SYSTEM() == 0) message("Nie zainicjowane hasła"_cp852);
  if (!H_CHECK()) {
    resetColourAndClear();
    throw ProgramEnd{kExitStartFailed, "logowanie do modułu nie powiodło się"_cp852};
  }
  return true;
}

rt::Value H_GETBOXED(const std::string& prompt, const rt::Value&, const std::string& helpKey, int maxLength) {
  const int n = std::max(maxLength, 1);
  const int width = std::max(n, static_cast<int>(prompt.size()));
  const int top = scr().maxRow() / 2 - 4;
  const int left = std::max((79 - width) / 2 - 3, 0);
  DLGALERTPROLOG(top, left, 4, width + 1,
                 rt::Variables::get("C_K").isText() ? rt::Variables::get("C_K") : rt::Value());
  rt::Value helpItem = GETHELPITEM(rt::Value(helpKey));
  DISPHELPLINE(helpItem);
  scr().put(1, 1, prompt);
  const int entryColumn = std::max((static_cast<int>(prompt.size()) - n) / 2 + 1, 0);
  std::string typed;  // the characters typed, blanks kept in place until a later key moves past them
  auto show = [&] {
    scr().put(3, entryColumn, rt::PADR(std::string(typed.size(), '*'), n), variablePair("C_I1", "N/W"));
  };
  rt::Value result;
  for (;;) {
    show();
    int key = keys().inkey(0);
    if (key == term::K_ESC) break;
    if (key == term::K_ENTER) {
      result = rt::Value(rt::ALLTRIM(typed));
      break;
    }
    if (key == term::K_F1) {
      DISPHELPTEXT(helpItem);
    } else if (key == term::K_BS) {
      if (!typed.empty()) typed.pop_back();
    } else if (key >= 32 && key <= 254 && key != 127 && static_cast<int>(typed.size()) < n) {
      // A new character goes in front of the blanks already typed: the suite's stored hashes were
      // made from the typed characters without their blanks.
      size_t blanks = typed.size() - rt::RTRIM(typed).size();
      typed.insert(typed.size() - blanks, 1, static_cast<char>(key));
    }
  }
  DLGALERTEPILOG();
  return result;
}

bool CHKPASSWD(std::string_view password) { return passwordMatches(H_SETGET(), password); }

bool SPRHASLO() {
  rt::ArrayRef user = H_SETGET();
  if (hasNoPassword(user)) return true;
  rt::Value typed = H_GETBOXED(rt::ALLTRIM(recordText(user, 2)) + " podaj hasło"_cp852, {}, "_PASSCHECK");
  return typed.isText() && passwordMatches(user, typed.text());
}

bool H_SETPASSWD(std::string_view password) {
  KeepSelectedArea keepArea;
  if (!OPENUSER()) return false;
  rt::ArrayRef user = H_SETGET();
  db::Table& users = usersTable();
  workAreas().select(kUsersTable);
  users.goTo(recordRow(user));
  if (users.eof() || !LOCKREC(false, false, true)) return false;
  long long hash = H_CHKSUM(password, recordText(user, 1));
  users.put(users.fieldIndex("HASLO"), rt::Value(hash));
  users.commit();
  user->at(4) = rt::Value(hash);
  return true;
}

void USTHASLO() {
  KeepSelectedArea keepArea;
  if (!OPENUSER()) return;
  std::string id = USER_IDENT();
  db::Table& users = usersTable();
  if (!findActiveUser(users, id)) {
    message("Brak użytkownika "_cp852 + id +
            " w zbiorze użytkowników,;nowe hasło nie zostało zapisane !"_cp852);
    return;
  }
  rt::ArrayRef row = userRecordOfRow(users);
  if (!hasNoPassword(row)) {
    rt::Value old = H_GETBOXED(id + " podaj hasło"_cp852, {}, "_PASSCHECK");
    if (!old.isText()) return;
    if (!passwordMatches(row, old.text())) {
      message("Nie jesteś uprawniony do zmiany hasła."_cp852);
      return;
    }
  }
  rt::Value first = H_GETBOXED(id + " podaj NOWE hasło"_cp852, {}, "_PASSNEW");
  if (!first.isText()) return;
  rt::Value second = H_GETBOXED(id + " podaj NOWE hasło w celu weryfikacji"_cp852, {}, "_PASSVER");
  if (!second.isText()) return;
  if (first.text() != second.text()) {
    message(id + " podałeś różne hasła,;nowe hasło nie zostało zapisane."_cp852);
    return;
  }
  workAreas().select(kUsersTable);
  if (!LOCKREC(false, false, true)) return;
  long long hash = H_CHKSUM(first.text(), recordText(row, 1));
  users.put(users.fieldIndex("HASLO"), rt::Value(hash));
  users.commit();
  H_SETGET()->at(4) = rt::Value(hash);
  message(id + " masz nowe hasło;;NIE ZAPOMNIJ !"_cp852);
}

bool HASLO0() {
  rt::ArrayRef user = H_SETGET();
  if (recordText(user, 2).empty()) return true;
  if (hasNoPassword(user)) {
    message("Nie możesz zablokować programu;ponieważ nie masz ustawionego hasła"_cp852);
    return true;
  }
  rt::Value saved = SSCREEN();
  scr().clearAll();
  for (;;) {
    rt::Value typed =
        H_GETBOXED("BLOKADA - "_cp852 + recordText(user, 2) + " podaj hasło"_cp852, {}, "_PASSBLOCK");
    if (typed.isText() && passwordMatches(user, typed.text())) break;
    if (wantsAnotherUser()) return false;
  }
  RSCREEN(saved);
  return true;
}

namespace {
// One line of the logged-in users' list and its {number, identifier, name}.
void listUser(db::Table& users, rt::ArrayRef& listed, std::vector<std::string>& lines) {
  std::string number(field(users, "NR_UZYTK").textOr());
  std::string ident = rt::ALLTRIM(field(users, "IDENT").textOr());
  std::string name = rt::ALLTRIM(field(users, "NAZWISKO").textOr());
  listed->add(rt::Value(rt::Array::of({rt::Value(number), rt::Value(ident), rt::Value(name)})));
  lines.push_back(number + " " + ident + " " + name + " " +
                  SYSNAME(rt::Value(static_cast<int>(field(users, "NRMOD").numOr(0)))));
}
}  // namespace

rt::ArrayRef AKTUZ(bool quiet) {
  // Ctrl+O runs this from any key wait; its own list must not start it again.
  std::optional<term::HotKeyPause> pause;
  if (term::hasTerminal()) pause.emplace(keys().hotKeys(), -50, 430);
  rt::ArrayRef listed = rt::Array::make();
  std::vector<std::string> lines;
  {
    KeepSelectedArea keepArea;
    const bool wasOpen = workAreas().used(kUsersTable);
    if (!OPENUSER()) return listed;
    db::Table& users = usersTable();
    workAreas().select(kUsersTable);
    auto& orders = workAreas().orders(kUsersTable);
    // The row the open table stands on is normally the user's own: he comes first in the list.
    const bool ownRowFirst = wasOpen && !users.eof();
    if (ownRowFirst) listUser(users, listed, lines);
    const uint32_t kept = ownRowFirst ? users.recNo() : 0;
    if (orders.count() > 0) orders.setOrder(1);
    if (!ownRowFirst) users.goTop();
    const uint32_t back = ownRowFirst ? kept : users.recNo();
    for (users.goTop(); !users.eof(); users.skip(1)) {
      uint32_t row = users.recNo();
      // Rows this program holds (the login's among them) are not someone else's and keep their
      // locks; a row locked by nobody is let go again at once.
      if ((ownRowFirst && row == kept) || users.isLocked(row)) continue;
      if (users.lockRecord(row, true)) {
        users.unlock(row);
        continue;
      }
      listUser(users, listed, lines);
    }
    users.goTo(back);
  }
  if (!quiet && term::hasTerminal()) {
    rt::ArrayRef items = rt::Array::make();
    for (const auto& l : lines) items->add(rt::Value(l));
    AlertOptions options;
    options.fifth = rt::Value(1);
    MYALERT(rt::Value("Lista zalogowanych użytkowników - "_cp852 + std::to_string(lines.size())),
            rt::Value(items), options);
  }
  return listed;
}

namespace {
// The row of a user number over all users (the third order), or nothing found.
rt::ArrayRef userByNumber(std::string_view number) {
  KeepSelectedArea keepArea;
  if (!OPENUSER()) return {};
  db::Table& users = usersTable();
  workAreas().select(kUsersTable);
  auto& orders = workAreas().orders(kUsersTable);
  const size_t order = orders.order();
  const uint32_t before = users.recNo();
  rt::ArrayRef found;
  if (orders.count() >= 3) {
    orders.setOrder(3);
    if (orders.seek(rt::Value(rt::PADL(number, 2))) &&
        field(users, "NR_UZYTK").textOr() == rt::PADL(number, 2))
      found = userRecordOfRow(users);
  }
  orders.setOrder(order);
  users.goTo(before);
  return found;
}
}  // namespace

std::string WEZ_UZYT(std::string_view number) {
  rt::ArrayRef user = userByNumber(number);
  return user ? recordText(user, 2) : std::string();
}

std::string WEZ_UZYTN(std::string_view number) {
  rt::ArrayRef user = userByNumber(number);
  return user ? recordText(user, 3) : std::string();
}

}  // namespace kvor
