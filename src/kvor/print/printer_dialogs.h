// The printer dialogs: the choice of a printer before printing.  The printer-parameter dialogs do
// nothing yet.
#pragma once

#include "rt/value.h"

namespace kvor {

void SETUP();
// The printer list dialog; 0 to show it again, 1 saved, 2 left by Esc.  For now it shows nothing
// and answers 2.
int WINPRNSET(int mode = 1);
// The default printer becomes current; when there is none the user picks one from the list.  The
// printer's position in the list, 0 when none.
int PRNSCHOICE();
// The user picks one of the list's printers that the print server knows ("Proszę wybrać
// drukarkę."); with mark the default one is marked and offered first.  It becomes the current
// printer and the print target.  Its position in the list, 0 after Esc.
int PRNSLIST(bool mark = false);
// {printer names, list positions} of the list's records, all or only the ones the server knows.
rt::Value PRNSLISTCONFIG(bool installedOnly = false);
// Appends the record's printer name (field 11) to `names` and its list position to `positions`.
void TMP(const rt::Value& record, const rt::Value& position, rt::Array& names, rt::Array& positions);

}  // namespace kvor
