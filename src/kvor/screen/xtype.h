// The type of what an expression text evaluates to, and the state of a key held down.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// The one-letter type of the expression's value, "U" when it cannot be evaluated.  With `report` true
// the user is told why: the error, "Błąd typu wyrażenia !" for an argument that is not text,
// "Wyrażenie puste !" for an empty text.
std::string XTYPE(const rt::Value& expression, bool report = false);

// The key state the program asks of a virtual key code (negative while held down).  A terminal
// reports key presses, never keys held down, so every key reads as not held.
int GETKEYSTATE(int virtualKey);

}  // namespace kvor
