// Puts /dev/tty into raw mode for the program and guarantees it is put back: at normal exit, on
// the fatal signals (the handler restores, then lets the signal end the process as it would
// have), and when std::terminate runs.  SIGHUP and SIGTERM end the work instead, and the terminal
// is put back on that way out like on any other.  Raw mode keeps Ctrl+C, Ctrl+S, Ctrl+Q, Ctrl+Z and
// Ctrl+O from the terminal driver, so they reach the program as keys.
#pragma once

#include <string>

namespace term {

class TtyGuard {
 public:
  // Opens /dev/tty, switches it to raw mode and writes setup; false (nothing changed) when there
  // is no terminal.  Only one guard may be active.
  bool start(const std::string& setup);
  // Restores the saved mode and writes the leave sequences; safe to call more than once.
  void stop();
  int fd() const;
};

}  // namespace term
