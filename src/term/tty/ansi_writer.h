// The escape sequences the real terminal is driven with (ECMA-48 / xterm).  Only the terminal
// back end writes them; nothing above the terminal layer ever does.
#pragma once

#include <string>

#include "term/colour.h"

namespace term::ansi {

std::string moveTo(int row, int col);  // 0-based
// Colours of a cell: the DOS colour numbers mapped to the 16 ANSI colours.  With blink on a bright
// background is shown as the normal one; the terminal is never asked to blink.
std::string colours(Attr a, bool blink);
std::string cursorShape(int shape);  // 0 hides; shows it otherwise
std::string clearScreen();

// Switches the terminal to the program's use (alternate screen, mouse, paste brackets, keypad
// keys) and back; the second is safe to write from a signal handler (a constant).
std::string enterProgramMode(const std::string& keypadOn);
const char* leaveProgramMode();

}  // namespace term::ansi
