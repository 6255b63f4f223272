/*
 * Tells input fields from other objects by their class name, and builds the blank counterpart of a
 * value from its type.
 */
#include "kvor/base/value_tests.h"

#include <string>

namespace kvor {

bool ISGET(const rt::Value& v) {
  // The pointer is tested before className() is called through it.
  if (!v.isObject() || !v.object()) return false;
  std::string name = v.object()->className();
  return name == "GET" || name == "BGET";
}

rt::Value PUSTE(const rt::Value& v) {
  switch (v.type()) {
    case rt::Value::Type::Text:
      return rt::Value(std::string(v.text().size(), ' '));
    case rt::Value::Type::Number:
      return rt::Value(0);
    case rt::Value::Type::Date:
      return rt::Value(rt::Date{});
    case rt::Value::Type::Logical:
      return rt::Value(false);
    default:
      return {};
  }
}

}  // namespace kvor
