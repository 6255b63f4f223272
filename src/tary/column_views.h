// The column views of the price list (purchase prices, codes, sale prices, price-list groups), edited
// in place field by field, and the helpers the group operations share with them.
//
// A view is a list of the price list's records (one row each) running over the index group FGRUPA.
// Its scoped variables (WSKOBL, WYBMOD, MAXWYB, WSKWYB, DLI, DLC, DLN, KOL1..KOL8, ROBCC, ROBNAGL,
// ROBLINIA ...) are created by TARY_OBL and read by the routines below while the list runs.
#pragma once

#include <string>

#include "ui/get.h"

namespace tary {

// Runs the view "CE3" to "CE6" over the index group the user chooses.
void TARY_OBL(const std::string& code);

// The set-ups of the four views: number, editable fields, columns, name width and heading.
void USTOBLCE3();
void USTOBLCE4();
void USTOBLCE5();
void USTOBLCE6();

// The row routines: the record loaded into the calculation buffers and drawn at the row; the
// highlighted row also shows its prompt or the product's name on the bottom row.
void DS_CE3(int row);
void DS_CE4(int row);
void DS_CE5(int row);
void DS_CE6(int row);

// The selected field of the row ROBLINIA: with create its input field (nothing when no field is
// selected), without it the field's value drawn highlighted.
ui::GetRef PISZCE3(bool create);
ui::GetRef PISZCE4(bool create);
ui::GetRef PISZCE5(bool create);
ui::GetRef PISZCE6(bool create);

// The prompts of the selected field on the bottom row.
void KOM_CE3();
void KOM_CE4();
void KOM_CE5();
void KOM_CE6();
// The text centred in 70 columns at the start of the bottom row.
void KOM70(const std::string& text);
// The check of the sale price in CE5: the other price of the pair follows it.
bool OBLCCC();

// The views' key routine, called by the list after every key: 2 keeps the list, 0 ends it.
int OBSKLAW();
// Edits the selected field of the current record at the row; writes the record when the value
// changed.
void WCZYTREK(int row);
// The keys of a field edit: look-ups, the list's moves ending the edit (KLAW2), F2 to F4 choosing
// the field (PRZEL1 previous, PRZEL2 next, PRZEL3 none).
void USTKEY();
void KLAW2();
void PRZEL1();
void PRZEL2();
void PRZEL3();
// View switching: by the key F2, F3 or F4 (PRZEL5_A), to the view number 1 to 4 (PRZEL5_B), or by
// a menu of the views (PRZEL5).
void PRZEL5_A();
void PRZEL5_B(int view);
void PRZEL5();

// F7 in a view: another index group for it.
void USTAW_GR();
// After a group operation: the register's or the view's scope and page set up again.
void UST_E_F();
// The title lines of the price list's screens: "Obsługa cennika  " and the text centred in 33.
void PODTYTUL(const std::string& text);
// Locks the current price-list record without asking, writes the calculation buffers and unlocks it;
// false (nothing written) when the lock is refused or a value does not fit.
bool ZAPISREK();

// Registers the views' routines by name (TARY_OBL, the row and key routines of the lists).
void registerColumnViewRoutines();

}  // namespace tary
