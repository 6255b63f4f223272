/*
 * Implements TYPE and registers it with VALTYPE and EVAL as routines. TYPE learns a type by
 * compiling the text and evaluating it under an error guard, while VALTYPE looks at a value
 * already computed.
 */
#include "rt/expr_functions.h"

#include "rt/error.h"
#include "rt/expression.h"
#include "rt/operators.h"
#include "rt/routines.h"

namespace rt {

std::string TYPE(std::string_view text) {
  ExpressionRef compiled = compileExpression(text);
  if (!compiled) return "UE";
  // Tested before eval, so that asking for a type does not run the program's own routines.
  if (compiled->callsProgramRoutines()) return "UI";
  Value result;
  if (guarded([&] { result = compiled->eval(); })) return "U";
  return std::string(1, result.typeLetter());
}

void registerExpressionFunctions() {
  // TYPE runs the text it is given, so it is not offered to stored expressions.
  defineRoutine(
      "TYPE", [](Args& args) { return Value(args[0].isText() ? TYPE(args[0].text()) : std::string("U")); },
      kRoutineStandard);
  defineRoutine(
      "VALTYPE", [](Args& args) { return Value(std::string(1, args[0].typeLetter())); },
      kRoutineStandard | kRoutinePure);
  defineRoutine(
      "EVAL",
      [](Args& args) {
        if (!args[0].isBlock()) return operatorError("EVAL", 1004, args[0]);
        Args rest = args.from(1);
        return args[0].block()->eval(rest);
      },
      kRoutineStandard);
}

}  // namespace rt
