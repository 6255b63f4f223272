// The transfer of items between the price list and the card file: one item, every item of an index
// group with its progress box, and the items the user picks from a list.
#pragma once

#include <string>

namespace tary {

// What the transfer of one item did.
enum class ItemOutcome {
  same,     // the target already held the values: nothing written
  written,  // an existing target record was written
  added,    // a target record was added
  skipped,  // the record lock or the append was refused, or a value did not fit: nothing written
};

// The current price-list item into the card file (TARYPRZE0) and the current card item into the
// price list (TARYUZUP0); the source table is selected again afterwards.
ItemOutcome TARYPRZE0();
ItemOutcome TARYUZUP0();
// Every item of the index group the user asks for, with its counts.
void TARYPRZE1();
void TARYUZUP1();
// The items the user picks from the list of the source table.
void TARYPRZE2();
void TARYUZUP2();

// The message line, when the per-item messages are on (WSKU).
void UWAG(const std::string& text);

// Registers the item list's row and key routines (DS_CE0, OBSKLAW0).
void registerCardItemRoutines();

}  // namespace tary
