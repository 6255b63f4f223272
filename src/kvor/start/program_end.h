// Ending the program from deep inside it: the end is thrown as ProgramEnd and caught by main, so that
// every object on the way (the terminal first of all) is put back before the process exits.
#pragma once

#include <string>

namespace kvor {

struct ProgramEnd {
  int exitCode = 0;
  std::string report;  // what main writes to the error output after the terminal is put back
};

// Resets the colour, clears the screen and ends the program (exit code 0).
[[noreturn]] void QUITPROGRAM();

}  // namespace kvor
