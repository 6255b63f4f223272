// The folder a demo program run in tmux makes its drive's root: new in /tmp, removed when the demo
// ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace kvor_test {

class DemoRoot {
 public:
  // An empty dir() when the folder cannot be made.
  explicit DemoRoot(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~DemoRoot() {
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  DemoRoot(const DemoRoot&) = delete;
  DemoRoot& operator=(const DemoRoot&) = delete;

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;  // the folder made; empty when none
};

}  // namespace kvor_test
