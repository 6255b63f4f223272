// The form engine: a register of documents made of a header and its items, each part a list of
// records of its own table in its own window, with the action bar of the registers.  Everything the
// engine does to a table goes through a table of operations (open, load, draw, display, input, moves,
// append, update, delete, find, group, filter, order, trace ...); each has a before hook, a main block
// and an after hook, all replaceable for one run (BLCHANGE).
//
// The form state is also read and set by the register engine and the register groups through the
// accessors below.  It is a stack: a form started from a hook of a running form keeps the outer run's
// state.  What callers set before a run (field lists with SETPCARGO/SETNCARGO, operation blocks with
// BLCHANGE) waits in the bottom entry and is taken by the next run.
#pragma once

#include "rt/value.h"

namespace kvor {

// --- the run ---
// Runs the form with the arguments 1 to 24 (see docs/registers.md); returns when it ends.  (NFORM)
void NFORM(const rt::Args& args);
// The form with the menu bar of a register in a window of its own in place of the action line; the
// arguments of NFORM and a 25th: false for "~F-Spec" running the special functions instead of
// dropping down the register group's hot keys and registers.  It ends by Esc.  (MTNFORM)
void MTNFORM(const rt::Args& args);
// MTNFORM when the program-wide FLAGMTEWID is true, else NFORM with the first 24 arguments.  (MTANFORM)
void MTANFORM(const rt::Args& args);

// --- the operation table ---
// Replaces the before hook (a block) or the given members of {before, main, after} of the operation;
// the previous {before, main, after}, nothing for an unknown code.  (BLCHANGE)
rt::Value BLCHANGE(const rt::Value& code, const rt::Value& blocks);
// Every operation back to its default.  (CLEARBLOCK)
void CLEARBLOCK();

// --- the state ---
// The form-running flag (SETNFORM sets it unconditionally; both give the previous value).
bool GETNFORM();
bool SETNFORM(bool running);
// The exit code of the last run (0 to 3); SETEXIT takes only 0 to 3 and otherwise shows
// "Błędny parametr" and returns false.
int GETEXIT();
bool SETEXIT(const rt::Value& code);
// The work areas of the items part and of the header; 0 when none.
int GETPAREA();
int SETPAREA(const rt::Value& area);
int GETNAREA();
int SETNAREA(const rt::Value& area);
// Whether the items part was active at the last header move.  (GETSLAVEAREA)
bool GETSLAVEAREA();
// Edit buffer, items and header field lists: copies in and out.  SETPCARGO and SETNCARGO
// fill the lists of the next run; SETCARGOP and SETCARGON those of the running one.
rt::Value GETCARGO();
rt::Value SETCARGO(const rt::Value& fields);
rt::Value GETCARGOP();
rt::Value SETPCARGO(const rt::Value& fields);
rt::Value SETCARGOP(const rt::Value& fields);
rt::Value GETCARGON();
rt::Value SETNCARGO(const rt::Value& fields);
rt::Value SETCARGON(const rt::Value& fields);
// Refresh flag (after a move in one part the other is redisplayed) and standard-print flag.
bool SETREFRESH(const rt::Value& flag);
bool GETSTDPRINT();
bool SETSTDPRINT(const rt::Value& flag);
// Scope of the active part while a form runs, else the register engine's S_F; of the header and of
// the items part.
rt::Value GETS_F();
rt::Value SETS_F(const rt::Value& scope);
rt::Value GETS_FN();
rt::Value SETS_FN(const rt::Value& scope);
rt::Value GETS_FP();
rt::Value SETS_FP(const rt::Value& scope);
// Windows {top, left, bottom, right}: the active one, the header's and the items' full one.
rt::Value GETXY();
rt::Value SETXY(const rt::Value& window);
rt::Value GETXYN();
rt::Value SETXYN(const rt::Value& window);
rt::Value GETXYP();
rt::Value SETXYP(const rt::Value& window);
// Records shown by the active, header and items part (0: a single-record part).
int GETXIL();
int GETXILN();
int GETXILP();
// Lines one record of the active part takes (0: a single-record part); the action line's mouse test.
int activeLinesPerRecord();
// Top and bottom rows of the active, header and items windows.
int GETXWP();
int GETXWK();
int GETXWPN();
int GETXWKN();
int GETXWPP();
int GETXWKP();
// Screen position of the current record in the active part (row index from 0).
int GETPOSITION();
int SETPOSITION(const rt::Value& position);
// The screen row for a record being appended.  (GETGETPOS)
int GETGETPOS();
// x is a number above 0, compared at 4 decimals.  (ISGZNUM)
bool ISGZNUM(const rt::Value& x);

// --- entry points of the registers and the groups ---
// Leaves the running form or register for another register of the group.  (F_TOEWID)
void F_TOEWID();
// Around a wait of the form's action line: the function-key texts removed and the group's keys bound;
// afterwards F10 and the group's keys released and the texts installed again.  (F_SETT, F_UNSETT)
void F_SETT();
void F_UNSETT();
// The exit operation: ends the run with exit code 1.  (F_EXIT)
void F_EXIT(rt::Value& ok);
// Moves of the active part with the highlight removed and drawn again.
void F_DPPREV();
void F_DPNEXT();
void F_DPHOME();
void F_DPEND();
void F_DPDN();
void F_DPUP();
void FRM_NUP(int n);
void FRM_NDOWN(int n);
// The highlight of the current record drawn and removed.  (F_FRMZAPL, F_FRMZGAS)
void F_FRMZAPL();
void F_FRMZGAS();
// The current record of the active table is in the scope; the scope's first record (false at the
// end of the table); n records within the scope, the signed count moved.
bool F_ISINSCOPE(const rt::Value& scope);
bool F_SCOPEHOME(const rt::Value& scope);
long F_SKIP(long n, const rt::Value& scope);

// The routines above registered by name, with the operation dispatchers (F_OPEN ... F_SETTRACE)
// and the record actions (F_FRMAPPE ... F_FRMORDER).
void registerFormEngineRoutines();

}  // namespace kvor
