// A real 80 x 25 terminal (tmux on a socket of its own) for tests that run a program as a user would:
// start a command, type keys, read the screen.  Skips the test when tmux is missing.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace kvor_test {

// Runs a shell command and gives what it printed.
inline std::string runCommand(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

class TmuxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    std::string tag = "kvor_tmux_" + std::to_string(getpid());
    dir_ = std::filesystem::temp_directory_path() / tag;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    socket_ = tag;
    std::ofstream(dir_ / "tmux.conf") << "set -g status off\n";
  }
  void TearDown() override {
    if (!socket_.empty()) runCommand(tmux("kill-server") + " 2>/dev/null");
    if (!dir_.empty()) removeWhenLeft();
  }
  // The program in the killed session ends on its hang-up and may still write its last files (a
  // temporary name renamed away) for a moment, so a removal that meets a vanished entry tries again.
  void removeWhenLeft() {
    std::error_code error;
    for (int i = 0; i < 100; ++i) {
      std::filesystem::remove_all(dir_, error);
      if (!error) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ADD_FAILURE() << "the test directory " << dir_ << " could not be removed: " << error.message();
  }

  // Starts the shell command in a new 80 x 25 session.
  void start(const std::string& command) {
    runCommand(tmux("new-session -d -s t -x 80 -y 25 \"sh -c '" + command + "'\""));
  }
  std::string tmux(const std::string& args) const {
    return "tmux -L " + socket_ + " -f " + (dir_ / "tmux.conf").string() + " " + args;
  }
  std::string screen() { return runCommand(tmux("capture-pane -p -t t")); }
  std::string format(const std::string& f) { return runCommand(tmux("display-message -p -t t '" + f + "'")); }
  void keys(const std::string& k) { runCommand(tmux("send-keys -t t " + k)); }
  // Waits (real time: these are behaviour tests, not timing ones) until the screen shows the text.
  bool waitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits the same way until the screen no longer shows the text.
  bool waitForGone(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (screen().find(text) == std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // Waits the same way until a row shows the text.
  bool waitForLine(int row, const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (line(row).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // One row of the screen as tmux shows it (UTF-8).
  std::string line(int row) {
    std::string s = screen();
    size_t begin = 0;
    for (int i = 0; i < row; ++i) begin = s.find('\n', begin) + 1;
    return s.substr(begin, s.find('\n', begin) - begin);
  }

  std::filesystem::path dir_;
  std::string socket_;
};

}  // namespace kvor_test
