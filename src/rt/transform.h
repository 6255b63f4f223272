// Picture formatting of values for display and print (TRANSFORM).
//
// A picture is an optional function part ("@" and letters up to the first blank) and a template.
// Functions: ! upper case, S<n> show only n characters, E European numbers (decimal comma, dots
// between thousands) and dd/mm/yy dates, D dates in the SET DATE format, Z blanks for zero,
// X " DB" after negative numbers in place of the sign, B numbers left-justified, R template literals
// inserted rather than laid over the value, K (editing only) has no effect here.
// Template: 9 # A N X positions of digits or characters, ! an upper-cased character, L and Y a
// logical as T/F or Y/N, * and $ digit positions whose leading blanks show as that character,
// . the decimal point, , a thousands separator shown only between digits; anything else literal.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace rt {

std::string TRANSFORM(const Value& v, std::string_view picture);

// Registers TRANSFORM for expressions.
void registerTransformFunctions();

}  // namespace rt
