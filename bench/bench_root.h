// The benchmarks' home drive: a temporary directory made for the run and removed at its end.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "os/path_mapper.h"

namespace bench {

struct Root {
  std::string dir;
  Root() {
    char pattern[] = "/tmp/kvor-bench-XXXXXX";
    dir = mkdtemp(pattern);
    os::setRoot(dir);
  }
  ~Root() { std::filesystem::remove_all(dir); }
};

inline Root& root() {
  static Root r;
  return r;
}

}  // namespace bench
