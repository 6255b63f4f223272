// Whole files read for the program: every reader gives the most bytes it takes from its file, and a
// file refused before it is read (no ordinary file, or past that bound) is named on the error output
// with the reason, so a pipe or a giant put where a settings file belongs is found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "os/dos_error.h"

namespace kvor {

// os::readFile with the bound; a refusal of that kind also goes to the error output.
os::Result<std::string> readWholeFile(std::string_view dosPath, uint64_t limit);

// Why a whole-file read failed, in words for a message: "nie jest zwykłym zbiorem" for a folder,
// device or pipe, "jest większy niż N bajtów" past the bound, else the DOS code's text.
std::string wholeFileFailure(std::string_view dosPath, int code, uint64_t limit);

}  // namespace kvor
