// Comparison of values as the program's operators do it: texts under the Polish order with the
// EXACT rule, numbers, dates and logicals by value.
//
// EXACT off: the right text decides how much is compared.  "=" is true when the right text is empty
// or the left one begins with it; < <= > >= compare only the first len(right) bytes of the left text
// (a shorter left text that matches so far sorts first).  EXACT on: both texts whole, trailing blanks
// ignored.
#pragma once

#include <string_view>

#include "rt/value.h"

namespace rt {

// Text "=".
bool textEquals(std::string_view a, std::string_view b, bool exact);
// Text "==": the same bytes.
bool textIdentical(std::string_view a, std::string_view b);
// Text < <= > >=: <0, 0 or >0 under the Polish order and the EXACT rule.
int compareText(std::string_view a, std::string_view b, bool exact);

// < <= > >= on two values of the same type (text, number, date, logical; .F. before .T.).  Other or
// mismatched types raise the argument error, which cannot be settled with a value.
int compareValues(const Value& a, const Value& b, bool exact);
// "=": nil equals only nil; otherwise as compareValues, with the same errors.
bool valuesEqual(const Value& a, const Value& b, bool exact);

}  // namespace rt
