// Reading and writing the members of the archive's arrays (kvor/archive/archive.h) without tripping
// over a member of the wrong type: the catalogue comes back from a medium as outside input.
#pragma once

#include <string>
#include <string_view>

#include "kvor/screen/alert.h"
#include "rt/value.h"

namespace kvor::archive {

// The array a value holds, or null.
inline rt::ArrayRef arrayOf(const rt::Value& value) { return value.isArray() ? value.array() : nullptr; }

// Member n of the array (nothing past its end or for no array).
inline const rt::Value& member(const rt::ArrayRef& array, size_t n) {
  static const rt::Value nothing;
  return array ? array->get(n) : nothing;
}
inline double number(const rt::ArrayRef& array, size_t n, double fallback = 0) {
  return member(array, n).numOr(fallback);
}
inline std::string text(const rt::ArrayRef& array, size_t n) {
  return std::string(member(array, n).textOr());
}
// Sets member n, growing the array to hold it.
inline void setMember(const rt::ArrayRef& array, size_t n, rt::Value value) {
  if (!array) return;
  if (array->size() < n) array->resize(n);
  array->at(n) = std::move(value);
}

// Sets member n to a whole number.
inline void setNumber(const rt::ArrayRef& array, size_t n, double value) {
  setMember(array, n, rt::Value(value, 0));
}
// A whole number as digits.
inline std::string digits(double value) { return std::to_string(static_cast<long long>(value)); }

// The message with a row of buttons; the position of the one chosen, 0 on Esc.
inline int ask(const std::string& message, std::initializer_list<rt::Value> buttons) {
  return MYALERT(rt::Value(message), rt::Value(rt::Array::of(buttons)));
}

}  // namespace kvor::archive
