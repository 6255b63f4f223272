// Where the module's menus stand: the main menu at row 3, column 2, each submenu one row below and
// ten columns right of its parent, pulled back so that it fits on the screen.
#pragma once

#include "rt/value.h"

namespace kvor {

// Level -1: row 3, column 2; another number: row + 1 + level, column + 10; no number: unchanged.
void MENUDATA(int& row, int& column, const rt::Value& level);
// The row becomes at most the last row - (items + 3), the column at most the last column - (longest
// text + 3); items that are not text count as length 0.
void CHECKMENUPOS(int& row, int& column, const rt::Value& texts);

}  // namespace kvor
