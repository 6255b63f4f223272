#include "kvor/start/shell_registry.h"

#include "rt/dates.h"

namespace kvor {

namespace {
std::string& loggedTime() {
  static std::string t;
  return t;
}
std::string& runTime() {
  static std::string t;
  return t;
}
}  // namespace

int READMSGFROMPRNT() { return 0; }
bool IAMSHELL() { return false; }
bool IS_SHELL() { return false; }
std::string REGREADUSER() { return ""; }
bool REGADDUSER(const std::string&) { return true; }
bool REGADDLOGGEDUSER(const std::string&, int) { return true; }
bool REGCLEARLOGGEDUSER(const std::string& identifier, const rt::Value& module) {
  return module.isNumber() && !identifier.empty();
}
void SETLOGGEDTIME() { loggedTime() = rt::TIME(); }
std::string GETLOGGEDTIME() { return loggedTime(); }
void SETRUNTIME() { runTime() = rt::TIME(); }
std::string GETRUNTIME() { return runTime(); }

}  // namespace kvor
