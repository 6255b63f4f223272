// The program wtary: the price-calculation module on the real terminal and the real clock.  Only the
// last command-line argument is read (the start routine takes "KEYB=" keys from it).
#include <cstdio>
#include <memory>

#include "kvor/start/program_end.h"
#include "os/clock.h"
#include "rt/codepage852.h"
#include "rt/value.h"
#include "tary/program.h"
#include "term/terminal.h"
#include "term/tty/tty_backend.h"

int main(int argc, char** argv) {
  rt::Value lastArgument = argc > 1 ? rt::Value(argv[argc - 1]) : rt::Value();
  os::installClock(nullptr);
  try {
    term::installTerminal(std::make_unique<term::TtyBackend>());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "wtary: %s\n", e.what());
    return kvor::kExitStartFailed;
  }
  int code = kvor::kExitConfirmed;
  try {
    code = tary::runProgram(lastArgument);
  } catch (const kvor::ProgramEnd& end) {
    term::removeTerminal();
    if (!end.report.empty()) std::fprintf(stderr, "wtary: %s\n", rt::cp852ToUtf8(end.report).c_str());
    return end.exitCode;
  }
  term::removeTerminal();
  return code;
}
