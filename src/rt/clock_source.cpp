/*
 * Supplies local time from a replaceable source, or the system clock when none is set, and
 * converts between calendar dates and Julian day numbers. systemTime builds its date through
 * dayNumber, which calendarDate reverses.
 */
#include "rt/clock_source.h"

#include <ctime>
#include <utility>

namespace rt {

namespace {
TimeSource& installed() {
  static TimeSource source;
  return source;
}

LocalDateTime systemTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  tm local{};
  localtime_r(&ts.tv_sec, &local);
  LocalDateTime t;
  t.date = Date{dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)};
  t.secondsOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + ts.tv_nsec / 1e9;
  return t;
}
}  // namespace

// Hands back the previous source so the caller can restore it; an empty one brings back the system
// clock.
TimeSource setTimeSource(TimeSource source) { return std::exchange(installed(), std::move(source)); }

LocalDateTime currentTime() { return installed() ? installed()() : systemTime(); }

int32_t dayNumber(int year, int month, int day) {
  if (month < 1 || month > 12 || day < 1 || year < 1) return 0;
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  // Zero marks an impossible date, and calendarDate refuses it.
  if (day > last) return 0;
  // Julian day number of a Gregorian date (Fliegel and Van Flandern).
  int a = (14 - month) / 12;
  // Years run from March, putting the leap day last: 1 January 2000 gives a = 1, y = 6799, m = 10
  // and the result 2451545.
  int y = year + 4800 - a;
  int m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

bool calendarDate(Date d, int& year, int& month, int& day) {
  if (d.day <= 0) return false;
  int a = d.day + 32044;
  int b = (4 * a + 3) / 146097;
  int c = a - 146097 * b / 4;
  int e = (4 * c + 3) / 1461;
  int f = c - 1461 * e / 4;
  int m = (5 * f + 2) / 153;
  day = f - (153 * m + 2) / 5 + 1;
  month = m + 3 - 12 * (m / 10);
  year = 100 * b + e - 4800 + m / 10;
  return true;
}

}  // namespace rt
