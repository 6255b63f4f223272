/*
 * Checks the arguments of standard functions and settles their errors. A reader that meets a wrong
 * argument calls argumentError, which asks the error handler; a substituted value travels as a
 * thrown Substitute up to the wrapper made by defineStandard, which returns it as the function's
 * result.
 */
#include "rt/std_args.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "rt/cp852_literal.h"
#include "rt/error.h"

using namespace rt::cp852_literals;

namespace rt {

namespace {

// Carries the handler's substitute out of the failing function to its registry wrapper.
struct Substitute {
  Value value;
};

}  // namespace

void argumentError(std::string_view function, const Args& args) {
  auto e = ErrorObject::make(ErrorCode::Arg, "Błędny argument"_cp852, std::string(function));
  auto list = Array::make();
  for (size_t i = 0; i < args.count(); ++i) list->add(args[i]);
  e->args = Value(list);
  e->canSubstitute = true;
  // The handler decides before anything is thrown; only a Substitute answer avoids ErrorException.
  ErrorResolution r = deliverError(e);
  if (r.kind == ErrorResolution::Substitute) throw Substitute{std::move(r.value)};
  throw ErrorException(e);
}

const std::string& textArg(const Args& args, size_t i, std::string_view function) {
  if (!args[i].isText()) argumentError(function, args);
  return args[i].text();
}

double numArg(const Args& args, size_t i, std::string_view function) {
  if (!args[i].isNumber()) argumentError(function, args);
  return args[i].num();
}

namespace {
// Whole numbers up to here are exact in a double and safe to convert.
constexpr double kLargestWhole = 9e15;
}  // namespace

long long intArgOr(const Args& args, size_t i, long long fallback, std::string_view function) {
  if (args[i].isNil()) return fallback;
  double d = numArg(args, i, function);
  // Tested before the cast, because converting a NaN, an infinity or an out-of-range double to an
  // integer is undefined. The cut goes towards zero: 2.9 gives 2, -2.9 gives -2.
  if (!std::isfinite(d) || std::fabs(d) > kLargestWhole) argumentError(function, args);
  return static_cast<long long>(std::trunc(d));
}

long long countArgOr(const Args& args, size_t i, long long fallback, std::string_view function) {
  if (args[i].isNil()) return fallback;
  double d = numArg(args, i, function);
  // NaN passes through clamp unchanged, so it is refused first; 1e300 is clamped to 9e15.
  if (std::isnan(d)) argumentError(function, args);
  return static_cast<long long>(std::trunc(std::clamp(d, -kLargestWhole, kLargestWhole)));
}

void defineStandard(std::string_view name, RoutineFn fn) {
  defineRoutine(
      name,
      [fn = std::move(fn)](Args& args) -> Value {
        // Catches only Substitute; an ErrorException passes on to the caller.
        try {
          return fn(args);
        } catch (Substitute& s) {
          return std::move(s.value);
        }
      },
      kRoutineStandard | kRoutinePure);
}

}  // namespace rt
