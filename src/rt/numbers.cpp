/*
 * Rounds, formats and parses numbers, and supplies the arithmetic functions that expressions call
 * by name. Rounding works on decimal digits held as text: scaledDigits produces the rounded
 * digits, decimalText places the sign and point, and the STR overloads pad that text to a width.
 * roundHalfAway turns the digits back into a double, so ROUND and STR round by the same rule.
 * registerNumberFunctions binds the script names to these functions after checking and limiting
 * their arguments.
 */
#include "rt/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "rt/error.h"
#include "rt/std_args.h"
#include "rt/strings.h"

namespace rt {

namespace {

constexpr int kMaxDecimals = 30;
constexpr int kSignificantDigits = 15;
constexpr int kDefaultWholeWidth = 10;

// |v| * 10^dec rounded half away from zero, as a string of decimal digits without leading zeros
// ("0" for zero).  v is first read as 15 significant digits to undo binary representation error.
std::string scaledDigits(double v, int dec) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific,
                           kSignificantDigits - 1);
  std::string_view sci(buf, static_cast<size_t>(res.ptr - buf));
  size_t e = sci.find('e');
  std::string mantissa;
  for (char c : sci.substr(0, e))
    if (c != '.') mantissa += c;
  int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
  // value * 10^dec = mantissa * 10^shift
  int shift = exponent - (kSignificantDigits - 1) + dec;
  std::string digits;
  if (shift >= 0) {
    digits = mantissa + std::string(static_cast<size_t>(shift), '0');
  } else {
    int drop = -shift;
    int keep = static_cast<int>(mantissa.size()) - drop;
    digits = keep > 0 ? mantissa.substr(0, static_cast<size_t>(keep)) : std::string();
    // The first dropped digit alone decides the rounding. With keep 0 it is the leading digit, so
    // 0.5 at dec 0 becomes "1"; with keep negative the value is below a tenth of the last place
    // and counts as 0.
    char first = keep >= 0 && keep < static_cast<int>(mantissa.size()) ? mantissa[size_t(keep)] : '0';
    if (first >= '5') {
      int i = static_cast<int>(digits.size()) - 1;
      while (i >= 0 && digits[size_t(i)] == '9') digits[size_t(i--)] = '0';
      // When every kept digit was 9, or none was kept, the carry needs a new leading digit: 9.99
      // at dec 1 goes from "99" through "00" to "100".
      if (i >= 0)
        ++digits[size_t(i)];
      else
        digits.insert(digits.begin(), '1');
    }
  }
  size_t nz = digits.find_first_not_of('0');
  return nz == std::string::npos ? "0" : digits.substr(nz);
}

int clampDecimals(int dec) { return std::clamp(dec, 0, kMaxDecimals); }

std::string stars(int width) { return std::string(static_cast<size_t>(std::max(width, 0)), '*'); }

Value numberArgError(std::string_view function, const Value& a, const Value& b) {
  argumentError(function, Args{a, b});
}

}  // namespace

std::string decimalText(double v, int dec) {
  if (!std::isfinite(v)) return {};
  dec = clampDecimals(dec);
  std::string digits = scaledDigits(v, dec);
  // Pads so that at least one digit stands before the point: 0.05 at dec 2 gives "5", padded to
  // "005" and printed as "0.05".
  if (digits.size() <= size_t(dec)) digits.insert(0, size_t(dec) + 1 - digits.size(), '0');
  // The sign is chosen after rounding, from the digits that are left, so -0.001 at dec 2 prints as
  // "0.00".
  std::string out = v < 0 && digits.find_first_not_of('0') != std::string::npos ? "-" : "";
  out += digits.substr(0, digits.size() - size_t(dec));
  if (dec > 0) out += "." + digits.substr(digits.size() - size_t(dec));
  return out;
}

double roundHalfAway(double v, int dec) {
  if (!std::isfinite(v)) return v;
  if (dec >= 0) return std::strtod(decimalText(v, dec).c_str(), nullptr);
  // The cap is tested before negating, so even the lowest int is handled. For 1250 and dec -2,
  // scaledDigits gives "13" and the text "13e2" reads back as 1300.
  int places = dec < -300 ? 300 : -dec;
  std::string text = scaledDigits(v, -places) + "e" + std::to_string(places);
  double r = std::strtod(text.c_str(), nullptr);
  return v < 0 ? -r : r;
}

std::string STR(double v, int width, int dec) {
  if (width <= 0) return {};
  requireTextLength(size_t(width), "STR");
  dec = clampDecimals(dec);
  // The point and one whole digit need two positions: width 5 with dec 4 leaves 3 decimals.
  if (dec > 0 && width < dec + 2) dec = std::max(width - 2, 0);
  std::string text = decimalText(v, dec);
  if (text.empty() || int(text.size()) > width) return stars(width);
  return std::string(size_t(width) - text.size(), ' ') + text;
}

std::string STR(const Value& n) {
  int dec = clampDecimals(n.decimals());
  std::string text = decimalText(n.num(), dec);
  if (text.empty()) return stars(kDefaultWholeWidth);
  // Only a minimum width: longer text is returned whole, never replaced by asterisks.
  int width = kDefaultWholeWidth + (dec > 0 ? dec + 1 : 0);
  return std::string(size_t(std::max(width - int(text.size()), 0)), ' ') + text;
}

std::string STR(const Value& n, int width) { return STR(n.num(), width, 0); }

Value VAL(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return Value(0);
  size_t begin = i;
  if (text[i] == '-' || text[i] == '+') ++i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  int dec = 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++dec;
  }
  // strtod sees only the characters scanned above, so exponents and words such as "inf" are not
  // interpreted: "12e3" gives 12.
  std::string number(text.substr(begin, i - begin));
  double v = std::strtod(number.c_str(), nullptr);
  return Value(v, dec);
}

Value INT(const Value& n) { return Value(std::trunc(n.num()), 0); }

Value ROUND(const Value& n, int dec) {
  return Value(roundHalfAway(n.num(), dec), std::clamp(dec, 0, kMaxDecimalsCarried));
}

Value ABS(const Value& n) { return Value(std::fabs(n.num()), n.decimals()); }

Value maxOf(const Value& a, const Value& b) {
  // On a tie the first argument is returned, with its own decimals.
  if (a.isNumber() && b.isNumber()) return a.num() >= b.num() ? a : b;
  if (a.isDate() && b.isDate()) return a.date() >= b.date() ? a : b;
  return numberArgError("MAX", a, b);
}

Value minOf(const Value& a, const Value& b) {
  if (a.isNumber() && b.isNumber()) return a.num() <= b.num() ? a : b;
  if (a.isDate() && b.isDate()) return a.date() <= b.date() ? a : b;
  return numberArgError("MIN", a, b);
}

Value MOD(const Value& a, const Value& b) {
  if (!a.isNumber() || !b.isNumber()) return numberArgError("MOD", a, b);
  int dec = std::max(a.decimals(), b.decimals());
  if (b.num() == 0) {
    auto e = ErrorObject::make(ErrorCode::ZeroDiv, "Dzielenie przez zero", "%");
    e->args = arrayOf({a, b});
    e->canSubstitute = true;
    Value r = raiseError(e, Value(0));
    // A substitute that is not a number is replaced by 0, so the result stays numeric.
    return r.isNumber() ? r : Value(0);
  }
  double r = std::fmod(a.num(), b.num());
  // fmod takes the sign of the dividend, so a nonzero remainder of the other sign is shifted by
  // one divisor: for 5 and -3, 2 becomes -1.
  if (r != 0 && ((r < 0) != (b.num() < 0))) r += b.num();
  return Value(r, dec);
}

namespace {

// A count of decimals from an argument, limited before it is narrowed: rounding or showing more
// decimals than a number carries changes nothing.
int decimalsArgOr(const Args& a, size_t i, std::string_view function) {
  long long dec = intArgOr(a, i, 0, function);
  return int(std::clamp<long long>(dec, -kMaxDecimalsCarried, kMaxDecimalsCarried));
}

}  // namespace

void registerNumberFunctions() {
  defineStandard("STR", [](Args& a) {
    if (!a[0].isNumber()) argumentError("STR", a);
    // A nil width selects the overload that uses the number's own decimals; the third argument is
    // then ignored.
    if (a[1].isNil()) return Value(STR(a[0]));
    long long width = countArgOr(a, 1, 0, "STR");
    // Checked while still a long long, before the narrowing to int could change a huge width.
    requireTextLength(size_t(std::max(width, 0LL)), "STR");
    return Value(STR(a[0].num(), int(width), decimalsArgOr(a, 2, "STR")));
  });
  defineStandard("VAL", [](Args& a) { return VAL(textArg(a, 0, "VAL")); });
  defineStandard("INT", [](Args& a) {
    numArg(a, 0, "INT");
    return INT(a[0]);
  });
  defineStandard("ROUND", [](Args& a) {
    numArg(a, 0, "ROUND");
    // Unlike in STR, the count of decimals has no default here.
    if (a[1].isNil()) argumentError("ROUND", a);
    return ROUND(a[0], decimalsArgOr(a, 1, "ROUND"));
  });
  defineStandard("ABS", [](Args& a) {
    numArg(a, 0, "ABS");
    return ABS(a[0]);
  });
  defineStandard("MAX", [](Args& a) { return maxOf(a[0], a[1]); });
  defineStandard("MIN", [](Args& a) { return minOf(a[0], a[1]); });
  defineStandard("MOD", [](Args& a) { return MOD(a[0], a[1]); });
}

}  // namespace rt
