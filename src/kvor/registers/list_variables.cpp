/*
 * Typed access to variables looked up by name at each call: the two readers look without creating,
 * while writes go through listVar.
 */
#include "kvor/registers/list_variables.h"

#include <cmath>

#include "rt/codepage852.h"

namespace kvor {

rt::Value& listVar(std::string_view name) {
  if (rt::Value* v = rt::Variables::find(name)) return *v;
  return rt::Variables::assign(name, rt::Value());
}

int listInt(std::string_view name, int fallback) {
  rt::Value* v = rt::Variables::find(name);
  // Rounded down, not towards zero: 2.7 gives 2, but -0.5 gives -1.
  return v && v->isNumber() ? static_cast<int>(std::floor(v->num())) : fallback;
}

void setListInt(std::string_view name, int value) { listVar(name) = rt::Value(value); }

std::string listText(std::string_view name) {
  rt::Value* v = rt::Variables::find(name);
  return v && v->isText() ? v->text() : std::string();
}

}  // namespace kvor
