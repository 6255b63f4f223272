// The program's error output: lines that a routine reports for its maintainer rather than its user
// (a file name missing in a call, a key without a name).  They are appended to ERROUT.LOG in the
// current directory, never written over the screen the user is working on.
#pragma once

#include <string_view>

namespace kvor {

inline constexpr const char* kErrorOutputFile = "ERROUT.LOG";

// Appends the line, ended by CR LF, with the date and time in front.  A file that cannot be written
// loses the line: reporting must never stop the program.
void writeErrorOutput(std::string_view line);

}  // namespace kvor
