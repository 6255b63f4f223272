#include "kvor/base/money.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "rt/numbers.h"
#include "rt/transform.h"

namespace kvor {

namespace {

// Decimals past what the number formatting shows (30) change nothing, so a larger count is read as
// that before it is narrowed or builds a picture.
constexpr double kMaxShownDecimals = 30;
// The platform rounds to at most this many places either side of the point.
constexpr double kMaxRoundPlaces = 400;

int decimalsOf(const rt::Value& n) {
  if (!n.isNumber() || std::isnan(n.num())) return 2;
  return n.num() <= 0 ? 0 : static_cast<int>(std::min(n.num(), kMaxShownDecimals));
}

std::string picture(int whole, int dec) {
  std::string p(static_cast<size_t>(whole), '9');
  if (dec > 0) p += "." + std::string(static_cast<size_t>(dec), '9');
  return p;
}

}  // namespace

double moneyNormal(double value, const rt::Value& n) {
  int dec = decimalsOf(n);
  return rt::VAL(rt::TRANSFORM(rt::Value(value, dec), picture(20, dec))).num();
}

rt::Value XROUND(const rt::Value& xArg, const rt::Value& nArg) {
  double x = xArg.numOr(0);
  // The count is limited before anything is computed with it: past 16 decimals XROUND rounds to 16,
  // and no rounding reaches further than the platform's own.
  double nValue = std::clamp(nArg.numOr(0), -kMaxRoundPlaces, kMaxRoundPlaces);
  if (std::isnan(nValue)) nValue = 0;
  // A negative count goes to the platform's rounding (the count compared at two decimals).
  if (moneyNormal(nValue) < 0) return rt::ROUND(rt::Value(x, 2), static_cast<int>(nValue));
  int n = static_cast<int>(std::min(nValue, 16.0));
  double scale = std::pow(10.0, n);
  double shifted = x * scale + (x > 0 ? 0.5 : x < 0 ? -0.5 : 0.0);
  double whole = std::trunc(shifted);
  double rest = moneyNormal(shifted - whole, rt::Value(5));
  // 2.675 * 100 is 267.4999...: the rest reads as 1 at five decimals and moves the whole part on.
  if (rest >= 1) whole += 1;
  if (rest <= -1) whole -= 1;
  std::string text = rt::TRANSFORM(rt::Value(whole / scale, n), picture(29 - n, n));
  rt::Value result = rt::VAL(text);
  return rt::Value(result.num(), n);
}

bool EQ(const rt::Value& a, const rt::Value& b, const rt::Value& n) {
  return moneyNormal(a.numOr(0), n) == moneyNormal(b.numOr(0), n);
}

bool GT(const rt::Value& a, const rt::Value& b, const rt::Value& n) {
  return moneyNormal(a.numOr(0), n) > moneyNormal(b.numOr(0), n);
}

bool GE(const rt::Value& a, const rt::Value& b, const rt::Value& n) {
  return moneyNormal(a.numOr(0), n) >= moneyNormal(b.numOr(0), n);
}

}  // namespace kvor
