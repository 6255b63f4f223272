/*
 * Keeps the shell instance, its modules and the logged users known to each other through keys
 * under the WINKVOR key. SETSHELL picks a time-based flag and creates the instance key. A module
 * gets the flag from its parent in READMSGFROMPRNT, and from then on KEYWINKVOR() leads both to
 * the same key. Login records lie below it, one key per user and one value per module and login
 * time. They are added and cleared under the store's lock, and the emptied keys go with the last
 * of them. One static ShellState holds the flag and times that the key and value names are built
 * from.
 */
#include "kvor/start/shell_registry.h"

#include <algorithm>
#include <vector>

#include "kvor/base/current_user.h"
#include "kvor/screen/alert.h"
#include "os/clock.h"
#include "os/parent_input.h"
#include "os/registry.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr std::string_view kWinKvor = "HKCU\\SOFTWARE\\WINKVOR\\";
constexpr std::string_view kHandshakePrefix = "WIN_KVOR_IF";
// The 11 characters of the prefix and the 16 of an instance flag.
constexpr size_t kHandshakeSize = 27;
constexpr int kHandshakeWaitMs = 200;  // the shell writes right after starting us
constexpr int kNoMoreItems = 259;      // the Windows code past the last subkey or value

struct ShellState {
  std::string flag;        // the instance flag, "" without a shell
  long shellProcess = 0;   // the process that handed the flag over
  bool iAmShell = false;   // set by SETSHELL in the shell itself
  std::string loggedTime;  // "hh:mm:ss"
  std::string runTime;     // "hh:mm:ss"
  rt::Value identProg;     // SETIDENTPROG's value
};

ShellState& state() {
  static ShellState s;
  return s;
}

// Without a terminal the text is dropped, and the caller has only the return value to go by.
void show(const std::string& text) {
  if (term::hasTerminal()) MYALERT(rt::Value(text));
}

// The path without its last component: "A\B\C" and "A\B\C\" both give "A\B\".
std::string parentOf(std::string_view path) {
  std::string p(path);
  while (!p.empty() && p.back() == '\\') p.pop_back();
  size_t cut = p.rfind('\\');
  // A path with no separator left has no parent and gives an empty string.
  return cut == std::string::npos ? std::string() : p.substr(0, cut + 1);
}

std::string withSlash(std::string_view key) {
  std::string k(key);
  if (k.empty() || k.back() != '\\') k += '\\';
  return k;
}

// The raw operations: no message, a plain answer.
bool deleteValue(std::string_view path) {
  std::string parent = parentOf(path);
  // A missing key is a failure here, while deleteKey() takes absence as success.
  if (!os::regKeyExists(parent)) return false;
  return os::regDeleteValue(path) == os::dos::kOk;
}

bool deleteKey(std::string_view path, bool tree) {
  // Without the parent the key cannot be there either, so nothing is left to delete.
  if (!os::regKeyExists(parentOf(path))) return true;
  int code = tree ? os::regDeleteTree(path) : os::regDeleteKey(path);
  // The key may be gone already: what the caller wants (its absence) holds.
  return code == os::dos::kOk || code == os::dos::kNotFound;
}

// 1 when the key has neither subkeys nor values (or is not there), 0 when it has some, -1 when a
// count failed.
int emptiness(std::string_view path) {
  if (!os::regKeyExists(path)) return 1;
  auto keys = os::regCountSubkeys(path);
  auto values = os::regCountValues(path);
  // The key can vanish between the existence test and the counts; both counts then report it as
  // not found and it passes for empty.
  if (keys.error == os::dos::kNotFound && values.error == os::dos::kNotFound) return 1;
  if (keys.error || values.error) return -1;
  return keys.value == 0 && values.value == 0 ? 1 : 0;
}

bool keyEmpty(std::string_view path) { return emptiness(path) == 1; }

int enumerate(std::string_view path, int index, std::string& name, bool subkeys) {
  auto names = subkeys ? os::regSubkeys(path) : os::regValueNames(path);
  if (names.error) return names.error;
  // Indexes start at 0, so with three names index 3 gives kNoMoreItems. The WIN_REGENUM callers
  // take that as the normal end of a listing and show no message.
  if (index < 0 || static_cast<size_t>(index) >= names.value.size()) return kNoMoreItems;
  name = names.value[static_cast<size_t>(index)];
  if (name.size() > 255) name.resize(255);  // the name buffer holds 256 bytes
  return 0;
}

int count(std::string_view path, bool subkeys) {
  // A missing key counts as 0, so -1 is left to mean that the count itself failed.
  if (!os::regKeyExists(path)) return 0;
  auto n = subkeys ? os::regCountSubkeys(path) : os::regCountValues(path);
  return n.error ? -1 : n.value;
}

bool digits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Takes digits only and does not check for overflow; isInstanceFlag() tests the characters first
// and passes two at a time.
int number(std::string_view text) {
  int n = 0;
  for (char c : text) n = n * 10 + (c - '0');
  return n;
}

std::string usersKey() { return KEYWINKVOR() + "USERS\\"; }

// Module 5 logged in at 08:15:30 gives "5-08:15:30". The record can be found again only while
// loggedTime is unchanged, so SETLOGGEDTIME must come before REGADDLOGGEDUSER and not again until
// the record is cleared.
std::string loginValueName(int module) { return std::to_string(module) + "-" + state().loggedTime; }

}  // namespace

// Hands its argument back, so that a call can be wrapped in it and still return its own result.
bool CHKREGRESULT(bool success) {
  if (!success)
    show(
        "Wystąpił błąd podczas próby zapisu do rejestru.;Proszę sprawdzić i ewentualnie skorygować "
        "uprawnienia;użytkownika do klucza:;HKCU\\SOFTWARE\\WINKVOR\\"_cp852);
  return success;
}

bool WIN_REGDELVALUE(std::string_view path) { return CHKREGRESULT(deleteValue(path)); }
bool WIN_REGDELETEKEY(std::string_view path) { return CHKREGRESULT(deleteKey(path, false)); }
bool WIN_REGCLEARKEY(std::string_view path) { return CHKREGRESULT(deleteKey(path, true)); }
bool WIN_REGKEYEMPTY(std::string_view path) {
  // The local hides the state() function. A failed count (-1) brings the message and then reads as
  // not empty, so a caller does not delete a key on the strength of it.
  int state = emptiness(path);
  CHKREGRESULT(state >= 0);
  return state == 1;
}
bool WIN_REGKEYEXIST(std::string_view path) { return os::regKeyExists(path); }

int WIN_REGCOUNTKEYS(std::string_view path) {
  int n = count(path, true);
  CHKREGRESULT(n >= 0);
  return n;
}

int WIN_REGCOUNTVALUES(std::string_view path) {
  int n = count(path, false);
  CHKREGRESULT(n >= 0);
  return n;
}

int WIN_REGENUMKEY(std::string_view path, int index, std::string& name) {
  int code = enumerate(path, index, name, true);
  CHKREGRESULT(code == 0 || code == kNoMoreItems);
  return code;
}

int WIN_REGENUMVALUE(std::string_view path, int index, std::string& name) {
  int code = enumerate(path, index, name, false);
  CHKREGRESULT(code == 0 || code == kNoMoreItems);
  return code;
}

int WIN_REGCLEARKVORKEY(std::string_view path, std::string_view flag, std::string_view prefix) {
  int n = count(path, true);
  if (n <= 0) return 0;
  // Names are gathered first and deleted afterwards, because a deletion during the listing would
  // shift the indexes and skip keys.
  std::vector<std::string> doomed;
  for (int i = 0; i < n; ++i) {
    std::string name;
    if (enumerate(path, i, name, true) != 0) break;
    // An instance key is "SHELL" plus the 16-character flag, 21 characters in all, so the
    // comparison starts at position 5. A flag of another length, the empty one included, matches
    // no key, and then every key with the prefix is deleted.
    bool ownInstance = name.size() >= 16 && name.compare(name.size() - 16, 16, flag) == 0;
    if (name.starts_with(prefix) && !ownInstance) doomed.push_back(withSlash(path) + name);
  }
  int deleted = 0;
  // A key that cannot be deleted brings its own message and is left out of the result, but the
  // rest are still tried.
  for (const auto& key : doomed)
    if (CHKREGRESULT(os::regDeleteTree(key) == os::dos::kOk)) ++deleted;
  return deleted;
}

bool SDREGDELETEVALUE(std::string_view key, std::string_view valueName) {
  // A separator in the name would reach a value of another key.
  if (valueName.find_first_of("\\/") != std::string_view::npos) return false;
  return os::regDeleteValue(withSlash(key) + std::string(valueName)) == os::dos::kOk;
}
bool SDREGDELETEKEY(std::string_view key, std::string_view subkey) {
  return isSafeKeyName(subkey) && os::regDeleteKey(withSlash(key) + std::string(subkey)) == os::dos::kOk;
}
// An empty subkey would leave the path of the key itself and clear all of it; the name check rules
// that out.
bool SDREGCLEARKEY(std::string_view key, std::string_view subkey) {
  return isSafeKeyName(subkey) && os::regDeleteTree(withSlash(key) + std::string(subkey)) == os::dos::kOk;
}
// No existence test goes first as in count(), so an error the store reports for a missing key
// comes out as -1, not 0.
int SDREGCOUNTKEYS(std::string_view key) {
  auto n = os::regCountSubkeys(key);
  return n.error ? -1 : n.value;
}
int SDREGCOUNTVALUES(std::string_view key) {
  auto n = os::regCountValues(key);
  return n.error ? -1 : n.value;
}
int SDREGENUMKEYEX(std::string_view key, int index, std::string& name) {
  return enumerate(key, index, name, true);
}
int SDREGENUMVALUE(std::string_view key, int index, std::string& name) {
  return enumerate(key, index, name, false);
}

bool isSafeKeyName(std::string_view name) {
  if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Where char is signed, a CP852 letter from 128 up is negative and would fall under the
    // control-character test; the cast lets such names through.
    auto b = static_cast<unsigned char>(c);
    return b < 32 || b == 127 || c == '\\' || c == '/';
  });
}

// The flag is part of the key name, so each instance has its own key; with an empty flag the path
// ends in plain "SHELL\".
std::string KEYWINKVOR() { return std::string(kWinKvor) + "SHELL" + state().flag + "\\"; }

bool REGADDLOGGEDUSER(const std::string& identifier, int module) {
  bool ok = false;
  // An identifier refused here ends in the same message and false as a failed write.
  if (isSafeKeyName(identifier)) {
    // Under the store's lock: a module clearing its own record must not find USERS empty and delete
    // it while this record is being written into it.
    os::RegStoreLock lock;
    ok = os::regWrite(usersKey() + identifier + "\\" + loginValueName(module),
                      os::RegValue{os::RegValue::Type::String, state().loggedTime, 0}) == os::dos::kOk;
  }
  return CHKREGRESULT(ok);
}

bool ISUSERLOGGED(const std::string& identifier) {
  // A key without a login record is what a module killed in the middle of its clean-up leaves; it
  // must not let anyone past the row lock.
  return isSafeKeyName(identifier) && count(usersKey() + identifier, false) > 0;
}

namespace {
// USERS and the instance key go when they are left empty; false when one could not be deleted.  Run
// under the store's lock.
bool clearEmptyKeysAbove() {
  if (keyEmpty(usersKey()) && !deleteKey(usersKey(), false)) return false;
  return !keyEmpty(KEYWINKVOR()) || deleteKey(KEYWINKVOR(), false);
}
}  // namespace

bool REGCLEARLOGGEDUSER(const std::string& identifier, const rt::Value& module) {
  if (!module.isNumber() || identifier.empty()) return false;
  if (!isSafeKeyName(identifier)) return false;
  std::string userKey = usersKey() + identifier + "\\";
  enum class Failed { Nothing, Value, UserKey, Above } failed = Failed::Nothing;
  {
    // Each emptiness test and the delete that follows it happen while nobody else can write.
    os::RegStoreLock lock;
    // Each step runs only if the one before it succeeded. The user's key is kept when it still
    // holds another module's record, and USERS when it still holds another user.
    if (!deleteValue(userKey + loginValueName(static_cast<int>(module.num()))))
      failed = Failed::Value;
    else if (keyEmpty(userKey) && !deleteKey(userKey, false))
      failed = Failed::UserKey;
    else if (!clearEmptyKeysAbove())
      failed = Failed::Above;
  }
  // The messages come after the lock is let go: nobody waits on a user reading them.
  if (failed == Failed::Nothing) return true;
  // The general message comes first, then a particular one for the value or the user's key; a
  // failure above the user's key has the general one only.
  CHKREGRESULT(false);
  if (failed == Failed::Value)
    show(
        "Wystąpił błąd podczas usuwania informacji o zalogowanym użytkowniku;Nie udało się usunąć "
        "zapisu o użytkowniku."_cp852);
  if (failed == Failed::UserKey)
    show(
        "Wystąpił błąd podczas usuwania informacji o zalogowanym użytkowniku;Nie udało się usunąć "
        "klucza użytkownika."_cp852);
  // When only a key could not be deleted the login record itself is gone, so the caller still gets
  // true after the message.
  return failed != Failed::Value;
}

bool clearAbandonedLogins(const std::string& identifier) {
  if (!isSafeKeyName(identifier)) return false;
  bool ok;
  {
    os::RegStoreLock lock;
    // Takes the user's key with the records of all modules, whatever their login times. The keys
    // above are looked at only when that worked.
    ok = deleteKey(usersKey() + identifier + "\\", true) && clearEmptyKeysAbove();
  }
  return CHKREGRESULT(ok);
}

bool CHNGUSER(const std::string& identifier) {
  return REGCLEARLOGGEDUSER(identifier, rt::Value(USER_SYSTEM()));
}

bool REGADDUSER(const std::string& record) {
  return CHKREGRESULT(
      os::regWrite(usersKey() + "DATA", os::RegValue{os::RegValue::Type::String, record, 0}) == os::dos::kOk);
}

std::string REGREADUSER() {
  auto v = os::regRead(usersKey() + "DATA");
  return v.ok() && v.value.type == os::RegValue::Type::String ? v.value.text : std::string();
}

bool REGADDKEY(const std::string& name, const std::string& value) {
  // REGREADKEY builds the same path, final backslash included; a change to one must be made in the
  // other.
  bool ok =
      isSafeKeyName(name) && os::regWrite(std::string(kWinKvor) + name + "\\",
                                          os::RegValue{os::RegValue::Type::String, value, 0}) == os::dos::kOk;
  return CHKREGRESULT(ok);
}

std::string REGREADKEY(const std::string& name) {
  if (!isSafeKeyName(name)) return "";
  auto v = os::regRead(std::string(kWinKvor) + name + "\\");
  return v.ok() && v.value.type == os::RegValue::Type::String ? v.value.text : std::string();
}

bool IS_SHELL() {
  const ShellState& s = state();
  if (s.flag.empty() || s.shellProcess <= 1) return false;
  auto shell = static_cast<pid_t>(s.shellProcess);
  // A process whose parent ends is given another parent, so the answer can turn false while the
  // module runs. The last test also makes it false once CLEARSHELL has removed the instance key.
  return os::parentProcess() == shell && os::processAlive(shell) && os::regKeyExists(KEYWINKVOR());
}

bool IAMSHELL() { return state().iAmShell; }

// The layout is yyyymmddhh:mm:ss, as SETSHELL builds it: ten digits for date and hour, then colons
// at positions 10 and 13.
bool isInstanceFlag(std::string_view f) {
  if (f.size() != 16 || f[10] != ':' || f[13] != ':') return false;
  if (!digits(f.substr(0, 10)) || !digits(f.substr(11, 2)) || !digits(f.substr(14, 2))) return false;
  // Converting to a date and back gives the same eight digits only for a day in the calendar, so
  // month 13 or 30 February is refused.
  if (rt::DTOS(rt::STOD(f.substr(0, 8))) != f.substr(0, 8)) return false;
  return number(f.substr(8, 2)) < 24 && number(f.substr(11, 2)) < 60 && number(f.substr(14, 2)) < 60;
}

std::string handshakeFlag(std::string_view bytes) {
  if (bytes.size() != kHandshakeSize || !bytes.starts_with(kHandshakePrefix)) return "";
  std::string_view flag = bytes.substr(kHandshakePrefix.size());
  return isInstanceFlag(flag) ? std::string(flag) : std::string();
}

// The result is the error of the read and does not tell whether a flag came. Input that is no
// handshake leaves the earlier flag and process as they were.
int READMSGFROMPRNT() {
  auto got = os::readWaitingInput(0, kHandshakeSize, kHandshakeWaitMs);
  std::string flag = got.ok() ? handshakeFlag(got.value) : std::string();
  if (!flag.empty()) setInstanceFlag(flag, os::parentProcess());
  return got.error;
}

std::string GETINSTANCEFLAG() { return state().flag; }

void setInstanceFlag(const std::string& flag, long shellProcess) {
  // A malformed flag is stored as an empty one, which makes IS_SHELL() false; the empty string
  // itself is accepted and clears the flag.
  state().flag = flag.empty() || isInstanceFlag(flag) ? flag : std::string();
  state().shellProcess = shellProcess;
}

bool SETSHELL() {
  std::string flag;
  for (;;) {
    // The flag has a resolution of one second, so two shells started within the same second would
    // get the same key; the loop waits for a free one.
    flag = rt::DTOS(rt::DATE()) + rt::TIME();
    if (!os::regKeyExists(std::string(kWinKvor) + "SHELL" + flag)) break;
    os::clock().sleep(0.1);  // until the clock reaches a second no instance has taken
  }
  // Must be set before the write below, since KEYWINKVOR() builds the path from it.
  state().flag = flag;
  bool ok = os::regWriteValue(KEYWINKVOR() + "SHELL", rt::Value(1)) == os::dos::kOk;
  state().iAmShell = ok;
  return CHKREGRESULT(ok);
}

bool CLEARSHELL() {
  bool ok = deleteKey(KEYWINKVOR(), true);
  // Cleared even when the deletion failed, so IAMSHELL() is false from here on. The flag is kept,
  // and KEYWINKVOR() still gives the old path.
  state().iAmShell = false;
  return CHKREGRESULT(ok);
}

void SETLOGGEDTIME() { state().loggedTime = rt::TIME(); }
std::string GETLOGGEDTIME() { return state().loggedTime; }
void SETRUNTIME() { state().runTime = rt::TIME(); }
std::string GETRUNTIME() { return state().runTime; }
void SETIDENTPROG(const rt::Value& value) { state().identProg = value; }
rt::Value GETIDENTPROG() { return state().identProg; }

}  // namespace kvor
