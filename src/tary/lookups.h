// The look-up lists of form fields (Tab, Ctrl+F1, Alt+F1): percentage codes of a kind, currencies
// and price-list groups, chosen by the field's name; and the search of the screen view of a printout.
#pragma once

namespace tary {

// The look-up for the active input field.  (TABKLAW)
void TABKLAW();
// Asks for a key value and seeks it in the current order.  (WYDSZUK)
void WYDSZUK();

// Registers TABKLAW, WYDSZUK and the list rows DS_KP, DS_WA1, DS_GC1.
void registerLookupCallbacks();

}  // namespace tary
