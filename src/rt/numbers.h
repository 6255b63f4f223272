// The number functions of the run time.  Numbers are doubles that carry the decimals they print
// with.  Rounding is half away from zero on the number's decimal form, read to 15 significant
// digits, so that 2.675 and 1.005 round up as they are written rather than as binary stores them.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace rt {

// The most decimals a number carries.  Far more than STR or any field shows (30), but products of
// products and ROUND with any count stop here, so that the count itself never overflows.
constexpr int kMaxDecimalsCarried = 400;

// The number rounded to `dec` decimals (0 to 30) as "-123.45": no blanks, no thousands separators.
// "0" and "0.00" never carry a minus.  Empty for infinities and NaN.
std::string decimalText(double v, int dec);

// v rounded half away from zero to `dec` decimals; a negative `dec` rounds to tens, hundreds ...
double roundHalfAway(double v, int dec);

// Right-aligned number text of `width` (decimal point and sign included) with `dec` decimals;
// asterisks of the width when the number does not fit.  A width too small for the decimals keeps
// as many decimals as fit.  A width past kMaxTextLength raises the string overflow error.
std::string STR(double v, int width, int dec = 0);
// Without a width: at least 10 whole positions plus the value's own decimals.
std::string STR(const Value& n);
// With a width and no decimals: rounded to a whole number.
std::string STR(const Value& n, int width);

// Reads leading blanks, a sign, digits, a point and digits; stops at anything else.  The result
// carries as many decimals as the text had after its point.
Value VAL(std::string_view text);

// The whole part (towards zero).
Value INT(const Value& n);
// Rounded half away from zero; the result carries `dec` decimals (0 when `dec` is negative, at most
// kMaxDecimalsCarried).
Value ROUND(const Value& n, int dec);
Value ABS(const Value& n);
// The larger / smaller of two numbers or two dates; the argument error for other pairs.
Value maxOf(const Value& a, const Value& b);
Value minOf(const Value& a, const Value& b);
// The remainder with the sign of the divisor (MOD(-1, 3) is 2).  A zero divisor goes to the error
// handler as a division by zero that may be settled by a value; the default is 0.
Value MOD(const Value& a, const Value& b);

// Registers STR, VAL, INT, ROUND, ABS, MAX, MIN and MOD for expressions.
void registerNumberFunctions();

}  // namespace rt
