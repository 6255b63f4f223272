#include "kvor/start/starter.h"

#include "kvor/base/module_identity.h"
#include "kvor/base/upward_calls.h"
#include "kvor/screen/menus.h"
#include "kvor/start/login.h"
#include "kvor/start/samba.h"
#include "kvor/start/script_menu.h"
#include "kvor/start/shell_registry.h"
#include "kvor/start/window_placement.h"
#include "os/files.h"
#include "rt/text.h"

namespace kvor {

namespace {
struct StarterState {
  bool firstCall = true;
  bool menuReady = false;  // mode M: the script menu is loaded
  std::string modes;
  std::string scriptFile;  // the shell's menu script
  int architecture = 0;
};

StarterState& state() {
  static StarterState s;
  return s;
}

bool hasMode(const std::string& modes, char letter) { return modes.find(letter) != std::string::npos; }

// The shell's menu script: the installation's, else one in the current directory.
std::string menuScriptFile() {
  std::string file = installedMenuScript();
  if (!os::exists(file) && os::exists("wmenu.scr")) return "wmenu.scr";
  return file;
}

// The first call's own part; false when the login (or in mode M the script) failed.
bool firstCall(int module, const std::string& modes) {
  if (!IAMSHELL()) READMSGFROMPRNT();
  SETLOGGEDTIME();
  SETRUNTIME();
  if (!hasMode(modes, 'H') && !UZYTKOWNIK(false, rt::Value(module), rt::Value(modes))) return false;
  if (hasMode(modes, 'M')) {
    if (!MAKE_MENU(state().scriptFile)) return false;
    state().menuReady = true;
  }
  return true;
}
}  // namespace

bool STARTER(int module, const rt::Value& modes, const rt::Value& argument) {
  StarterState& s = state();
  s.modes = modes.isText() ? modes.text() : "";
  if (s.modes.find('W') == std::string::npos) GETWINPROPERTY();
  CHECKREG();
  SAMBA(rt::Value(s.modes));
  // The window title is the terminal's own; the program draws its name in the title lines.
  s.scriptFile = menuScriptFile();
  bool started = true;
  if (s.firstCall) started = firstCall(module, s.modes);
  callAbove("READMAILPARAMS");
  bool result = s.firstCall && started;
  // The shell's work is its script menu; once that ends, so does the program.
  if (hasMode(s.modes, 'M')) result = result && s.menuReady && START_MENU();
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
