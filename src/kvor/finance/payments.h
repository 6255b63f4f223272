// Payments between two settlement documents: the check that a payment fits both documents, its
// booking on the payment link (table 66) and the documents (table 65), and the removal of a cash
// document's postings (table 69).
#pragma once

#include <cstdint>
#include <string>

#include "rt/value.h"

namespace kvor {

// The administrator identifier that may always book a payment bringing a link to zero; a build
// setting, empty unless set, so that nobody passes by it then.
std::string paymentAdministrator();

// Whether a payment of amount1 on document 1 and amount2 on document 2 (records of table 65) may be
// booked on the current link of table 66; says why not.  (OK_ZAPL)
bool OK_ZAPL(uint32_t document1, uint32_t document2, double amount1, double amount2);

// Books a payment on the current link of table 66, locked by the caller, and on both documents.
// text: the new text of document 1, written back ("ZA" once it is settled to 0); textMode 1 writes it
// into an empty TRESC, 2 always, 3 after asking.  accounts: an array whose text elements replace
// RODZOP, KONTO_P and KONTO_4 of document 1; cargo: a text for D_CARGO.  The documents are locked
// (waiting like every record lock) before anything changes; false, changing nothing, when one
// cannot be.  (DZ_ZAPL)
bool DZ_ZAPL(uint32_t document1, uint32_t document2, double amount1, double amount2, double rateDifference,
             const rt::Value& accounts, std::string& text, int textMode = 1, const rt::Value& cargo = {});

// Deletes the postings of the current cash document of table 65 from table 69, each recorded in the
// change register; false, deleting nothing, when its register is neither a bank account nor a cash
// register of table 58 or a table cannot be had.  (KAS_STPOZ)
bool KAS_STPOZ();

}  // namespace kvor
