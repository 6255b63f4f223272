/*
 * Compares two values by type and turns unsupported pairs into an argument error. compareValues
 * and valuesEqual both go through compareSameType, which hands texts to compareText and so to the
 * collation weights. Distinct bytes have distinct weights, so compareText gives 0 exactly when
 * textEquals is true for the same arguments.
 */
#include "rt/compare.h"

#include "rt/collation.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"

using namespace rt::cp852_literals;

namespace rt {

namespace {

std::string_view trimRight(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// Compares two values of one comparable type; `ok` turns false for any other pair.
int compareSameType(const Value& a, const Value& b, bool exact, bool& ok) {
  ok = true;
  if (a.isText() && b.isText()) return compareText(a.text(), b.text(), exact);
  if (a.isNumber() && b.isNumber()) return a.num() < b.num() ? -1 : (a.num() > b.num() ? 1 : 0);
  if (a.isDate() && b.isDate()) return a.date().day < b.date().day ? -1 : (a.date().day > b.date().day);
  if (a.isLogical() && b.isLogical()) return int(a.logical()) - int(b.logical());
  ok = false;
  return 0;
}

[[noreturn]] void argumentError(const Value& a, const Value& b, const char* operation) {
  // canSubstitute stays false and throwError never returns, so the callers have no result to
  // supply after this call.
  auto e = ErrorObject::make(ErrorCode::Arg, "Błędny argument"_cp852, operation);
  e->args = arrayOf({a, b});
  throwError(e);
}

}  // namespace

bool textEquals(std::string_view a, std::string_view b, bool exact) {
  if (exact) return trimRight(a) == trimRight(b);
  return a.size() >= b.size() && a.substr(0, b.size()) == b;
}

bool textIdentical(std::string_view a, std::string_view b) { return a == b; }

int compareText(std::string_view a, std::string_view b, bool exact) {
  if (exact) return collate(trimRight(a), trimRight(b));
  // substr stops at the end of a shorter text: "ABCD" against "ABC" gives 0, "AB" against "ABC"
  // gives -1.
  return collate(a.substr(0, b.size()), b);
}

int compareValues(const Value& a, const Value& b, bool exact) {
  bool ok = false;
  int result = compareSameType(a, b, exact, ok);
  if (!ok) argumentError(a, b, "<");
  return result;
}

bool valuesEqual(const Value& a, const Value& b, bool exact) {
  // Nil has to be settled first, because compareSameType accepts no nil and the call would end in
  // the argument error.
  if (a.isNil() || b.isNil()) return a.isNil() && b.isNil();
  bool ok = false;
  int result = compareSameType(a, b, exact, ok);
  if (!ok) argumentError(a, b, "=");
  return result == 0;
}

}  // namespace rt
