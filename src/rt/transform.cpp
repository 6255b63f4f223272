/*
 * Turns a value into display text under a picture. TRANSFORM parses the picture once, hands it to
 * the formatter for the value's type and cuts the finished text to the scroll width at the very
 * end. The date formatter first makes plain text and then lays the template over it with the text
 * formatter. Numbers are rounded and placed digit by digit, after which the function letters
 * rework the finished text.
 */
#include "rt/transform.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/picture.h"
#include "rt/sets.h"
#include "rt/std_args.h"
#include "rt/strings.h"

namespace rt {

namespace {

// --- texts ---

std::string formatText(std::string_view s, const Picture& p) {
  std::string out;
  if (p.tmpl.empty()) {
    out = s;
  } else {
    // j counts the characters of the value used up. Without R a literal uses one too, so "99-99"
    // over "12345" gives "12-45", and with R "12-34"; a value that runs out is filled with blanks.
    size_t j = 0;
    for (char t : p.tmpl) {
      if (isPictureCharPosition(t)) {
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

std::string formatDateValue(Date d, const Picture& p) {
  const Settings& s = sets();
  std::string text =
      p.has('E') ? formatDate(d, "dd/mm/yy", s.century) : formatDate(d, s.dateFormat, s.century);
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

// Keeps the width of the field when a value does not fit: "9,999.99" becomes "*****.**".
std::string overflow(const std::string& tmpl) {
  std::string out = tmpl;
  for (char& c : out)
    if (c != '.') c = '*';
  return out;
}

// Rounds to as many decimals as there are digit positions after the point, then fills the whole
// part from right to left: -5.678 in "999.99" gives " -5.68".
std::string formatNumberTemplate(double v, const std::string& tmpl) {
  size_t point = tmpl.find('.');
  std::string_view wholePart(tmpl.data(), point == std::string::npos ? tmpl.size() : point);
  int dec = 0;
  if (point != std::string::npos)
    for (char c : tmpl.substr(point + 1))
      if (isPictureDigitPosition(c)) ++dec;
  if (!std::isfinite(v)) return overflow(tmpl);
  std::string whole, fraction;
  splitDigits(v, dec, whole, fraction);
  // The sign is judged on the rounded digits, so -0.001 with two decimals shows no minus.
  bool negative = v < 0 && (whole.find_first_not_of('0') != std::string::npos ||
                            fraction.find_first_not_of('0') != std::string::npos);
  bool hasWholePositions = std::any_of(wholePart.begin(), wholePart.end(), isPictureDigitPosition);
  // A template such as ".99" has no place for the zero before the point; dropping it keeps 0.5
  // from ending as an overflow.
  if (whole == "0" && !hasWholePositions) whole.clear();

  std::string out(tmpl.size(), ' ');
  size_t left = whole.size();  // whole digits not yet placed
  bool signPlaced = !negative;
  for (size_t i = wholePart.size(); i-- > 0;) {
    char t = wholePart[i];
    if (isPictureDigitPosition(t)) {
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
  // A digit or a minus without a position means the value does not fit: -100 in "999" gives "***".
  if (left > 0 || !signPlaced) return overflow(tmpl);
  if (point != std::string::npos) {
    out[point] = '.';
    size_t k = 0;
    for (size_t i = point + 1; i < tmpl.size(); ++i)
      out[i] = isPictureDigitPosition(tmpl[i]) ? fraction[k++] : tmpl[i];
  }
  return out;
}

std::string swapSeparators(std::string s) {
  // Both swaps happen in one pass, so a comma just made from a point is not turned back.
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
  // With X the sign moves into " DB", so the magnitude is formatted and needs no position for a
  // minus.
  Value shown = debit ? Value(-v, n.decimals()) : n;
  std::string out = p.tmpl.empty() ? STR(shown) : formatNumberTemplate(shown.num(), p.tmpl);
  // Tests the value and not its rounded text, so 0.001 still shows as zeros.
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
