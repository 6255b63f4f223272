// The colour dialog of the eight colour roles and the colour picker it runs for one role.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// The colour dialog: a list of the eight roles; each entry runs the picker; leaving with changes
// asks whether to write COLOR.CFG.  The changes are in force at once.
void KOLOR();
// The same for one entry given as a digit text ("1" to "8", the dialog's order), without the list.
void RUNCOLORS(const rt::Value& entry);
// The picker: a grid of every foreground over every background in a box at (top, left).  Returns the
// chosen pair after Enter, the colour passed in (upper-cased) after Esc.
std::string MYCOLOR(int top, int left, const std::string& colour, const std::string& title);

}  // namespace kvor
