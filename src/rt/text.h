// Small text helpers the run time itself needs (names, masks).  The program's string functions
// (UPPER with the Polish letters, PADR, STRTRAN ...) live in strings.h.
#pragma once

#include <string>
#include <string_view>

namespace rt {

// Upper-cases the ASCII letters only: names of variables, routines, fields and aliases.
std::string upperAscii(std::string_view s);

// DOS-style mask match ("*" any run, "?" one character), ASCII letters compared without case.
bool maskMatch(std::string_view mask, std::string_view name);

}  // namespace rt
