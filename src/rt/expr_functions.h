// The standard functions that belong to evaluation itself: TYPE, VALTYPE and EVAL.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace rt {

// TYPE(text): the type letter of what the text evaluates to; "UE" when it does not compile, "UI"
// when it calls a routine that is not a standard function (it is then not run), "U" when it is
// undefined or fails to evaluate.
std::string TYPE(std::string_view text);

// Registers TYPE, VALTYPE and EVAL.
void registerExpressionFunctions();

}  // namespace rt
