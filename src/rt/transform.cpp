#include "rt/transform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "rt/numbers.h"
#include "rt/sets.h"
#include "rt/std_args.h"
#include "rt/strings.h"

namespace rt {

namespace {

// A picture split into its function letters and its template.
struct Picture {
  std::string functions;  // upper-cased function letters, without "@"
  int scroll = 0;         // width of the S function, 0 when absent
  std::string tmpl;

  bool has(char f) const { return functions.find(f) != std::string::npos; }
};

Picture parsePicture(std::string_view picture) {
  Picture p;
  if (picture.empty() || picture[0] != '@') {
    p.tmpl = picture;
    return p;
  }
  size_t blank = picture.find(' ');
  std::string_view fn =
      picture.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
  if (blank != std::string_view::npos) p.tmpl = picture.substr(blank + 1);
  for (size_t i = 0; i < fn.size(); ++i) {
    char f = static_cast<char>(std::toupper(static_cast<unsigned char>(fn[i])));
    if (f == '@') continue;
    p.functions += f;
    if (f == 'S') {
      while (i + 1 < fn.size() && std::isdigit(static_cast<unsigned char>(fn[i + 1])))
        p.scroll = p.scroll * 10 + (fn[++i] - '0');
    }
  }
  return p;
}

bool isCharPosition(char c) {
  switch (c) {
    case '9':
    case '#':
    case 'A':
    case 'N':
    case 'X':
    case '!':
    case 'L':
    case 'Y':
    case 'a':
    case 'n':
    case 'x':
    case 'l':
    case 'y':
      return true;
    default:
      return false;
  }
}

bool isDigitPosition(char c) { return c == '*' || c == '$' || (isCharPosition(c) && c != 'L' && c != 'l'); }

// --- texts ---

std::string formatText(std::string_view s, const Picture& p) {
  std::string out;
  if (p.tmpl.empty()) {
    out = s;
  } else {
    size_t j = 0;
    for (char t : p.tmpl) {
      if (isCharPosition(t)) {
        char c = j < s.size() ? s[j] : ' ';
        ++j;
        out += t == '!' ? static_cast<char>(upperByte(static_cast<uint8_t>(c))) : c;
      } else {
        out += t;
        if (!p.has('R')) ++j;
      }
    }
  }
  if (p.has('!')) out = UPPER(out);
  return out;
}

// --- dates ---

struct Civil {
  int y, m, d;
};

// Julian day number to the Gregorian calendar.
Civil civilFromDay(int32_t day) {
  long long z = static_cast<long long>(day) - 2440588 + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  int y = static_cast<int>(yoe + era * 400 + (m <= 2));
  return {y, m, d};
}

// The date laid out by a format of y, m and d runs; blanks in place of digits for the empty date.
std::string formatDateText(Date date, std::string_view format, bool century) {
  Civil c = date.empty() ? Civil{0, 0, 0} : civilFromDay(date.day);
  std::string out;
  for (size_t i = 0; i < format.size();) {
    char f = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
    size_t run = 1;
    while (i + run < format.size() && std::tolower(static_cast<unsigned char>(format[i + run])) == f) ++run;
    int value = -1, width = 0;
    if (f == 'y') value = c.y, width = century ? 4 : 2;
    if (f == 'm') value = c.m, width = 2;
    if (f == 'd') value = c.d, width = 2;
    if (value < 0) {
      out.append(format.substr(i, run));
    } else if (date.empty()) {
      out.append(size_t(width), ' ');
    } else {
      std::string digits = std::to_string(value % (width == 2 && f == 'y' ? 100 : 10000));
      out.append(size_t(width) - std::min(digits.size(), size_t(width)), '0').append(digits);
    }
    i += run;
  }
  return out;
}

std::string formatDateValue(Date d, const Picture& p) {
  const Settings& s = sets();
  std::string text =
      p.has('E') ? formatDateText(d, "dd/mm/yy", s.century) : formatDateText(d, s.dateFormat, s.century);
  if (p.tmpl.empty()) return text;
  Picture overlay = p;
  overlay.functions.clear();
  return formatText(text, overlay);
}

// --- logicals ---

std::string formatLogical(bool b, const Picture& p) {
  bool yesNo = p.tmpl.find_first_of("Yy") != std::string::npos;
  return yesNo ? (b ? "Y" : "N") : (b ? "T" : "F");
}

// --- numbers ---

// The whole and fraction digits of |v| rounded to `dec` decimals.
void splitDigits(double v, int dec, std::string& whole, std::string& fraction) {
  std::string text = decimalText(std::fabs(v), dec);
  size_t point = text.find('.');
  whole = text.substr(0, point);
  fraction = point == std::string::npos ? std::string() : text.substr(point + 1);
}

std::string overflow(const std::string& tmpl) {
  std::string out = tmpl;
  for (char& c : out)
    if (c != '.') c = '*';
  return out;
}

std::string formatNumberTemplate(double v, const std::string& tmpl) {
  size_t point = tmpl.find('.');
  std::string_view wholePart(tmpl.data(), point == std::string::npos ? tmpl.size() : point);
  int dec = 0;
  if (point != std::string::npos)
    for (char c : tmpl.substr(point + 1))
      if (isDigitPosition(c)) ++dec;
  if (!std::isfinite(v)) return overflow(tmpl);
  std::string whole, fraction;
  splitDigits(v, dec, whole, fraction);
  bool negative = v < 0 && (whole.find_first_not_of('0') != std::string::npos ||
                            fraction.find_first_not_of('0') != std::string::npos);
  bool hasWholePositions = std::any_of(wholePart.begin(), wholePart.end(), isDigitPosition);
  if (whole == "0" && !hasWholePositions) whole.clear();

  std::string out(tmpl.size(), ' ');
  size_t left = whole.size();  // whole digits not yet placed
  bool signPlaced = !negative;
  for (size_t i = wholePart.size(); i-- > 0;) {
    char t = wholePart[i];
    if (isDigitPosition(t)) {
      if (left > 0) {
        out[i] = whole[--left];
      } else if (!signPlaced) {
        out[i] = '-';
        signPlaced = true;
      } else {
        out[i] = (t == '*' || t == '$') ? t : ' ';
      }
    } else if (t == ',') {
      out[i] = left > 0 ? ',' : ' ';
    } else {
      out[i] = t;
    }
  }
  if (left > 0 || !signPlaced) return overflow(tmpl);
  if (point != std::string::npos) {
    out[point] = '.';
    size_t k = 0;
    for (size_t i = point + 1; i < tmpl.size(); ++i)
      out[i] = isDigitPosition(tmpl[i]) ? fraction[k++] : tmpl[i];
  }
  return out;
}

std::string swapSeparators(std::string s) {
  for (char& c : s) c = c == '.' ? ',' : (c == ',' ? '.' : c);
  return s;
}

std::string leftJustify(const std::string& s) {
  size_t begin = s.find_first_not_of(' ');
  if (begin == std::string::npos) return s;
  return s.substr(begin) + std::string(begin, ' ');
}

std::string formatNumberValue(const Value& n, const Picture& p) {
  double v = n.num();
  bool debit = p.has('X') && v < 0;
  Value shown = debit ? Value(-v, n.decimals()) : n;
  std::string out = p.tmpl.empty() ? STR(shown) : formatNumberTemplate(shown.num(), p.tmpl);
  if (p.has('Z') && v == 0) return std::string(out.size(), ' ');
  if (p.has('E')) out = swapSeparators(out);
  if (p.has('B')) out = leftJustify(out);
  if (debit) out += " DB";
  return out;
}

}  // namespace

std::string TRANSFORM(const Value& v, std::string_view picture) {
  Picture p = parsePicture(picture);
  std::string out;
  if (v.isText()) {
    out = formatText(v.text(), p);
  } else if (v.isNumber()) {
    out = formatNumberValue(v, p);
  } else if (v.isDate()) {
    out = formatDateValue(v.date(), p);
  } else if (v.isLogical()) {
    out = formatLogical(v.logical(), p);
  } else {
    argumentError("TRANSFORM", Args{v, Value(picture)});
  }
  if (p.scroll > 0 && out.size() > size_t(p.scroll)) out.resize(size_t(p.scroll));
  return out;
}

void registerTransformFunctions() {
  defineStandard("TRANSFORM", [](Args& a) {
    std::string_view picture = a[1].isNil() ? std::string_view() : textArg(a, 1, "TRANSFORM");
    return Value(TRANSFORM(a[0], picture));
  });
}

}  // namespace rt
