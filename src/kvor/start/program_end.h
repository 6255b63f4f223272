// Ending the program from deep inside it: the end is thrown as ProgramEnd and caught by main, so that
// every object on the way (the terminal first of all) is put back before the process exits.
#pragma once

#include <string>

namespace kvor {

// The program's exit codes (the README lists them for the people who start it from scripts).
inline constexpr int kExitConfirmed = 0;         // the user confirmed the end of work
inline constexpr int kExitStartFailed = 1;       // the start could not finish (installation, files, login)
inline constexpr int kExitFatalError = 2;        // a fatal error ended the work
inline constexpr int kExitEndedFromOutside = 3;  // the terminal went away, or SIGHUP or SIGTERM came

struct ProgramEnd {
  int exitCode = 0;
  std::string report;  // what main writes to the error output after the terminal is put back
};

// Resets the colour, clears the screen and ends the program.  Its callers end a start that cannot go
// on (a default printer that cannot be selected, a users table that cannot be opened), so the exit
// code is kExitStartFailed; the report, when given, goes to the error output.
[[noreturn]] void QUITPROGRAM(const std::string& report = {});

}  // namespace kvor
