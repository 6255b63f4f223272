// The column views of the price list (purchase prices, codes, sale prices, price-list groups), edited
// in place field by field, and the helpers the group operations share with them.
#pragma once

#include <string>

namespace tary {

// Runs the view "CE3" to "CE6" over the index group the user chooses.  For now nothing is shown.
void TARY_OBL(const std::string& code);
// F7 in a view: another index group for it.  For now nothing changes.
void USTAW_GR();
// After a group operation: the register's or the view's scope and page set up again.  For now
// nothing changes.
void UST_E_F();
// The title lines of the price list's screens: "Obsługa cennika  " and the text centred in 33.
void PODTYTUL(const std::string& text);
// Locks the current price-list record without asking, writes the calculation buffers and unlocks it;
// false (nothing written) when the lock is refused or a value does not fit.
bool ZAPISREK();

// Registers the views' routines by name (TARY_OBL, the row and key routines of the lists).
void registerColumnViewRoutines();

}  // namespace tary
