/*
 * Answers queries about the host from getenv, uname and /proc. Failures give empty, zero or
 * fallback values, not errors.
 */
#include "os/environment.h"

#include <sys/utsname.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string_view>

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
  // strtol stops at the first character that is no digit: "6.1.0-18-amd64" gives 6 with end at the
  // dot, then 1 from the text after it.
  out.major = static_cast<int>(std::strtol(u.release, &end, 10));
  if (end && *end == '.') out.minor = static_cast<int>(std::strtol(end + 1, nullptr, 10));
  return out;
}

std::string hostName() {
  utsname u{};
  return uname(&u) == 0 ? std::string(u.nodename) : std::string();
}

bool isWow64Process() { return false; }

bool is64BitSystem() {
  utsname u{};
  // Without uname, the pointer size of this build stands in for the kernel's.
  if (uname(&u) != 0) return sizeof(void*) == 8;
  return std::strstr(u.machine, "64") != nullptr;
}

namespace {
// The number after "name:" in a /proc file of "name: value kB" lines.
long long procFigure(const char* file, std::string_view name) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // The colon test keeps a name from matching a longer one that starts with it; the size test
    // keeps that index in range.
    if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ':')
      return std::strtoll(line.c_str() + name.size() + 1, nullptr, 10);
  }
  return 0;
}
}  // namespace

std::array<long long, 5> memoryFiguresKb() {
  return {procFigure("/proc/meminfo", "MemTotal"), procFigure("/proc/meminfo", "MemFree"),
          procFigure("/proc/meminfo", "MemAvailable"), procFigure("/proc/meminfo", "SwapFree"),
          procFigure("/proc/self/status", "VmRSS")};
}

}  // namespace os
