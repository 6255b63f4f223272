// The local date and time as the operating system gives them, for checking that the program's clock
// reads the real time when no test clock is installed.
#pragma once

#include <time.h>

#include "rt/clock_source.h"

namespace kvor_test {

inline rt::LocalDateTime systemNow() {
  // The precise clock, as the program reads it: time() follows a coarse clock that may still show the
  // previous second for a moment after the precise one has passed it.
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t now = ts.tv_sec;
  tm local{};
  localtime_r(&now, &local);
  return {rt::Date{rt::dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)},
          double(local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec)};
}

// Whether a reading lies between system readings taken before and after it; the system's whole
// seconds may lag the reading's fractions by up to a second.
inline bool readBetween(const rt::LocalDateTime& before, const rt::LocalDateTime& reading,
                        const rt::LocalDateTime& after) {
  auto seconds = [](const rt::LocalDateTime& t) { return double(t.date.day) * 86400 + t.secondsOfDay; };
  return seconds(reading) >= seconds(before) && seconds(reading) < seconds(after) + 1;
}

}  // namespace kvor_test
