#include "kvor/start/end_of_work.h"

#include <string>

#include "kvor/base/current_user.h"
#include "kvor/base/module_identity.h"
#include "kvor/base/upward_calls.h"
#include "kvor/screen/alert.h"
#include "kvor/start/shell_registry.h"
#include "kvor/start/window_placement.h"

namespace kvor {

bool KONIECPRACY() {
  // The registers that run in windows of their own are above this folder.
  rt::Value open = callAbove("CHECKMTEWID");
  if (open.isArray() && !open.array()->empty()) {
    AlertOptions options;
    options.fifth = rt::Value(1);
    // Bringing the chosen register window to the front is the window system's; the list tells the user.
    MYALERT(rt::Value("Przed wyj\x98"
                      "ciem z programu nale\xBEy zamkn\xA5\x86 nastepuj\xA5"
                      "ce ewidencje:"),
            open, options);
    return false;
  }
  SETWINPROPERTY();
  if (IS_SHELL()) {
    REGCLEARLOGGEDUSER(USER_IDENT(), rt::Value(USER_SYSTEM()));
    return true;
  }
  std::string question = "Koniec pracy modu\x88u " + std::string(GCFGNSS().textOr()) + " ?";
  if (MYALERT(rt::Value(question), rt::Value(rt::Array::of({rt::Value("Tak"), rt::Value("Nie")}))) != 1)
    return false;
  REGCLEARLOGGEDUSER(USER_IDENT(), rt::Value(USER_SYSTEM()));
  return true;
}

}  // namespace kvor
