// The transfers between the price list and the product card file.  For now both do nothing.
#pragma once

namespace tary {

// From the price list to the card file.
void TARYPRZE();
// New items from the card file to the price list.
void TARYUZUP();

}  // namespace tary
