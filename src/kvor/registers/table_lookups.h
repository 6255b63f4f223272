// Look-ups over the current table: the records whose index key begins with a prefix, shown in a
// dialog for the user to take one (or taken at once when only one matches), and the checks of
// fields built on them.  Also the scope skip of lists limited to a prefix.
#pragma once

#include <string>

#include "kvor/registers/table_list.h"
#include "rt/value.h"
#include "ui/get.h"

namespace kvor {

// What MYDBLIST reports.
enum LookupResult : int {
  kLookupCancelled = 0,  // the list was left by Esc
  kLookupChosen = 1,     // a record was chosen in the list
  kLookupSingle = 2,     // exactly one record matched; no list was shown
  kLookupNone = 3,       // no record matched
};

// Everything a look-up is given besides the field and the prefix.
struct LookupSetup {
  rt::Value rowBlock;         // (row, column) -> the text of a row
  rt::Value heading;          // text above the rows
  rt::Value order;            // index order searched (nothing: the current one)
  rt::Value message;          // dialog text
  rt::Value sumBlock;         // (accumulator by reference) run for every record of the range
  rt::Value sumTextBlock;     // (accumulator) -> the text of the sum line
  rt::Value searchLength;     // longest incremental search; not positive: no search
  rt::Value searchColumn;     // column of the typed text inside the rows
  rt::Value searchTextBlock;  // (prefix) -> the text already typed
  bool alwaysList = false;    // show the list also for a single record
  // The list option: how the register list runs (user routine, first row, hint line, rows per
  // record, help key, Tab block, own window).  Frame, heading and search come from the members above.
  // MYDBLIST and MYDBDEFAULT take it; MYDBSEARCH and MYDBCHOOSE run the list as it is by default.
  ListOptions list;
};

// The records whose key in the order begins with the prefix, in a dialog; the table is left on the
// record taken (1, 2) or on the one it was on (0, 3).  The index order is put back.  (MYDBLIST)
int MYDBLIST(const LookupSetup& setup, const rt::Value& prefix);
// A field's check: when the field is left by Enter it stays, and the records of the prefix (or of
// the prefix text followed by the trimmed field) are listed; a record taken ends the form (exit
// state 7) with the table on it.  Always true.  (MYDBSEARCH)
bool MYDBSEARCH(ui::Get& field, const LookupSetup& setup, const rt::Value& prefix);
// Lists the records of the prefix built as MYDBSEARCH does; a record taken gives the field's
// variable the value block's result.  True when a record was taken.  (MYDBDEFAULT)
bool MYDBDEFAULT(ui::Get& field, const rt::Value& valueBlock, const LookupSetup& setup,
                 const rt::Value& prefix);
// The record number taken (1 or 2), else 0; the prefix is a text or a block giving it.  (MYDBCHOOSE)
long MYDBCHOOSE(const LookupSetup& setup, const rt::Value& prefix);
// The row callback of the look-up list (list code "SEARCH_").  (DS_SEARCH_)
void DS_SEARCH_(int row);

// The current record's key in the controlling order begins with the prefix; an empty prefix holds
// every record, the end of the table none.
bool currentKeyBegins(const std::string& prefix);

// Skips up to n records one at a time, stopping before the first record whose key (the key block's
// result) does not begin with the prefix; the number of records actually skipped.  (DDSKIP)
long DDSKIP(long n, const rt::Value& keyBlock, const rt::Value& prefix);

}  // namespace kvor
