// The transfers between the price list and the product card file: each runs its menu of a group
// transfer, a transfer of items picked from a list and the choice of the field pairs to transfer.
#pragma once

namespace tary {

// From the price list to the card file.
void TARYPRZE();
// New items from the card file to the price list.
void TARYUZUP();

}  // namespace tary
