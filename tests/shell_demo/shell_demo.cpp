// A small shell program for the tmux test: the start cycle in mode "M" on a demo installation, so
// the menu script of the installation runs as the menu.  Only what the shell needs is registered.
#include <cstdio>
#include <memory>

#include "kvor/archive/mail.h"
#include "kvor/base/module_identity.h"
#include "kvor/data/data_routines.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/print_routines.h"
#include "kvor/registers/register_routines.h"
#include "kvor/screen/screen_routines.h"
#include "kvor/start/fatal_error.h"
#include "kvor/start/help.h"
#include "kvor/start/module_shell.h"
#include "kvor/start/program_end.h"
#include "kvor/start/shell_registry.h"
#include "kvor/start/start_failure.h"
#include "kvor/start/starter.h"
#include "os/clock.h"
#include "rt/codepage852.h"
#include "rt/routines.h"
#include "term/terminal.h"
#include "term/tty/tty_backend.h"

namespace {

// Returns normally once STARTER reports false; an earlier end arrives in main as a ProgramEnd
// exception. The routines are registered first, so that names are known before the start cycle
// calls on them.
int runShell() {
  kvor::registerDataRoutines();
  kvor::registerScreenRoutines();
  kvor::registerHelpRoutines();
  kvor::registerPrintRoutines();
  kvor::registerRegisterRoutines();
  kvor::registerMailRoutines();
  kvor::registerShellRoutines();
  // Does nothing and returns nil, so a call by this name finds a routine.
  rt::defineRoutine("WKVORSTART", [](rt::Args&) { return rt::Value(); });
  kvor::GCFGNS(rt::Value("WKVOR"));
  kvor::GCFGNSS(rt::Value("Win KVOR"));
  kvor::GCFGNSSS(rt::Value("Win KVOR"));
  kvor::ERRORSYS();
  kvor::installEndOnRequest();
  if (std::string missing = kvor::missingInstallation(); !missing.empty()) kvor::failStart(missing);
  kvor::SETSHELL();
  // Each pass is one start cycle, repeated as long as STARTER returns true.
  while (kvor::STARTER(0, rt::Value("MP"))) {
  }
  kvor::CLEARSHELL();
  // The list of exceptions is empty, so no work area stays open.
  kvor::workAreas().closeAllExcept({});
  return kvor::kExitConfirmed;
}

}  // namespace

int main() {
  os::installClock(nullptr);
  try {
    // A terminal that cannot be set up ends the program here, before anything is registered.
    term::installTerminal(std::make_unique<term::TtyBackend>());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "shell_demo: %s\n", e.what());
    return kvor::kExitStartFailed;
  }
  int code = kvor::kExitConfirmed;
  try {
    code = runShell();
  } catch (const kvor::ProgramEnd& end) {
    // The terminal is given back before the report is printed, or the text would go to a screen
    // still in use for drawing. The report is in code page 852 and is converted for standard
    // error.
    term::removeTerminal();
    if (!end.report.empty()) std::fprintf(stderr, "shell_demo: %s\n", rt::cp852ToUtf8(end.report).c_str());
    return end.exitCode;
  }
  term::removeTerminal();
  return code;
}
