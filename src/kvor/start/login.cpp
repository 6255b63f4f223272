#include "kvor/start/login.h"

#include "kvor/base/current_user.h"
#include "kvor/base/typed_text.h"
#include "kvor/start/parameters.h"
#include "kvor/start/shell_registry.h"
#include "kvor/start/user_login.h"
#include "rt/strings.h"
#include "rt/variables.h"

namespace kvor {

namespace {
rt::Value& cachedUser() {
  static rt::Value record;
  return record;
}

// The dialog path: the administrator of the administration module without a password needs no
// dialog; everyone else goes through the login dialog.
bool dialogLogin(int module, const rt::Value& identifier, const rt::Value& password) {
  return H_CHECK(true, {}, rt::Value(module), identifier, password);
}

// The shell path: the shell's current user is taken as he is; only a user without access to this
// module logs in again through the module login.
bool shellLogin(const rt::Value& record) {
  H_SETGET(record);
  if (USER_LEVEL() >= 6) return HASLO();
  return true;
}
}  // namespace

bool UZYTKOWNIK(bool change, const rt::Value& module, const rt::Value&, const rt::Value& identifier,
                const rt::Value& password) {
  OPENUSER();
  USER_SYSTEM(rt::Value(module.isNumber() ? static_cast<int>(module.num()) : 0));
  std::string shared = REGREADUSER();
  rt::Value sharedRecord = shared.empty() ? rt::Value() : S2A(shared);
  bool ok = !change && sharedRecord.isArray() && IS_SHELL()
                ? shellLogin(sharedRecord)
                : dialogLogin(USER_SYSTEM(), identifier, password);
  if (!ok) return false;

  cachedUser() = rt::Value(H_SETGET());
  bool registryOk = true;
  if (IS_SHELL()) registryOk = REGADDUSER(A2S(cachedUser()));
  INITVALPRMS(rt::Value(USER_IDENT()));
  if (registryOk) registryOk = REGADDLOGGEDUSER(USER_IDENT(), USER_SYSTEM());
  return registryOk;
}

rt::Value SETUSERH(const rt::Value& record) {
  if (record.isArray()) cachedUser() = record;
  return cachedUser();
}

}  // namespace kvor
