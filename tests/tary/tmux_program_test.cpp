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

#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

using TmuxProgram = kvor_test::TmuxTest;

TEST_F(TmuxProgram, StartsAdministersAndEndsWithExitCodeZero) {
  std::string demo = (dir_ / "demo").string();
  ASSERT_EQ(std::system((std::string(KVOR_WTARY_DEMO) + " " + demo).c_str()), 0);
  std::string command = "cd " + demo + " && KVOR_ROOT=" + demo + " TERM=xterm-256color " + KVOR_WTARY +
                        " 2>" + (dir_ / "stderr.txt").string() + "; echo EXIT=$?; sleep 60";
  start(command);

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
