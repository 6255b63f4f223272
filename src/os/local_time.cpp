/*
 * Converts between host seconds and local dates through the C library's tm, which counts years
 * from 1900 and months from 0.
 */
#include "os/local_time.h"

#include <cstdio>

namespace os {

rt::LocalDateTime localDateTime(time_t seconds) {
  tm local{};
  localtime_r(&seconds, &local);
  rt::LocalDateTime out;
  out.date = rt::Date{rt::dayNumber(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday)};
  out.secondsOfDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec;
  return out;
}

std::optional<time_t> epochSeconds(rt::Date date, int secondsOfDay) {
  int year, month, day;
  if (!rt::calendarDate(date, year, month, day)) return std::nullopt;
  tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = secondsOfDay / 3600;
  local.tm_min = secondsOfDay / 60 % 60;
  local.tm_sec = secondsOfDay % 60;
  // -1 lets mktime work out whether summer time applies on that date.
  local.tm_isdst = -1;
  return mktime(&local);
}

std::string timeText(int secondsOfDay) {
  char buf[16];
  // 49530 gives 13, 45 and 30, so "13:45:30"; the remainder by 100 keeps the hours of a larger
  // value to two digits.
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", secondsOfDay / 3600 % 100, secondsOfDay / 60 % 60,
                secondsOfDay % 60);
  return buf;
}

}  // namespace os
