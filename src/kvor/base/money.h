// Money arithmetic at a fixed number of decimals.  XROUND and EQ are called by name from stored
// initial values and keys, so their results are part of the suite's shared files.
#pragma once

#include "rt/value.h"

namespace kvor {

// x rounded to n decimals (at most 16), half away from zero, with a correction of the binary error
// of x * 10^n; the result carries n decimals and its decimal text is exact.
rt::Value XROUND(const rt::Value& x, const rt::Value& n);

// The value as a number formatted with 20 whole positions and n decimals (half away from zero) reads
// back; n absent or not a number means 2, n of 0 or less whole numbers.
double moneyNormal(double value, const rt::Value& n = {});

bool EQ(const rt::Value& a, const rt::Value& b, const rt::Value& n = {});
bool GT(const rt::Value& a, const rt::Value& b, const rt::Value& n = {});
bool GE(const rt::Value& a, const rt::Value& b, const rt::Value& n = {});

}  // namespace kvor
