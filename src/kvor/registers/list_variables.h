// The scoped variables a register or list runs on (X_WP, PR, S_F ...), read and written by name.
// The caller of a list creates them; a name nobody created reads as nothing and is created
// program-wide on the first write, as an assignment to an unknown variable would.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"
#include "rt/variables.h"

namespace kvor {

// The visible variable of that name (created program-wide when there is none).
rt::Value& listVar(std::string_view name);
// Its whole number, `fallback` when it does not hold a number.
int listInt(std::string_view name, int fallback = 0);
void setListInt(std::string_view name, int value);
// Its text, empty when it is not text.
std::string listText(std::string_view name);

}  // namespace kvor
