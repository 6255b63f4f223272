// Where DATE(), TIME() and SECONDS() take the time from.  The operating-system layer installs its clock
// here at start; tests install a virtual one.  Until then the system's local time is used.
#pragma once

#include <functional>

#include "rt/value.h"

namespace rt {

struct LocalDateTime {
  Date date;                // today as a day number
  double secondsOfDay = 0;  // seconds since midnight, with fractions
};

using TimeSource = std::function<LocalDateTime()>;

// Installs a time source; an empty function puts the system clock back.  Returns the previous one.
TimeSource setTimeSource(TimeSource source);
LocalDateTime currentTime();

// The day number of a calendar date (proleptic Gregorian), 0 when the date does not exist.
int32_t dayNumber(int year, int month, int day);
// The calendar date of a day number; false for the empty date.
bool calendarDate(Date d, int& year, int& month, int& day);

}  // namespace rt
