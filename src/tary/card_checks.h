// The checks before a transfer between the price list and the card file: the structures of the two
// tables against the chosen pairs (with the repair that widens the price list's fields), and the
// currencies of the card file's prices against the home currency.
#pragma once

#include "db/dbf_format.h"

namespace tary {

// Walks the chosen pairs into TABPOL1, TABPOL2 and TABWYR, warns of every pair that cannot be
// transferred as the tables stand and, when fields only differ in width, offers the repair.  True
// when the transfer may go on.
bool KONTR_STRUCT();
// True when the transfer may go on: the card file's prices are in the home currency, or the user
// went on past the list of those that are not.
bool KONTRWALUT();

// The price-list field made able to hold both its own values and the card file's: the places before
// the point and the decimals of whichever side has more.  Where the two together would pass the
// widest numeric field, the price list's own places are kept and the card's extra ones give way.
db::FieldDesc widenedField(const db::FieldDesc& price, const db::FieldDesc& card);

}  // namespace tary
