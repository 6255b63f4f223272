// The transfer record every transfer printout and export reads, and the small routines around it:
// an account number found in free text, amounts formatted for transfer documents and the user's right
// to a cash register or bank account.
//
// A transfer record has 12 elements: the payer's bank name, name, address and account (1-4), the
// payee's bank name, name, address and account (5-8), the amount, the title, the date, and one left
// empty.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// {account number, the text before it + " " + the text after it}: the account is the longest run of
// digits and "-" (the first of equally long ones) before the text's last character; both empty when
// there is none.  (SEEKACCOUNT)
rt::Value SEEKACCOUNT(std::string_view text);

// The number formatted by the picture; with `comma` every "," becomes "." and the decimal point of
// the picture's position a ",".  (TRANSFDEC)
std::string TRANSFDEC(const rt::Value& number, std::string_view picture, bool comma);

// A transfer record from the lines of the two sides (six name lines and four bank lines each, 30
// characters), the amount, the eight title lines and the date.  (ARRTOPRZ)
rt::Value ARRTOPRZ(const rt::Value& nameC, const rt::Value& bankC, const rt::Value& nameD,
                   const rt::Value& bankD, const rt::Value& amount, const rt::Value& title,
                   const rt::Value& date);

// Whether the current user may use the cash register or bank account of the code (table 58) and it
// is active; otherwise false with the reason in `message`.  Never shows anything.  (ALLOWKAMOD)
bool ALLOWKAMOD(const rt::Value& code, std::string& message);

// Registers SEEKACCOUNT (the customers' account field's initial value calls it by name) and
// TRANSFDEC.
void registerTransferRecordRoutines();

}  // namespace kvor
