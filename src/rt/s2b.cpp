/*
 * Turns source text into a code block at run time, compiling it under ERREXECUTE so that a failure
 * comes back as a value.
 */
#include "rt/error.h"
#include "rt/expression.h"

namespace rt {

Value S2B(const Value& text, const Value& params, Value* error) {
  if (error) *error = Value();
  if (!text.isText() || text.text().empty()) return Value();
  // Parameters "a" and text "a+1" give "{|a| a+1 }".
  std::string source = "{|" + std::string(params.textOr()) + "| " + text.text() + " }";
  Value block;
  Args none;
  Value failure =
      ERREXECUTE(block, Value(makeBlock([&](Args&) { return compileOrRaise(source)->eval(); })), none);
  if (error) *error = failure;
  return block.isBlock() ? block : Value();
}

}  // namespace rt
