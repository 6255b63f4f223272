// The register with a menu bar in a real 80 x 25 terminal, driven as a user would: "s" and a click on
// "Szukaj" open the search, "f" drops "F-Spec" down, the product groups start in a window of their
// own over the prices and, when that window is closed, the prices are back on their record.
#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace {

using MenuBarInTmux = kvor_test::TmuxTest;

// A left click on a cell (0-based row and column) as the terminal reports it: press and release.
std::string click(int row, int column) {
  std::string report = "\x1b[<0;" + std::to_string(column + 1) + ";" + std::to_string(row + 1);
  std::string hex = "-H";
  for (char c : report + "M" + report + "m") {
    char byte[4];
    std::snprintf(byte, sizeof byte, " %02x", static_cast<unsigned char>(c));
    hex += byte;
  }
  return hex;
}

TEST_F(MenuBarInTmux, LetterClickAndARegisterInAWindowOfItsOwn) {
  const std::string data = (dir_ / "data").string();
  std::filesystem::create_directories(data);
  start(std::string(KVOR_REGISTER_DEMO) + " " + data + " menu; echo KONIEC=$?; sleep 30");
  ASSERT_TRUE(waitForLine(2, "Szukaj Następny Poprzedni Dopisz Aktualizuj Kasuj Grupa Wydrukuj F-Spec"))
      << screen();
  ASSERT_TRUE(waitForLine(5, ">A01    Jabłka")) << screen();

  keys("s");  // the letter runs "Szukaj": the pick list, where Down and Enter choose A02
  ASSERT_TRUE(waitFor("Wybierz towar")) << screen();
  keys("Down Enter");
  ASSERT_TRUE(waitForGone("Wybierz towar")) << screen();
  ASSERT_TRUE(waitForLine(5, ">A02    Gruszki")) << screen();
  ASSERT_TRUE(waitForLine(2, "Szukaj Następny")) << screen();

  keys(click(2, 3));  // a click on the caption runs it too
  ASSERT_TRUE(waitFor("Wybierz towar")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Wybierz towar")) << screen();
  ASSERT_TRUE(waitForLine(2, "Szukaj Następny")) << screen();

  keys("Down");
  ASSERT_TRUE(waitForLine(6, ">B01    Buraki")) << screen();
  keys("f");  // "F-Spec" drops down the hot key and the register of the group
  ASSERT_TRUE(waitFor("Informacja     [F8]")) << screen();
  ASSERT_TRUE(waitFor("Grupy towarów  [F6]")) << screen();
  keys("Down Enter");
  ASSERT_TRUE(waitForLine(1, "Ewidencja: Grupy towarów")) << screen();
  ASSERT_TRUE(waitForLine(6, ">OR     Orzechy")) << screen();
  EXPECT_NE(line(0).find("Grupy towarów"), std::string::npos) << screen();  // the window's title
  keys("Down Down");  // the groups' own table moves while the prices wait below
  ASSERT_TRUE(waitForLine(8, ">PR     Przyprawy")) << screen();

  keys("Escape");  // the window closes: the prices are back, on B01
  ASSERT_TRUE(waitForGone("Ewidencja: Grupy towarów")) << screen();
  ASSERT_TRUE(waitForLine(6, ">B01    Buraki")) << screen();
  ASSERT_TRUE(waitForLine(2, "Szukaj Następny")) << screen();
  keys("Escape");  // the register ends with the prices selected, on B01
  ASSERT_TRUE(waitForLine(22, "Obszar 1, rekord 3, B01")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("KONIEC=0")) << screen();
}

}  // namespace
