// The operators of the expression language on run-time values, with the number, date and text rules
// of xBase: + and - keep the larger count of decimals, * adds them, / and ^ give SET DECIMALS;
// a date plus days is a date, a date minus a date is days; text minus text moves the left text's
// trailing blanks to the end.  A type mismatch goes to the error handler as an argument error that
// allows a substitute value; division by zero as a zero-divide error whose default is 0.
#pragma once

#include "rt/value.h"

namespace rt {

Value opPlus(const Value& a, const Value& b);
Value opMinus(const Value& a, const Value& b);
Value opTimes(const Value& a, const Value& b);
Value opDivide(const Value& a, const Value& b);
Value opModulo(const Value& a, const Value& b);
Value opPower(const Value& a, const Value& b);
Value opNegate(const Value& a);
// ++ and --: a number or date one up or down.
Value opStep(const Value& a, int delta);

// "=": texts by the EXACT rule (SET EXACT off: the left text only has to begin with the right one).
Value opEquals(const Value& a, const Value& b);
// "!=", "<>", "#": the negation of "=".
Value opNotEquals(const Value& a, const Value& b);
// "==": texts compared whole, arrays and blocks by identity.
Value opIdentical(const Value& a, const Value& b);
Value opLess(const Value& a, const Value& b);
Value opLessEq(const Value& a, const Value& b);
Value opGreater(const Value& a, const Value& b);
Value opGreaterEq(const Value& a, const Value& b);
// "$": the left text occurs in the right one.
Value opContains(const Value& a, const Value& b);
Value opNot(const Value& a);

// The argument error of an operator: delivered to the handler, which may substitute a value.
Value operatorError(const char* op, int subCode, const Value& a, const Value& b = Value());

}  // namespace rt
