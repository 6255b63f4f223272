// Argument checking shared by the standard functions registered for expressions.  A wrong argument
// goes to the error handler as the argument error; a value the handler substitutes becomes the
// function's result, any other answer ends the call with ErrorException.
#pragma once

#include <string>
#include <string_view>

#include "rt/routines.h"
#include "rt/value.h"

namespace rt {

// Raises the argument error of `function` for `args`; returns only by throwing.
[[noreturn]] void argumentError(std::string_view function, const Args& args);

// Typed readers: the argument must have the type (a missing one is nil and so is wrong).
const std::string& textArg(const Args& args, size_t i, std::string_view function);
double numArg(const Args& args, size_t i, std::string_view function);
// A whole number (the fraction cut off); `fallback` when the argument is absent or nil.
long long intArgOr(const Args& args, size_t i, long long fallback, std::string_view function);
// A count of bytes to build (a width, a number of copies): like intArgOr, but a finite count beyond
// what a whole number holds exactly reads as the largest one, so that the function refuses it as a
// string overflow rather than as a wrong argument.
long long countArgOr(const Args& args, size_t i, long long fallback, std::string_view function);

// Registers a pure standard function whose argument errors may be settled by a substituted value.
void defineStandard(std::string_view name, RoutineFn fn);

}  // namespace rt
