// Routines that the initial values of the suite's data dictionary call by name: the date helpers of
// the bookkeeping tables and the rate split of the payroll's payment types.  Their results are
// stored in the tables they fill.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// The last day of the month as two characters: "30" for months 4, 6, 9 and 11; for month 2 "29"
// when the year is divisible by 4 (nothing else counts) and "28" otherwise; "31" for the rest.
// (LAST_DAY)
std::string LAST_DAY(std::string_view year, std::string_view month);
// The last day of the month of a "yyyymm" text, read in the current date format from the two-digit
// year, the month (the text's last two characters; "12" when they compare above "12") and
// LAST_DAY.  (WEZ_DATA)
rt::Date WEZ_DATA(std::string_view yearMonth);
// The date whose two-digit year, month and day are the text's first six characters, read in the
// current date format, when it is valid and its year begins with "9" or "0"; else the empty date.
// (WST_DATA)
rt::Date WST_DATA(std::string_view text);
// The initial value of STAWKAPROC of the payment types: a negative STAWKA of the current record
// becomes 0 and its absolute value is returned; any other rate stays and gives 0.  (F_STPROC)
rt::Value F_STPROC();

// Registers them by name: the three date helpers pure, F_STPROC (which writes) as a program routine.
void registerDictionaryRoutines();

}  // namespace kvor
