// A group of two registers (prices F5, product groups F6) in a real 80 x 25 terminal, driven as a user
// would: the actions menu starts the second register, the hot key F8 shows its record, Esc returns to
// the first register at its record and row, "Aktywne ewidencje" resumes it, Esc in the first ends.
#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace {

using RegisterGroupInTmux = kvor_test::TmuxTest;

TEST_F(RegisterGroupInTmux, HotKeyActionsMenuAndEscBack) {
  const std::string data = (dir_ / "data").string();
  std::filesystem::create_directories(data);
  start(std::string(KVOR_REGISTER_DEMO) + " " + data + " grupa; echo KONIEC=$?; sleep 30");
  ASSERT_TRUE(waitForLine(3, "Ewidencja: Cennik")) << screen();
  ASSERT_TRUE(waitForLine(5, ">A01    Jabłka")) << screen();
  keys("Down Down");
  ASSERT_TRUE(waitForLine(7, ">B01    Buraki")) << screen();

  keys("F");  // "F-spec": the menu of all actions, without the register that runs
  ASSERT_TRUE(waitFor("Wybierz akcję do wykonania")) << screen();
  EXPECT_TRUE(waitFor("Informacja (F8)")) << screen();
  EXPECT_TRUE(waitFor("Grupy..... (F6)")) << screen();
  EXPECT_TRUE(waitFor("Aktywne ewidencje")) << screen();
  EXPECT_EQ(screen().find("Cennik.... (F5)"), std::string::npos) << screen();
  keys("Down Enter");
  ASSERT_TRUE(waitForLine(3, "Ewidencja: Grupy towarów")) << screen();
  ASSERT_TRUE(waitForLine(5, ">OR     Orzechy")) << screen();

  keys("Down F8");  // the hot key shows the record it stands on
  ASSERT_TRUE(waitFor("OW Owoce")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitForGone("OW Owoce")) << screen();

  keys("Escape");  // back to the prices at the record and row they were left on
  ASSERT_TRUE(waitForLine(3, "Ewidencja: Cennik")) << screen();
  ASSERT_TRUE(waitForLine(7, ">B01    Buraki")) << screen();
  EXPECT_EQ(line(5).find('>'), std::string::npos) << screen();

  keys("Up F6");  // the group key starts the groups afresh, at the first record
  ASSERT_TRUE(waitForLine(5, ">OR     Orzechy")) << screen();
  keys("F End Enter");  // "Aktywne ewidencje": the prices resume on A02
  ASSERT_TRUE(waitFor("Cennik....")) << screen();
  keys("Up Enter");
  ASSERT_TRUE(waitForLine(3, "Ewidencja: Cennik")) << screen();
  ASSERT_TRUE(waitForLine(6, ">A02    Gruszki")) << screen();

  keys("Escape");  // the groups come back, then Esc there ends the group and the program
  ASSERT_TRUE(waitForLine(3, "Ewidencja: Grupy towarów")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("KONIEC=0")) << screen();
}

}  // namespace
