// Small drawing helpers shared by the screen routines: the terminal's screen and keyboard, and the
// standard pair of a colour variable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "term/colour.h"
#include "term/terminal.h"

namespace kvor {

inline term::Screen& scr() { return term::terminal().screen(); }
inline term::Keyboard& keys() { return term::terminal().keyboard(); }

// The standard pair of a colour setting.
term::Attr standardPair(std::string_view setting);
// The standard pair of a colour variable, or of `fallback` when the variable does not exist.
term::Attr variablePair(std::string_view name, std::string_view fallback = "W/N");

// Text cut to its first `width` lines of at most `width` characters, broken at blanks where possible.
std::vector<std::string> wrapText(std::string_view text, int width);

}  // namespace kvor
