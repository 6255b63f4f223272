#include "rt/operators.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "rt/clock_source.h"
#include "rt/compare.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/numbers.h"
#include "rt/sets.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace rt {

namespace {
// Sub-codes of the argument errors, one per operator, as error reports show them.
constexpr int kSubIdentical = 1070, kSubEquals = 1071, kSubNotEquals = 1072, kSubLess = 1073,
              kSubLessEq = 1074, kSubGreater = 1075, kSubGreaterEq = 1076, kSubNot = 1077, kSubNegate = 1080,
              kSubPlus = 1081, kSubMinus = 1082, kSubTimes = 1083, kSubDivide = 1084, kSubModulo = 1085,
              kSubStep = 1086, kSubPower = 1088, kSubContains = 1109, kSubZeroDiv = 1340;

Value zeroDivide(const char* op, const Value& a, const Value& b) {
  auto e = ErrorObject::make(ErrorCode::ZeroDiv, "Dzielenie przez zero", op);
  e->subCode = kSubZeroDiv;
  e->args = arrayOf({a, b});
  e->canSubstitute = true;
  return raiseError(e, Value(0));
}

// The day that many days away, or nothing when it falls outside the calendar (before day 1 or
// after 9999-12-31), which the caller reports; the count is checked before it is converted.
std::optional<Date> addDays(Date d, double days) {
  // An empty date stays empty: it stands for "no date", not for a day of the calendar.
  if (d.empty()) return d;
  static const double kLastDay = dayNumber(9999, 12, 31);
  double day = d.day + std::trunc(days);
  if (!(day >= 1 && day <= kLastDay)) return std::nullopt;
  return Date{static_cast<int32_t>(day)};
}

// A date moved by days for an operator, or its argument error.
Value movedDate(Date d, double days, const char* op, int subCode, const Value& a, const Value& b) {
  if (std::optional<Date> moved = addDays(d, days)) return Value(*moved);
  return operatorError(op, subCode, a, b);
}

// Text joined by + and -, refused before it is built when it would pass the longest text.
void requireJoinedLength(const Value& a, const Value& b, const char* op) {
  requireNewText(a.text().size() + b.text().size(), op);
}

bool bothNumbers(const Value& a, const Value& b) { return a.isNumber() && b.isNumber(); }
bool bothTexts(const Value& a, const Value& b) { return a.isText() && b.isText(); }

// Types that the ordering operators accept when both sides have them.
bool orderable(const Value& a, const Value& b) {
  if (a.type() != b.type()) return false;
  return a.isText() || a.isNumber() || a.isDate() || a.isLogical();
}

// Sign of the comparison of two orderable values (texts by the collation and the EXACT rule).
int order(const Value& a, const Value& b) { return compareValues(a, b, sets().exact); }
}  // namespace

Value operatorError(const char* op, int subCode, const Value& a, const Value& b) {
  auto e = ErrorObject::make(ErrorCode::Arg, "Błędny argument"_cp852, op);
  e->subCode = subCode;
  e->args = arrayOf({a, b});
  e->canSubstitute = true;
  return raiseError(e, Value());
}

Value opPlus(const Value& a, const Value& b) {
  if (bothNumbers(a, b)) return Value(a.num() + b.num(), std::max(a.decimals(), b.decimals()));
  if (bothTexts(a, b)) {
    requireJoinedLength(a, b, "+");
    return Value(a.text() + b.text());
  }
  if (a.isDate() && b.isNumber()) return movedDate(a.date(), b.num(), "+", kSubPlus, a, b);
  if (a.isNumber() && b.isDate()) return movedDate(b.date(), a.num(), "+", kSubPlus, a, b);
  return operatorError("+", kSubPlus, a, b);
}

Value opMinus(const Value& a, const Value& b) {
  if (bothNumbers(a, b)) return Value(a.num() - b.num(), std::max(a.decimals(), b.decimals()));
  if (bothTexts(a, b)) {
    requireJoinedLength(a, b, "-");
    const std::string& left = a.text();
    size_t kept = left.find_last_not_of(' ');
    kept = kept == std::string::npos ? 0 : kept + 1;
    std::string out = left.substr(0, kept);
    out += b.text();
    out.append(left.size() - kept, ' ');
    return Value(std::move(out));
  }
  if (a.isDate() && b.isNumber()) return movedDate(a.date(), -b.num(), "-", kSubMinus, a, b);
  if (a.isDate() && b.isDate()) return Value(static_cast<double>(a.date().day - b.date().day), 0);
  return operatorError("-", kSubMinus, a, b);
}

Value opTimes(const Value& a, const Value& b) {
  if (bothNumbers(a, b)) {
    long long dec = static_cast<long long>(a.decimals()) + b.decimals();
    return Value(a.num() * b.num(), static_cast<int>(std::min<long long>(dec, kMaxDecimalsCarried)));
  }
  return operatorError("*", kSubTimes, a, b);
}

Value opDivide(const Value& a, const Value& b) {
  if (!bothNumbers(a, b)) return operatorError("/", kSubDivide, a, b);
  if (b.num() == 0) return zeroDivide("/", a, b);
  return Value(a.num() / b.num(), sets().decimals);
}

Value opModulo(const Value& a, const Value& b) {
  if (!bothNumbers(a, b)) return operatorError("%", kSubModulo, a, b);
  if (b.num() == 0) return zeroDivide("%", a, b);
  return Value(std::fmod(a.num(), b.num()), std::max(a.decimals(), b.decimals()));
}

Value opPower(const Value& a, const Value& b) {
  if (!bothNumbers(a, b)) return operatorError("^", kSubPower, a, b);
  return Value(std::pow(a.num(), b.num()), sets().decimals);
}

Value opNegate(const Value& a) {
  if (a.isNumber()) return Value(-a.num(), a.decimals());
  return operatorError("-", kSubNegate, a);
}

Value opStep(const Value& a, int delta) {
  if (a.isNumber()) return Value(a.num() + delta, a.decimals());
  if (a.isDate()) return movedDate(a.date(), delta, delta > 0 ? "++" : "--", kSubStep, a, Value());
  return operatorError(delta > 0 ? "++" : "--", kSubStep, a);
}

Value opEquals(const Value& a, const Value& b) {
  if (a.isNil() || b.isNil()) return Value(a.isNil() && b.isNil());
  if (!orderable(a, b)) return operatorError("=", kSubEquals, a, b);
  return Value(valuesEqual(a, b, sets().exact));
}

Value opNotEquals(const Value& a, const Value& b) {
  if (a.isNil() || b.isNil()) return Value(!(a.isNil() && b.isNil()));
  if (!orderable(a, b)) return operatorError("<>", kSubNotEquals, a, b);
  return Value(!valuesEqual(a, b, sets().exact));
}

Value opIdentical(const Value& a, const Value& b) {
  if (a.isNil() || b.isNil()) return Value(a.isNil() && b.isNil());
  if (bothTexts(a, b)) return Value(textIdentical(a.text(), b.text()));
  if (a.type() != b.type()) return operatorError("==", kSubIdentical, a, b);
  return Value(a.identical(b));
}

Value opLess(const Value& a, const Value& b) {
  if (!orderable(a, b)) return operatorError("<", kSubLess, a, b);
  return Value(order(a, b) < 0);
}

Value opLessEq(const Value& a, const Value& b) {
  if (!orderable(a, b)) return operatorError("<=", kSubLessEq, a, b);
  return Value(order(a, b) <= 0);
}

Value opGreater(const Value& a, const Value& b) {
  if (!orderable(a, b)) return operatorError(">", kSubGreater, a, b);
  return Value(order(a, b) > 0);
}

Value opGreaterEq(const Value& a, const Value& b) {
  if (!orderable(a, b)) return operatorError(">=", kSubGreaterEq, a, b);
  return Value(order(a, b) >= 0);
}

Value opContains(const Value& a, const Value& b) {
  if (!bothTexts(a, b)) return operatorError("$", kSubContains, a, b);
  // An empty left text is not "contained": xBase answers false, unlike a plain substring search.
  if (a.text().empty()) return Value(false);
  return Value(findText(b.text(), a.text()) != std::string::npos);
}

Value opNot(const Value& a) {
  if (a.isLogical()) return Value(!a.logical());
  return operatorError(".NOT.", kSubNot, a);
}

}  // namespace rt
