// The suite's shell in a real 80 x 25 terminal, as a new user meets it: the start cycle in mode "M"
// reads the installation's menu script after the login and shows it as the menu; an ACTION item hands
// the terminal to a module (here a helper that keeps its handshake and waits for Enter), and when the
// module ends the menu is back with its submenu open; Esc twice and "Tak" end the work with 0.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "rt/cp852_literal.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using namespace rt::cp852_literals;

using ShellInTmux = kvor_test::TmuxTest;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ShellInTmux, TheScriptMenuHandsTheTerminalToAModuleAndTakesItBack) {
  const fs::path demo = dir_ / "demo";
  ASSERT_EQ(std::system((std::string(KVOR_WTARY_DEMO) + " " + demo.string() + " >/dev/null").c_str()), 0);
  std::ofstream(demo / "wmenu.scr", std::ios::binary)
      << "SUBMENU;Narzędzia;N;0\r\n"_cp852 << "ACTION;Pomocnik;H;0;\r\n"
      << ";" << KVOR_HANDSHAKE_HELPER << ";N;N;N\r\n"
      << "END\r\nFUNCTION;;;MODULY\r\nFUNCTION;;;ENDMENU\r\n";

  start("cd " + demo.string() + " && KVOR_ROOT=" + demo.string() + " TERM=xterm-256color " + KVOR_SHELL_DEMO +
        " 2>" + (dir_ / "stderr.txt").string() + "; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(waitFor("Podaj identyfikator")) << screen();
  keys("ADMIN Enter");
  ASSERT_TRUE(waitFor("N Narzędzia")) << screen();
  ASSERT_TRUE(waitFor("Otwarte moduły")) << screen();

  keys("Enter");  // the submenu, then its ACTION item by its letter
  ASSERT_TRUE(waitFor("H Pomocnik")) << screen();
  keys("h");
  ASSERT_TRUE(waitFor("HELPER: WIN_KVOR_IF")) << screen();
  ASSERT_TRUE(waitForGone("N Narzędzia")) << screen();  // the module has the terminal

  keys("Enter");  // the module ends; the shell takes the terminal back with the submenu open
  ASSERT_TRUE(waitFor("H Pomocnik")) << screen();
  EXPECT_TRUE(waitFor("N Narzęd")) << screen();
  EXPECT_EQ(screen().find("HELPER:"), std::string::npos) << screen();
  // The helper kept the 27 bytes of the handshake, and its output went to the error log.
  const std::string handshake = fileText(demo / "handshake.txt");
  EXPECT_EQ(handshake.size(), 27u) << handshake;
  EXPECT_EQ(handshake.rfind("WIN_KVOR_IF", 0), 0u) << handshake;
  EXPECT_NE(fileText(demo / "ERROUT.LOG").find("helper ended"), std::string::npos);

  keys("Escape");
  ASSERT_TRUE(waitForGone("H Pomocnik")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Zakończyć pracę?")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
}

}  // namespace
