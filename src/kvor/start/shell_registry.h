// The suite's shell and the registry records of who is logged in: the handshake with a calling
// shell, the login records and the login and start times.  For now there is no shell: the handshake
// reads nothing, the shell flags stay false and no record is kept.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

int READMSGFROMPRNT();
bool IAMSHELL();
bool IS_SHELL();
std::string REGREADUSER();
bool REGADDUSER(const std::string& record);
bool REGADDLOGGEDUSER(const std::string& identifier, int module);
bool REGCLEARLOGGEDUSER(const std::string& identifier, const rt::Value& module);
// The login and start times ("hh:mm:ss"), noted by the first start.
void SETLOGGEDTIME();
std::string GETLOGGEDTIME();
void SETRUNTIME();
std::string GETRUNTIME();

}  // namespace kvor
