// The whole run of the module as the platform starts it: routines found by name registered, the
// fatal-error handler installed, the trace slots created; then the start procedure; at the end (also
// an end from deep inside, which passes through as kvor::ProgramEnd) the trace slots are written.
#pragma once

#include "rt/value.h"

namespace tary {

// The exit code of the start procedure.  The terminal and the clock are the caller's.
int runProgram(const rt::Value& lastArgument);

}  // namespace tary
