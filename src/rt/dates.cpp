#include "rt/dates.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <vector>

#include "rt/clock_source.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/routines.h"
#include "rt/sets.h"

using namespace rt::cp852_literals;

namespace rt {

namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) {
  // Bytes above 127 are the code page's letters and signs; none belongs in a date.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) > 127;
}

std::string digits(int value, int width) {
  std::array<char, 16> buf{};
  std::snprintf(buf.data(), buf.size(), "%0*d", width, value);
  return buf.data();
}

// Two-digit years fall in the hundred years that start at the epoch year.
int yearFromEpoch(int twoDigits, int epoch) {
  int year = (epoch / 100) * 100 + twoDigits;
  return year < epoch ? year + 100 : year;
}

}  // namespace

Date DATE() { return currentTime().date; }

std::string TIME() {
  long s = static_cast<long>(std::floor(currentTime().secondsOfDay));
  return digits(static_cast<int>(s / 3600 % 24), 2) + ":" + digits(static_cast<int>(s / 60 % 60), 2) + ":" +
         digits(static_cast<int>(s % 60), 2);
}

double SECONDS() { return std::floor(currentTime().secondsOfDay * 100) / 100; }

std::string DTOS(Date d) {
  int y, m, day;
  if (!calendarDate(d, y, m, day)) return std::string(8, ' ');
  return digits(y, 4) + digits(m, 2) + digits(day, 2);
}

Date STOD(std::string_view text) {
  if (text.size() != 8) return {};
  for (char c : text)
    if (!isDigit(c)) return {};
  auto number = [&](size_t from, size_t len) {
    int n = 0;
    for (size_t i = from; i < from + len; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  return Date{dayNumber(number(0, 4), number(4, 2), number(6, 2))};
}

std::string formatDate(Date d, std::string_view format, bool fourDigitYear) {
  int y = 0, m = 0, day = 0;
  bool empty = !calendarDate(d, y, m, day);
  std::string out;
  for (size_t i = 0; i < format.size();) {
    char c = lowerAscii(format[i]);
    if (c != 'y' && c != 'm' && c != 'd') {
      out += format[i++];
      continue;
    }
    while (i < format.size() && lowerAscii(format[i]) == c) ++i;
    int width = c == 'y' ? (fourDigitYear ? 4 : 2) : 2;
    int part = c == 'y' ? (fourDigitYear ? y : y % 100) : c == 'm' ? m : day;
    out += empty ? std::string(static_cast<size_t>(width), ' ') : digits(part, width);
  }
  return out;
}

Date parseDate(std::string_view text, std::string_view format, int epoch) {
  // The order of the parts is the order of their first letters in the format.
  std::string order;
  for (char f : format) {
    char c = lowerAscii(f);
    if ((c == 'y' || c == 'm' || c == 'd') && order.find(c) == std::string::npos) order += c;
  }
  if (order.size() != 3) return {};

  std::vector<std::string_view> runs;
  for (size_t i = 0; i < text.size();) {
    if (isLetter(text[i])) return {};
    if (!isDigit(text[i])) {
      ++i;
      continue;
    }
    size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    runs.push_back(text.substr(start, i - start));
  }
  if (runs.size() != 3) return {};

  int year = 0, month = 0, day = 0;
  for (size_t k = 0; k < 3; ++k) {
    std::string_view run = runs[k];
    if (run.size() > (order[k] == 'y' ? 4u : 2u)) return {};
    int n = 0;
    for (char c : run) n = n * 10 + (c - '0');
    if (order[k] == 'y')
      year = run.size() <= 2 ? yearFromEpoch(n, epoch) : n;
    else if (order[k] == 'm')
      month = n;
    else
      day = n;
  }
  return Date{dayNumber(year, month, day)};
}

std::string DTOC(Date d) { return formatDate(d, sets().dateFormat, sets().century); }

Date CTOD(std::string_view text) { return parseDate(text, sets().dateFormat, sets().epoch); }

namespace {
struct Parts {
  int y = 0, m = 0, d = 0;
};
Parts partsOf(Date d) {
  Parts p;
  if (!calendarDate(d, p.y, p.m, p.d)) return {};
  return p;
}
}  // namespace

int YEAR(Date d) { return partsOf(d).y; }
int MONTH(Date d) { return partsOf(d).m; }
int DAY(Date d) { return partsOf(d).d; }
// Day number 0 of the Julian count fell on a Monday.
int DOW(Date d) { return d.empty() ? 0 : static_cast<int>((d.day + 1) % 7) + 1; }

namespace {

// A wrong argument type: the handler may substitute the result, else the function gives nil.
Value argumentError(std::string_view name, const Args& args) {
  auto e = ErrorObject::make(ErrorCode::Arg, "Błędny argument"_cp852, std::string(name));
  auto list = Array::make();
  for (size_t i = 0; i < args.count(); ++i) list->add(args[i]);
  e->args = Value(list);
  e->canSubstitute = true;
  return raiseError(e);
}

const unsigned kPure = kRoutineStandard | kRoutinePure;

// A function of one date argument.
template <class Fn>
void defineOnDate(const char* name, Fn fn) {
  defineRoutine(
      name,
      [name, fn](Args& args) -> Value {
        if (!args[0].isDate()) return argumentError(name, args);
        return Value(fn(args[0].date()));
      },
      kPure);
}

// A function of one text argument giving a date; `nilIsEmpty` lets a call without the argument
// give the empty date.
void defineTextToDate(const char* name, Date (*fn)(std::string_view), bool nilIsEmpty) {
  defineRoutine(
      name,
      [name, fn, nilIsEmpty](Args& args) -> Value {
        if (nilIsEmpty && args[0].isNil()) return Value(Date{});
        if (!args[0].isText()) return argumentError(name, args);
        return Value(fn(args[0].text()));
      },
      kPure);
}

}  // namespace

void registerDateFunctions() {
  defineRoutine(
      "DATE", [](Args&) { return Value(DATE()); }, kRoutineStandard);
  defineRoutine(
      "TIME", [](Args&) { return Value(TIME()); }, kRoutineStandard);
  defineRoutine(
      "SECONDS", [](Args&) { return Value(SECONDS(), 2); }, kRoutineStandard);
  defineOnDate("DTOS", DTOS);
  defineOnDate("DTOC", DTOC);
  // STOD() without an argument is the usual way to write the empty date.
  defineTextToDate("STOD", STOD, true);
  defineTextToDate("CTOD", CTOD, false);
  defineOnDate("YEAR", YEAR);
  defineOnDate("MONTH", MONTH);
  defineOnDate("DAY", DAY);
  defineOnDate("DOW", DOW);
}

}  // namespace rt
