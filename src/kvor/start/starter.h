// The start routine the module's start procedure calls once per pass of its start cycle: window
// placement, environment, and on the first call the handshake and the login; the command line's
// "KEYB=" keys are handed to the menus after a successful first call.  It is true only on its first
// call and only after a successful login, so the main menu runs once.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// `modes`: W no window restore, M shell mode (the script menu wmenu.scr is loaded after the login
// and run; the result is then false once its end question was answered), H no login, P no printers.
bool STARTER(int module, const rt::Value& modes = {}, const rt::Value& argument = {});
// The mode letters of the last call.
std::string GETSTARTERMODE();
// 0 not determined, 1 a 32-bit process on a 64-bit system, 2 otherwise.
int GETARCHOS();
void CHECKREG();
// Puts the start routine back to its first call (tests run it more than once in one process).
void resetStarter();

}  // namespace kvor
