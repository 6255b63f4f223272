// The stand-alone list: the records of the current work area in a window (framed and shrunk to its
// records when asked), with the same moves as a register, an optional letter search and a user
// routine called after every key.  Look-ups, pick lists and column views are built on it.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// The arguments of EWIDTAB after the list code; each is optional (nothing takes the default).
struct ListOptions {
  rt::Value userRoutine;    // name of the routine called after every key with PR ("Szuklit" ...)
  rt::Value firstRow;       // row of the current record on the first page
  rt::Value frame;          // draw a frame and shrink the window to the records (default true)
  rt::Value heading;        // text on the row above the window
  rt::Value hint;           // true: the browsing hint on the bar row
  rt::Value letterSearch;   // true: letter search (user routine "Szuklit")
  rt::Value searchLength;   // longest typed search text
  rt::Value searchColumn;   // column after which the typed text is written
  rt::Value rowsPerRecord;  // screen rows per record
  rt::Value helpKey;
  rt::Value tabBlock;  // run on Tab and Alt+F1 with the list's variables by reference
  bool ownWindow = false;
};

// 1 when a record was chosen, 0 after Esc or for an empty list ("Brak pozycji.").  The rows are
// drawn by the routine "Ds_" + code.  (EWIDTAB)
int EWIDTAB(int top, int left, int bottom, int right, const rt::Value& scope, const rt::Value& endCondition,
            const std::string& code, const ListOptions& options = {});
// The key loop of a list whose window is set up.  (POMTAB)
int POMTAB(int top, int left, int bottom, int right, const rt::Value& scope, const rt::Value& endCondition,
           const std::string& code, const rt::Value& userRoutine = {}, const rt::Value& firstRow = {},
           const rt::Value& rowsPerRecord = {}, const rt::Value& helpKey = {},
           const rt::Value& tabBlock = {});
// Sets up and frames the list window; false when the list holds nothing.  (USTAWRAMKE)
bool USTAWRAMKE();
// The letter-search user routine: 1 chosen, 0 cancelled, 2 go on.  (SZUKLIT)
int SZUKLIT();

}  // namespace kvor
