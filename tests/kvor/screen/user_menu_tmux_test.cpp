// The user-menu editor in a real 80 x 25 terminal (tmux): an item added through the list, the
// operation dialog and the item form, with a refused ";" on the way, and the file it writes.
#include <gtest/gtest.h>

#include <string>

#include "support/tmux_session.h"

namespace {

using TmuxUserMenu = kvor_test::TmuxTest;

TEST_F(TmuxUserMenu, NewItemIsAddedAndWritten) {
  start("TERM=xterm-256color " + std::string(KVOR_USER_MENU_DEMO) + "; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(waitFor("Definicja menu")) << screen();
  ASSERT_TRUE(waitFor("Księgowość")) << screen();
  ASSERT_TRUE(waitFor("--- Nowa pozycja ---")) << screen();

  keys("End Enter");
  ASSERT_TRUE(waitFor("[--- Nowa pozycja ---] Wybierz operację")) << screen();
  EXPECT_EQ(screen().find("Edytuj"), std::string::npos) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Podaj opis  3 pozycji menu")) << screen();
  ASSERT_TRUE(waitFor("Rodzaj operacji [Uruchomienie normalne]v")) << screen();
  ASSERT_TRUE(waitFor("[X] Czyszczenie ekranu przed uruchomieniem")) << screen();

  // The kind stays; the key, a Polish name, no directory, then a program with a ";".
  keys("Enter z Enter");
  keys("-l 'Zażółć'");
  keys("Enter Enter");
  keys("-l 'ls;x'");
  keys("Enter");
  ASSERT_TRUE(waitFor("Program nie może zawierać średnika")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitForGone("Program nie może zawierać średnika")) << screen();
  // The field is entered again from its start.
  keys("End BSpace BSpace");
  keys("PgDn");
  ASSERT_TRUE(waitFor("Zażółć")) << screen();
  ASSERT_TRUE(waitForGone("Podaj opis")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Zapisać zmiany?")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("[<EOF>]")) << screen();
  const std::string shown = screen();
  EXPECT_NE(shown.find("[ACTION;Księgowość;K;0;;<CR>]"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[SHELL;Edytor;E;0;;<CR>]"), std::string::npos) << shown;
  EXPECT_NE(shown.find("[ACTION;Zażółć;z;0;;<CR>]\n[;ls;Tak;Tak;Tak;<CR>]\n[<EOF>]"), std::string::npos)
      << shown;
  keys("x");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
}

}  // namespace
