// The Python interpreter for tests that read our files with Python modules packaged by the system:
// the first python3 on PATH that can import the module (one of a virtual environment may lack it).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

namespace kvor_test {

inline std::optional<std::string> pythonWith(const std::string& module) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (dir.empty()) continue;
    std::string candidate = dir + "/python3";
    if (access(candidate.c_str(), X_OK) != 0) continue;
    if (std::system(("'" + candidate + "' -c 'import " + module + "' 2>/dev/null").c_str()) == 0)
      return candidate;
  }
  return std::nullopt;
}

}  // namespace kvor_test
