// Date and time functions of the run time: today's date and time, the text forms of dates (the
// SET DATE FORMAT form shown to users and the YYYYMMDD form used in index keys) and date parts.
//
// A date is a day number (rt::Date, 0 the empty date).  Text that is not a valid date reads as the
// empty date, never as an error, because callers test EMPTY() on the result.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace rt {

// Today, the time as "hh:mm:ss" and the seconds since midnight with hundredths, from the installed
// time source (clock_source.h).
Date DATE();
std::string TIME();
double SECONDS();

// "YYYYMMDD"; eight blanks for the empty date.
std::string DTOS(Date d);
// Reads "YYYYMMDD"; anything else (blank, short, not digits, no such day) gives the empty date.
Date STOD(std::string_view text);

// The date in the current SET DATE FORMAT, with four-digit years while SET CENTURY is on.
std::string DTOC(Date d);
// Reads a date typed in the current SET DATE FORMAT; two-digit years fall in the SET EPOCH century.
Date CTOD(std::string_view text);

// The same with the format given.  In `format` a run of "y" is the year, "m" the month, "d" the day,
// anything else a separator shown as it is.  `fourDigitYear` decides the year's width whatever the
// length of the "y" run.  The empty date shows blanks in place of digits: "  .  .  ".
std::string formatDate(Date d, std::string_view format, bool fourDigitYear);
// Reads the year, month and day as digit runs in the order the format gives them, separated by
// anything but letters and digits.  A year of one or two digits is taken in the hundred years from
// `epoch`.  Blank text, letters, a missing or surplus part or no such day give the empty date.
Date parseDate(std::string_view text, std::string_view format, int epoch);

// Parts of a date; 0 for the empty date.  DOW counts from Sunday = 1.
int YEAR(Date d);
int MONTH(Date d);
int DAY(Date d);
int DOW(Date d);

// Registers DATE, TIME, SECONDS, DTOS, STOD, DTOC, CTOD, YEAR, MONTH, DAY and DOW in the routine
// registry for expressions.
void registerDateFunctions();

}  // namespace rt
