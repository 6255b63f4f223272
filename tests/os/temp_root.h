// A fresh temporary folder made the home drive's root for one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "os/path_mapper.h"

namespace os::testing {

// A new folder in the system's temporary folder (TMPDIR when set), named from the prefix; empty when
// it cannot be made.
inline std::string makeTempDir(const std::string& prefix) {
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / (prefix + "-XXXXXX")).string();
  if (ec || !mkdtemp(pattern.data())) return {};
  return pattern;
}

class TempRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeTempDir("kvor-os");
    ASSERT_FALSE(dir_.empty());
    setRoot(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Writes a host file below the root, making its folders.
  void put(const std::string& relative, const std::string& content = "") {
    std::filesystem::path p = dir_ + "/" + relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  std::string slurp(const std::string& relative) {
    std::ifstream in(dir_ + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string dir_;
};

}  // namespace os::testing
