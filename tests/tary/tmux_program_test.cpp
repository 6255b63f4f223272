// The real program in a real 80 x 25 terminal (tmux) on a fresh demo installation: start to the
// main menu, into the administration menu, out through the end question with exit code 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string run(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

class TmuxProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    dir_ = fs::temp_directory_path() / ("kvor_wtary_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    socket_ = "kvor_wtary_" + std::to_string(getpid());
    std::ofstream(dir_ / "tmux.conf") << "set -g status off\n";
  }
  void TearDown() override {
    if (!socket_.empty()) run(tmux("kill-server") + " 2>/dev/null");
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  std::string tmux(const std::string& args) const {
    return "tmux -L " + socket_ + " -f " + (dir_ / "tmux.conf").string() + " " + args;
  }
  std::string screen() { return run(tmux("capture-pane -p -t w")); }
  void keys(const std::string& k) { run(tmux("send-keys -t w " + k)); }
  // Waits (real time; a behaviour test, not a timing one) until the screen shows the text.
  bool waitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string line(int row) {
    std::string s = screen();
    size_t start = 0;
    for (int i = 0; i < row; ++i) start = s.find('\n', start) + 1;
    return s.substr(start, s.find('\n', start) - start);
  }

  fs::path dir_;
  std::string socket_;
};

TEST_F(TmuxProgram, StartsAdministersAndEndsWithExitCodeZero) {
  std::string demo = (dir_ / "demo").string();
  ASSERT_EQ(std::system((std::string(KVOR_WTARY_DEMO) + " " + demo).c_str()), 0);
  std::string command = "cd " + demo + " && KVOR_ROOT=" + demo + " TERM=xterm-256color " + KVOR_WTARY +
                        " 2>" + (dir_ / "stderr.txt").string() + "; echo EXIT=$?; sleep 60";
  run(tmux("new-session -d -s w -x 80 -y 25 \"sh -c '" + command + "'\""));

  ASSERT_TRUE(waitFor("A Administracja")) << screen();
  EXPECT_EQ(line(0).substr(0, 7), "TARVIK ");
  EXPECT_NE(line(0).find("Modu\xC5\x82 naliczania cen  wersja 765.003"), std::string::npos) << screen();
  EXPECT_EQ(line(4),
            "  \xE2\x95\x91 0 Zako\xC5\x84"
            "czenie pracy modu\xC5\x82u            \xE2\x95\x91");
  EXPECT_NE(screen().find("Poziom uprawnie\xC5\x84: 0"), std::string::npos) << screen();

  keys("A");
  ASSERT_TRUE(waitFor("Administracja systemu")) << screen();
  EXPECT_NE(line(12).find("0 Powr\xC3\xB3t"), std::string::npos) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Modu\xC5\x82 naliczania cen  wersja")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Koniec pracy modu\xC5\x82u TARVIK ?")) << screen();
  keys("T");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
  EXPECT_TRUE(fs::exists(fs::path(demo) / "LAST_TRC.CFG"));
}

}  // namespace
