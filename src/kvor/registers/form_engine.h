// The form engine's state as the register engine and the register groups read and set it: whether a
// form runs, the exit code of its last run, its two tables, the window and position of its active
// part and that part's scope; and the engine's entry points the groups call (F_TOEWID, F_SETT,
// F_UNSETT).  The form engine itself is not here yet: nothing starts a form, so the state keeps what
// was last set and the entry points act as for the register engine.
#pragma once

#include "rt/value.h"

namespace kvor {

// The form-running flag (SETNFORM sets it unconditionally; both give the previous value).
bool GETNFORM();
bool SETNFORM(bool running);
// The exit code of the last run (0 to 3); SETEXIT takes only 0 to 3 and otherwise shows
// "Błędny parametr" and returns false.
int GETEXIT();
bool SETEXIT(const rt::Value& code);
// The areas of the form's lines (main) and of its header; 0 when none.
int GETPAREA();
int SETPAREA(const rt::Value& area);
int GETNAREA();
int SETNAREA(const rt::Value& area);
// Screen position of the current record in the active part (row index from 0).
int GETPOSITION();
int SETPOSITION(const rt::Value& position);
// The scope of the active part while a form runs, else the register engine's S_F.
rt::Value GETS_F();
rt::Value SETS_F(const rt::Value& scope);
// The active window {top, left, bottom, right}, its top row and the records it shows.
rt::Value GETXY();
rt::Value SETXY(const rt::Value& window);
int GETXWP();
int GETXIL();

// Leaves the running form or register for another register of the group.  (F_TOEWID)
void F_TOEWID();
// Bind and release the group's keys around a wait of the form's action line.  (F_SETT, F_UNSETT)
void F_SETT();
void F_UNSETT();

}  // namespace kvor
