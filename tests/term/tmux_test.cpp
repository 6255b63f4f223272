// Runs the demo screen in a real 80 x 25 terminal (tmux), types keys into it and reads the screen
// back; afterwards the terminal must be as it was (line mode, echo, signals, no mouse reports,
// primary screen, cursor shown), both after a normal end and after std::terminate.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

using TmuxScreen = kvor_test::TmuxTest;

TEST_F(TmuxScreen, KeysReachTheScreenAndTheTerminalIsRestored) {
  std::string demo = KVOR_SCREEN_DEMO;
  std::string d = dir_.string();
  std::string script = "TERM=xterm-256color " + demo + "; stty -a > " + d + "/after_esc.txt; " + demo +
                       " 2>/dev/null; stty -a > " + d + "/after_terminate.txt; echo FINISHED; sleep 60";
  start(script);

  ASSERT_TRUE(waitFor("Demo ekranu")) << screen();
  std::string s = screen();
  EXPECT_NE(s.find("Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84"),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("\xE2\x95\x94\xE2\x95\x90"), std::string::npos) << s;  // the double frame
  EXPECT_EQ(format("#{alternate_on} #{mouse_any_flag}"), "1 1\n");

  struct Step {
    const char* name;
    const char* keys;
    const char* shows;
  };
  const Step steps[] = {
      {"letter", "a", "Klawisz: 97\n"},
      {"ctrl+c is a key", "C-c", "Klawisz: 3\n"},
      {"ctrl+s is a key", "C-s", "Klawisz: 19\n"},
      {"ctrl+q is a key", "C-q", "Klawisz: 17\n"},
      {"ctrl+z is a key", "C-z", "Klawisz: 26\n"},
      {"alt+s", "M-s", "Klawisz: 287\n"},
      {"f1", "F1", "Klawisz: 28\n"},
      {"shift+f1", "S-F1", "Klawisz: -10\n"},
      {"ctrl+right", "C-Right", "Klawisz: 2\n"},
      {"shift+tab", "BTab", "Klawisz: 271\n"},
      {"dialog opens", "F2", "W oknie"},
      {"dialog closes", "F3", "Klawisz: -2\n"},
  };
  for (const auto& st : steps) {
    keys(st.keys);
    EXPECT_TRUE(waitFor(st.shows)) << st.name << "\n" << screen();
  }
  EXPECT_EQ(screen().find("W oknie"), std::string::npos);

  keys("Escape");
  ASSERT_TRUE(fs::exists(dir_ / "after_esc.txt") || waitFor("Demo ekranu"));
  for (int i = 0; i < 100 && !fs::exists(dir_ / "after_esc.txt"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(waitFor("Demo ekranu")) << screen();  // the second run
  keys("t");
  ASSERT_TRUE(waitFor("FINISHED")) << screen();

  for (const char* file : {"after_esc.txt", "after_terminate.txt"}) {
    std::istringstream words(readFile(dir_ / file));
    std::set<std::string> flags{std::istream_iterator<std::string>(words),
                                std::istream_iterator<std::string>()};
    for (const char* flag : {"icanon", "echo", "isig", "ixon", "icrnl", "opost", "iexten"}) {
      EXPECT_TRUE(flags.count(flag)) << file << " lacks " << flag;
    }
  }
  EXPECT_EQ(format("#{alternate_on} #{mouse_any_flag} #{cursor_flag}"), "0 0 1\n");
}

// While the terminal is too small the program shows only its notice; a key then would act unseen, so
// none is acted on: F2 pressed then opens no window that the grown terminal would show.
TEST_F(TmuxScreen, KeysWaitForATerminalLargeEnoughToShowTheScreen) {
  start("TERM=xterm-256color " + std::string(KVOR_SCREEN_DEMO) + "; echo FINISHED; sleep 60");
  ASSERT_TRUE(waitFor("Demo ekranu")) << screen();
  kvor_test::runCommand(tmux("resize-window -t t -x 70 -y 20"));
  ASSERT_TRUE(waitFor("Okno terminala jest za ma")) << screen();
  keys("F2");
  keys("a");
  kvor_test::runCommand(tmux("resize-window -t t -x 80 -y 25"));
  ASSERT_TRUE(waitFor("Demo ekranu")) << screen();
  keys("b");
  ASSERT_TRUE(waitFor("Klawisz: 98")) << screen();
  EXPECT_EQ(screen().find("W oknie"), std::string::npos) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("FINISHED")) << screen();
}

}  // namespace
