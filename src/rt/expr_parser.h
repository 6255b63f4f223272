// Recursive-descent parser of the expression language, building the compiled tree directly.
// Internal to the expression compiler.
#pragma once

#include <string_view>

#include "rt/expr_nodes.h"

namespace rt::expr {

struct Parsed {
  NodePtr root;
  bool callsProgram = false;  // a call names a routine that is not a standard function
  size_t tokens = 0;          // tokens of the text: what its compiled form weighs
};

// Parses a whole text; throws SyntaxError (also for what restricted mode refuses).
Parsed parse(std::string_view text, ExprMode mode);

}  // namespace rt::expr
