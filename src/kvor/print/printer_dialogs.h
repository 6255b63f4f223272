// The printer dialogs.  For now the printer-parameter dialog does nothing.
#pragma once

namespace kvor {

void SETUP();
// The default printer becomes current; when there is none the user picks one from the list.  The
// printer's position in the list, 0 when none.  For now only the default printer is taken.
int PRNSCHOICE();

}  // namespace kvor
