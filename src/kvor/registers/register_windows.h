// Registers that run in a window (and a thread) of their own.
#pragma once

#include "rt/value.h"

namespace kvor {

// Titles of the module's registers running in windows of their own.  For now none: no register runs
// so yet.
rt::ArrayRef CHECKMTEWID();

// Starts a register in a window and thread of its own.  No register runs so yet: the action (else the
// register-group entry of the key) runs here, in the caller's window.  (EWGRDOMT)
void EWGRDOMT(const rt::Value& key, const rt::Value& action = {}, const rt::Value& title = {});

}  // namespace kvor
