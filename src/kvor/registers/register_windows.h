// Registers that run in a window (and a thread) of their own.
#pragma once

#include "rt/value.h"

namespace kvor {

// Titles of the module's registers running in windows of their own.  For now none: no register runs
// so yet.
rt::ArrayRef CHECKMTEWID();

}  // namespace kvor
