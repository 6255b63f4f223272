#include "kvor/start/end_of_work.h"

#include <string>

#include "kvor/base/current_user.h"
#include "kvor/base/module_identity.h"
#include "kvor/base/upward_calls.h"
#include "kvor/screen/alert.h"
#include "kvor/start/shell_registry.h"
#include "kvor/start/window_placement.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace kvor {

bool KONIECPRACY() {
  // The registers that run in windows of their own are above this folder.
  rt::Value open = callAbove("CHECKMTEWID");
  if (open.isArray() && !open.array()->empty()) {
    AlertOptions options;
    options.fifth = rt::Value(1);
    // Bringing the chosen register window to the front is the window system's;
    // the list tells the user.
    MYALERT(rt::Value("Przed wyjściem z programu należy zamknąć nastepujące ewidencje:"_cp852), open,
            options);
    return false;
  }
  SETWINPROPERTY();
  if (IS_SHELL()) {
    REGCLEARLOGGEDUSER(USER_IDENT(), rt::Value(USER_SYSTEM()));
    return true;
  }
  std::string question = "Koniec pracy modułu "_cp852 + std::string(GCFGNSS().textOr()) + " ?";
  if (MYALERT(rt::Value(question), rt::Value(rt::Array::of({rt::Value("Tak"), rt::Value("Nie")}))) != 1)
    return false;
  REGCLEARLOGGEDUSER(USER_IDENT(), rt::Value(USER_SYSTEM()));
  return true;
}

}  // namespace kvor
