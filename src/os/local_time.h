// Conversions between host time stamps and the program's dates and times of day (local time).
#pragma once

#include <ctime>
#include <optional>
#include <string>

#include "rt/clock_source.h"

namespace os {

rt::LocalDateTime localDateTime(time_t seconds);
// Seconds since the epoch of a local date and second of the day; nothing for the empty date.
std::optional<time_t> epochSeconds(rt::Date date, int secondsOfDay);
// "hh:mm:ss" of a second of the day.
std::string timeText(int secondsOfDay);

}  // namespace os
