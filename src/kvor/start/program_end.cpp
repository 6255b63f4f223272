#include "kvor/start/program_end.h"

#include "term/terminal.h"

namespace kvor {

void QUITPROGRAM() {
  if (term::hasTerminal()) {
    term::Screen& s = term::terminal().screen();
    s.setColour("W/N");
    s.clearAll();
  }
  throw ProgramEnd{0, {}};
}

}  // namespace kvor
