#include "os/environment.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>

namespace os {

std::string getEnv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? v : "";
}

SystemVersion systemVersion() {
  SystemVersion out;
  utsname u{};
  if (uname(&u) != 0) return out;
  out.text = std::string(u.sysname) + " " + u.release;
  char* end = nullptr;
  out.major = static_cast<int>(std::strtol(u.release, &end, 10));
  if (end && *end == '.') out.minor = static_cast<int>(std::strtol(end + 1, nullptr, 10));
  return out;
}

bool isWow64Process() { return false; }

bool is64BitSystem() {
  utsname u{};
  if (uname(&u) != 0) return sizeof(void*) == 8;
  return std::strstr(u.machine, "64") != nullptr;
}

}  // namespace os
