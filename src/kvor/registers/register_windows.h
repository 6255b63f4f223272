// Registers started in windows of their own.  The program has one terminal and no threads: such a
// register runs at once in a window of the terminal's window stack over the caller, with the
// caller's work areas saved before and put back after, since it has none of its own.  Its title
// stays in the list of started windows for the run; a title whose window is still open lower in the
// stack is not started again.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// The titles of the started windows that are still open.  (CHECKMTEWID)
rt::ArrayRef CHECKMTEWID();

// Starts a register in a window of its own: the register-group entry of a numeric key gives its
// action and title (its label without the padding dots), else the given ones; nothing without both.
// (EWGRDOMT)
void EWGRDOMT(const rt::Value& key, const rt::Value& action = {}, const rt::Value& title = {});
// The window of such a register: opened at row 1, column 1, 24 rows by 79 columns with the title;
// the users table opened for it when no area holds "UZ" (and closed again); the action runs inside.
// (MASTERMTEWID)
void MASTERMTEWID(const rt::Value& action, const std::string& title);

// Notes every area holding a table (record, order, alias) and the selected area.  (MTSAVEAREAS)
void MTSAVEAREAS();
// Puts the noted areas back: a table no longer open in its area is opened again by its number; each
// goes to its record and order; the noted area is selected when all came back.  False at the first
// table that could not be opened.  (MTRESTAREAS)
bool MTRESTAREAS();
// Repositions one noted area (by number or alias) without opening it; whether it was noted.
// (MTRESTAREA)
bool MTRESTAREA(const rt::Value& areaOrAlias);

}  // namespace kvor
