/*
 * Finds the first and last day of the period around a date. Month-based bounds split the date into
 * year, month and day and build a new one; week bounds shift the day number directly. Empty dates
 * are returned before any arithmetic.
 */
#include "kvor/base/periods.h"

#include <string>

#include "rt/clock_source.h"
#include "rt/dates.h"

namespace kvor {

namespace {

struct Ymd {
  int y = 0, m = 0, d = 0;
};

Ymd parts(rt::Date date) {
  Ymd p;
  rt::calendarDate(date, p.y, p.m, p.d);
  return p;
}

rt::Date make(int y, int m, int d) { return rt::Date{rt::dayNumber(y, m, d)}; }

// The distance between two firsts of the month, so leap years follow from the day numbers;
// December is measured to 1 January of the next year.
int daysInMonth(int y, int m) {
  int nextY = m == 12 ? y + 1 : y, nextM = m == 12 ? 1 : m + 1;
  return rt::dayNumber(nextY, nextM, 1) - rt::dayNumber(y, m, 1);
}

}  // namespace

rt::Date BEGINMONTH(rt::Date d) {
  if (d.empty()) return d;
  Ymd p = parts(d);
  return make(p.y, p.m, 1);
}

rt::Date ENDMONTH(rt::Date d) {
  if (d.empty()) return d;
  Ymd p = parts(d);
  return make(p.y, p.m, daysInMonth(p.y, p.m));
}

rt::Date BEGINWEEK(rt::Date d) {
  if (d.empty()) return d;
  // DOW counts from Sunday as 1, so a Wednesday (4) goes back three days.
  return rt::Date{d.day - (rt::DOW(d) - 1)};
}

rt::Date ENDWEEK(rt::Date d) {
  if (d.empty()) return d;
  int dow = rt::DOW(d);
  return dow < 6 ? rt::Date{d.day + (6 - dow)} : d;
}

rt::Date BEGINKWART(rt::Date d) {
  if (d.empty()) return d;
  Ymd p = parts(d);
  // Integer division groups the months by three: August gives 7 / 3 * 3 + 1 = 7, July.
  return make(p.y, (p.m - 1) / 3 * 3 + 1, 1);
}

rt::Date ENDKWART(rt::Date d) {
  if (d.empty()) return d;
  Ymd p = parts(d);
  int last = (p.m - 1) / 3 * 3 + 3;
  return make(p.y, last, daysInMonth(p.y, last));
}

rt::Date BOD(rt::Date d) {
  if (d.empty()) return d;
  Ymd p = parts(d);
  return make(p.y, p.m, p.d <= 10 ? 1 : p.d <= 20 ? 11 : 21);
}

rt::Date EOD(rt::Date d) {
  if (d.empty()) return d;
  Ymd p = parts(d);
  return make(p.y, p.m, p.d <= 10 ? 10 : p.d <= 20 ? 20 : daysInMonth(p.y, p.m));
}

rt::Value DATALL(const rt::Value& value, const rt::Value& format) {
  if (value.isText()) return value;
  if (!value.isDate()) return rt::Value("");
  std::string f = format.isText() ? format.text() : "yyyy.mm.dd";
  // The year gets four digits only when the format spells it wholly in lower or wholly in upper
  // case.
  bool fourDigits = f.find("yyyy") != std::string::npos || f.find("YYYY") != std::string::npos;
  return rt::Value(rt::formatDate(value.date(), f, fourDigits));
}

}  // namespace kvor
