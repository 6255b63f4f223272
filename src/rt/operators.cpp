#include "rt/operators.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "rt/compare.h"
#include "rt/error.h"
#include "rt/sets.h"

namespace rt {

namespace {
// Sub-codes of the argument errors, one per operator, as error reports show them.
constexpr int kSubIdentical = 1070, kSubEquals = 1071, kSubNotEquals = 1072, kSubLess = 1073,
              kSubLessEq = 1074, kSubGreater = 1075, kSubGreaterEq = 1076, kSubNot = 1077, kSubNegate = 1080,
              kSubPlus = 1081, kSubMinus = 1082, kSubTimes = 1083, kSubDivide = 1084, kSubModulo = 1085,
              kSubStep = 1086, kSubPower = 1088, kSubContains = 1109, kSubZeroDiv = 1340;

Value zeroDivide(const char* op, const Value& a, const Value& b) {
  auto e = ErrorObject::make(ErrorCode::ZeroDiv, "Zero divisor", op);
  e->subCode = kSubZeroDiv;
  e->args = arrayOf({a, b});
  e->canSubstitute = true;
  return raiseError(e, Value(0));
}

Date addDays(Date d, double days) {
  // An empty date stays empty: it stands for "no date", not for a day of the calendar.
  if (d.empty()) return d;
  return Date{d.day + static_cast<int32_t>(std::trunc(days))};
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
  auto e = ErrorObject::make(ErrorCode::Arg, "Argument error", op);
  e->subCode = subCode;
  e->args = arrayOf({a, b});
  e->canSubstitute = true;
  return raiseError(e, Value());
}

Value opPlus(const Value& a, const Value& b) {
  if (bothNumbers(a, b)) return Value(a.num() + b.num(), std::max(a.decimals(), b.decimals()));
  if (bothTexts(a, b)) return Value(a.text() + b.text());
  if (a.isDate() && b.isNumber()) return Value(addDays(a.date(), b.num()));
  if (a.isNumber() && b.isDate()) return Value(addDays(b.date(), a.num()));
  return operatorError("+", kSubPlus, a, b);
}

Value opMinus(const Value& a, const Value& b) {
  if (bothNumbers(a, b)) return Value(a.num() - b.num(), std::max(a.decimals(), b.decimals()));
  if (bothTexts(a, b)) {
    const std::string& left = a.text();
    size_t kept = left.find_last_not_of(' ');
    kept = kept == std::string::npos ? 0 : kept + 1;
    std::string out = left.substr(0, kept);
    out += b.text();
    out.append(left.size() - kept, ' ');
    return Value(std::move(out));
  }
  if (a.isDate() && b.isNumber()) return Value(addDays(a.date(), -b.num()));
  if (a.isDate() && b.isDate()) return Value(static_cast<double>(a.date().day - b.date().day), 0);
  return operatorError("-", kSubMinus, a, b);
}

Value opTimes(const Value& a, const Value& b) {
  if (bothNumbers(a, b)) return Value(a.num() * b.num(), a.decimals() + b.decimals());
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
  if (a.isDate()) return Value(addDays(a.date(), delta));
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
  return Value(b.text().find(a.text()) != std::string::npos);
}

Value opNot(const Value& a) {
  if (a.isLogical()) return Value(!a.logical());
  return operatorError(".NOT.", kSubNot, a);
}

}  // namespace rt
