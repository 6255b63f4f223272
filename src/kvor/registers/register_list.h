// The list machinery shared by the register engine and every scrolling list: which records belong
// to the list (scope and end condition), the page of records inside the window drawn through the
// row callback (slot 1), the moves of the current record, the scroll marks and the mouse tests.  It
// works on the current work area and the scoped variables of its caller (X_WP, X_KP, X_WK, X_KK,
// X_LIN, X_IL, X_WKL, PR, PEL_STR, IL_REK, S_F, E_F, AM_P, POD_S1, POD_S2); it never knows what a
// row shows.  Also the bar row, where registers write their action bar and lists their hints.
#pragma once

#include <string>

#include "kvor/screen/draw.h"
#include "rt/value.h"
#include "term/keyboard.h"

namespace kvor {

// The bar row, program-wide: 0 at start, 2 once the title lines are drawn; set first when a row (0 or
// more) is given.  (MW_LINIA)
int MW_LINIA(int row = -1);

// Compiles the scope and end-condition texts of a list that starts: a text that does not compile
// makes the list empty (one warning), instead of failing on the first move.
void prepareListConditions();

// The current record belongs to the list.  (ISE_F)
bool ISE_F();
// The current record's index key begins with the scope's value and the record is not deleted; an
// empty scope holds every record.  (ISINSCOPE)
bool ISINSCOPE(const rt::Value& scope);
// The value a scope stands for: a block's result, a text's compiled value, else nothing.
rt::Value scopeValue(const rt::Value& scope);
// Goes to the scope's first record; false when the table is at its end.  (SCOPEHOME)
bool SCOPEHOME(const rt::Value& scope);

// Draws `count` records starting `skip` records from the current one from `firstRow` on; the
// current record does not move.  (WYSCAL)
void WYSCAL(int skip, int firstRow, int count);
// Moves of the current record with the page; an edge is reported on the message line.
void LUP();
void LDOWN();
void LPGUP();
void LPGDN();
void LHOME();
void LEND();
// The same, named by the key codes the lists bind them to.
inline void KY1() { LHOME(); }
inline void KY3() { LPGDN(); }
inline void KY5() { LUP(); }
inline void KY6() { LEND(); }
inline void KY18() { LPGUP(); }
inline void KY24() { LDOWN(); }
// Shows the page so that the record is visible and current.  (WYSW_STR)
void WYSW_STR(long record);
// Redraws the page after the current record was deleted; `next` is the record that followed it.
// (B_STRDEL)
void B_STRDEL(long next);
// Clears the page area.  (CZPOL)
void CZPOL();
// X_IL and X_WKL from the window and X_LIN.
void computePageSize();
// Saves the cells under the two scroll marks into POD_S1 and POD_S2.
void saveMarkCells();
// Draws or takes back the upward ("«") and downward ("»") scroll marks.
void showUpMark(bool on);
void showDownMark(bool on);

// The current record highlighted through the row callback (mode "Z", true), with ">" before it on
// pages of several records; over an empty list the heading (slot 4) is drawn again and IL_REK is 0.
// (ZAPL_REK)
void ZAPL_REK();
// The highlight taken off again.  (ZGAS_REK)
void ZGAS_REK();

// Mouse tests.
int MOUSEINLIST(int top, int left, int bottom, int right, int row, int column);
int HITTEST(int top, int left, int bottom, int right, int row, int column, int currentRow, int rowsPerRecord);
bool MOUSEINDOWN(int row, int column, int markRow = -1, int markColumn = -1);
bool MOUSEINUP(int row, int column, int markRow = -1, int markColumn = -1);
bool MOUSEINESC(int row, int column);
// While it lives, the waits of a list get the mouse's events too, whatever the caller let through;
// the caller's choice comes back afterwards.
class AllEvents {
 public:
  AllEvents() : mask_(keys().setEventMask(term::kMaskAll)) {}
  ~AllEvents() { keys().setEventMask(mask_); }
  AllEvents(const AllEvents&) = delete;
  AllEvents& operator=(const AllEvents&) = delete;

 private:
  int mask_;
};

// The configured code of a mouse action (DODMOUSEBTN ...), `fallback` when it is not set.
int mouseCode(const char* name, int fallback);

}  // namespace kvor
