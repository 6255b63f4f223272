/*
 * Wipes the screen only where a terminal exists; a batch run goes straight to throwing ProgramEnd.
 */
#include "kvor/start/program_end.h"

#include "term/terminal.h"

namespace kvor {

void QUITPROGRAM(const std::string& report) {
  if (term::hasTerminal()) {
    term::Screen& s = term::terminal().screen();
    s.setColour("W/N");
    s.clearAll();
  }
  throw ProgramEnd{kExitStartFailed, report};
}

}  // namespace kvor
