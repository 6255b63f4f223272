// The register engine: the records of one work area in a window, an action bar on the bar row and
// ten actions (search, next, previous, append, update, delete, group, print, special functions, end).
// Everything that depends on the table is done by ten callbacks found by name (slot n: AM_P[n]) and
// by the module's hooks with fixed names (STARTEWID, STARTFUN, ENDFUN, PGDN_UP, FUNSPEC, SZUK_EW,
// LOCALSET, LOCALUNSET, TABKLAW).  Records are changed under the record locks and written to the
// change register.
#pragma once

#include <string>

#include "rt/value.h"
#include "rt/variables.h"

namespace kvor {

// The arguments of EWIDENGR after the window.
struct RegisterSetup {
  int area = 0;             // work area (its number) of the register
  rt::Value scope;          // empty, an expression text or a block giving the key prefix
  rt::Value endCondition;   // text of a logical expression; ".T." when absent
  std::string code;         // register code: the default callback names end with it
  rt::Value reuseDeleted;   // true (default): appending first reuses a deleted record
  rt::Value actionCode;     // text: the block run for the actions other than append, update, delete
  rt::Value rowsPerRecord;  // screen rows per record (1)
  rt::Value helpKeys;       // one help key per bar item, or one for all
};

// Runs the register until "Zakończ" or Esc.  (EWIDENGR)
void EWIDENGR(int top, int left, int bottom, int right, const RegisterSetup& setup);

// The engine's scoped variables made from the arguments, the register's area selected and an end
// condition that gives no logical replaced by ".T.".
void declareRegisterVariables(rt::Scope& s, int top, int left, int bottom, int right,
                              const RegisterSetup& setup);
// The first page: from the scope's first record, or around the current one when GO_TOP is false.
void showFirstPage();
// "Następny" and "Poprzedni": the caller's PGDNUP block, else one record or one page, else the
// hook PGDN_UP when the module made PgDn / PgUp scoped variables.
void nextRecords();
void previousRecords();
// Bar action n (1 search ... 9 special functions); update and delete only when a record is shown.
void runRegisterAction(int n);

// For the time of a register's run: the caller's cargo put aside (the register starts with none)
// and a special-function choice of its own; both come back however the register ends.
class RegisterRunState {
 public:
  RegisterRunState();
  ~RegisterRunState();
  RegisterRunState(const RegisterRunState&) = delete;
  RegisterRunState& operator=(const RegisterRunState&) = delete;

 private:
  rt::Value cargo_;
};

// Binds the register's keys in place of the user's function-key texts while the bar waits, and
// releases them with the texts put back.  (SETT, UNSETT)
void SETT();
void UNSETT();
// UNSETT that keeps the nine bindings for SECSETT.  (SECUNSETT, SECSETT)
void SECUNSETT();
void SECSETT();
// Tab, Ctrl+F1 and Alt+F1 bound to the hook TABKLAW; with saved bindings, those put back.
// (SETTABKLAW)
rt::Value SETTABKLAW(const rt::Value& saved = {});
// Redraws the register: slot 5 with "S", the page and the highlight (bound to F10).  (ODTW_STR)
void ODTW_STR();
// The text compiled once into a block with the parameter "cargo" and run with the cargo by
// reference; its result is the new bar item.  (EVALFUNC_C)
int EVALFUNC_C(const std::string& code);
// Slot 7 with x; the cargo.  (GETSELFCARGO)
rt::Value GETSELFCARGO(const rt::Value& x);
// The register-group flag; set when a logical is given.  (SETMWEWID)
bool SETMWEWID(const rt::Value& flag = {});
// Appends (or reuses a deleted record), locked and current.  (DODAJREK)
bool DODAJREK(bool severalLocks = false);

// The action-bar row and the last row, saved for the time of an action and put back after it.
class SavedRows {
 public:
  SavedRows();
  ~SavedRows();
  SavedRows(const SavedRows&) = delete;
  SavedRows& operator=(const SavedRows&) = delete;

 private:
  int bar_, last_;
  std::string barCells_, lastCells_;
};

// The actions of the bar (the engine's scoped variables must exist).
bool appendRecords();
bool updateRecord();
bool deleteRecord();
void searchRecord();
void groupAction();
void printRegister();
void specialFunctions();

// The special function chosen last in the running register (1 at its start).
int& lastSpecialChoice();

// Commits every open table, so that other workstations see what was written.
void commitAllAreas();

}  // namespace kvor
