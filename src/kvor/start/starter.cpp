#include "kvor/start/starter.h"

#include "kvor/base/module_identity.h"
#include "kvor/base/upward_calls.h"
#include "kvor/screen/menus.h"
#include "kvor/start/login.h"
#include "kvor/start/samba.h"
#include "kvor/start/shell_registry.h"
#include "kvor/start/window_placement.h"
#include "rt/text.h"

namespace kvor {

namespace {
struct StarterState {
  bool firstCall = true;
  std::string modes;
  int architecture = 0;
};

StarterState& state() {
  static StarterState s;
  return s;
}

// The first call's own part; false when the login failed.
bool firstCall(int module, const std::string& modes) {
  if (!IAMSHELL()) READMSGFROMPRNT();
  SETLOGGEDTIME();
  SETRUNTIME();
  if (modes.find('H') != std::string::npos) return true;
  return UZYTKOWNIK(false, rt::Value(module), rt::Value(modes));
}
}  // namespace

bool STARTER(int module, const rt::Value& modes, const rt::Value& argument) {
  StarterState& s = state();
  s.modes = modes.isText() ? modes.text() : "";
  if (s.modes.find('W') == std::string::npos) GETWINPROPERTY();
  CHECKREG();
  SAMBA(rt::Value(s.modes));
  // The window title is the terminal's own; the program draws its name in the title lines.
  bool loggedIn = true;
  if (s.firstCall) loggedIn = firstCall(module, s.modes);
  callAbove("READMAILPARAMS");
  bool result = s.firstCall && loggedIn;
  s.firstCall = false;
  if (result && argument.isText() && argument.text().size() >= 5 &&
      rt::upperAscii(argument.text().substr(0, 5)) == "KEYB=")
    SETKBUFFER(rt::Value(argument.text().substr(5)));
  return result;
}

std::string GETSTARTERMODE() { return state().modes; }

int GETARCHOS() { return state().architecture; }

// The program runs as a native process of its system, never as a 32-bit guest on a 64-bit one.
void CHECKREG() { state().architecture = 2; }

void resetStarter() { state() = StarterState{}; }

}  // namespace kvor
