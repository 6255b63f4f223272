#include "kvor/start/login.h"

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/typed_text.h"
#include "kvor/data/work_area_access.h"
#include "kvor/start/parameters.h"
#include "kvor/start/password_hash.h"
#include "kvor/start/shell_registry.h"
#include "kvor/start/start_failure.h"
#include "kvor/start/user_login.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "rt/variables.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr int kAdministrationModule = 9;

rt::Value& cachedUser() {
  static rt::Value record;
  return record;
}

std::string& ownScript() {
  static std::string path;
  return path;
}

// The installation directory: DIRINST, trimmed, when it is text, else the suite's fixed one.
std::string installationDirectory() {
  rt::Value dir = rt::Variables::get("DIRINST");
  return dir.isText() ? rt::ALLTRIM(dir.text()) : std::string("\\QZ\\INSTAL\\");
}

// The user's own script file beside the installation's wmenu.scr.  The user number becomes part of a
// file name, so only digits are taken: a number of anything else names no script.
std::string ownScriptFile(std::string_view userNumber) {
  std::string digits = rt::ALLTRIM(userNumber);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return "";
  return installationDirectory() + "wmenu.scr" + rt::PADL(digits, 3, '0') + ".scr";
}

std::string member(const rt::Value& record, size_t n) {
  if (!record.isArray() || record.array()->size() < n) return "";
  const rt::Value& v = record.array()->at(n);
  return v.isText() ? v.text() : "";
}

// The shell's record names a user; what he may do is read from the users table again, never taken
// from the record: the row must still be there, active, under the same number.
rt::ArrayRef sharedUserFromTable(const rt::Value& record) {
  if (!workAreas().used(kUsersTable)) return {};
  db::Table& users = *workAreas().tableIn(kUsersTable);
  int selected = workAreas().selected();
  rt::ArrayRef row;
  if (findActiveUser(users, member(record, 2)) &&
      users.get(users.fieldIndex("NR_UZYTK")).textOr() == member(record, 1)) {
    row = userRecordOfRow(users);
    row->at(7) = rt::Value(6);
  }
  if (selected > 0) workAreas().select(selected);
  return row;
}

// The administration module lets its administrator in without a dialog while he has no password.
bool administratorWithoutPassword() {
  if (!workAreas().used(kUsersTable)) return false;
  db::Table& users = *workAreas().tableIn(kUsersTable);
  int selected = workAreas().selected();
  bool taken = false;
  for (users.goTop(); !users.eof(); users.skip(1)) {
    if (users.get(users.fieldIndex("NR_UZYTK")).textOr() != " 0") continue;
    rt::ArrayRef row = userRecordOfRow(users);
    if (row->at(4).numOr(-1) == static_cast<double>(H_CHKSUM("", " 0"))) {
      row->at(7) = rt::Value(5);
      row->at(10) = rt::Value(true);
      H_SETGET(rt::Value(row));
      taken = true;
    }
    break;
  }
  if (selected > 0) workAreas().select(selected);
  return taken;
}

bool dialogLogin(int module, const rt::Value& identifier, const rt::Value& password) {
  if (module == kAdministrationModule && administratorWithoutPassword()) return true;
  return H_CHECK(true, {}, rt::Value(module), identifier, password);
}

// The shell path: the shell's current user, re-read from the table; a user without access to this
// module logs in again through the module login.
bool shellLogin(const rt::ArrayRef& user) {
  H_SETGET(rt::Value(user));
  if (USER_LEVEL() >= 6) return HASLO();
  return true;
}

}  // namespace

bool UZYTKOWNIK(bool change, const rt::Value& module, const rt::Value&, const rt::Value& identifier,
                const rt::Value& password) {
  // Without the users table, or with nobody in it who may log in, no dialog can succeed: the user is
  // told why at once instead of after five vain attempts.
  if (!OPENUSER()) failStart(usersTableProblem());
  if (!anyActiveUser(*workAreas().tableIn(kUsersTable)))
    failStart("W zbiorze użytkowników nie ma żadnego aktywnego użytkownika:;"_cp852 +
              pathForUser(usersTablePath()) + ";Nikt nie może się zalogować - program kończy pracę."_cp852);
  USER_SYSTEM(rt::Value(module.isNumber() ? static_cast<int>(module.num()) : 0));
  rt::ArrayRef shellUser;
  if (!change && IS_SHELL()) {
    std::string shared = REGREADUSER();
    rt::Value record = shared.empty() ? rt::Value() : S2A(shared);
    if (record.isArray()) shellUser = sharedUserFromTable(record);
  }
  bool ok = shellUser ? shellLogin(shellUser) : dialogLogin(USER_SYSTEM(), identifier, password);
  if (!ok) return false;

  cachedUser() = rt::Value(H_SETGET());
  bool registryOk = true;
  if (IS_SHELL()) registryOk = REGADDUSER(A2S(cachedUser()));
  INITVALPRMS(rt::Value(USER_IDENT()));
  if (registryOk) registryOk = REGADDLOGGEDUSER(USER_IDENT(), USER_SYSTEM());
  ownScript() = ownScriptFile(USER_STR());
  return registryOk;
}

std::string userScriptFile() { return ownScript(); }

std::string installedMenuScript() { return installationDirectory() + "wmenu.scr"; }

rt::Value SETUSERH(const rt::Value& record) {
  if (record.isArray()) cachedUser() = record;
  return cachedUser();
}

}  // namespace kvor
