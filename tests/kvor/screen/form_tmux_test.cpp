// A form with fields, a check box, drop-down lists (over an array and over a table), a combo box and
// buttons read in a real 80 x 25 terminal (tmux), typed into as a user would; a paste through the
// terminal is typed as text.
#include <gtest/gtest.h>

#include <string>

#include "support/tmux_session.h"

namespace {

using TmuxForm = kvor_test::TmuxTest;

TEST_F(TmuxForm, FieldsCheckBoxDropDownsComboAndOk) {
  start("TERM=xterm-256color " + std::string(KVOR_FORM_DEMO) + "; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(waitFor("Formularz próbny")) << screen();
  ASSERT_TRUE(waitFor("Nazwa:")) << screen();
  EXPECT_NE(line(4).find("Ilość:     1,500"), std::string::npos) << screen();

  // An empty name is refused once; a paste carrying Enter and Esc types only its letters.
  keys("Enter");
  kvor_test::runCommand(tmux("set-buffer -b p \"$(printf 'ab\\033c\\rd')\""));
  kvor_test::runCommand(tmux("paste-buffer -p -b p -t t"));
  ASSERT_TRUE(waitFor("ABCD")) << screen();
  EXPECT_EQ(screen().find("Koniec="), std::string::npos) << screen();
  keys("Enter");

  // The number edits without its separators and shows them again afterwards.
  keys("2 5 0 0");
  ASSERT_TRUE(waitFor("2500")) << screen();
  EXPECT_NE(line(4).find("▒▒"), std::string::npos) << screen();
  EXPECT_EQ(line(4).find(","), std::string::npos) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Ilość:     2,500")) << screen();

  // Space ticks the box; Tab opens the drop-down; the list shows its entries under the field.
  keys("Space");
  ASSERT_TRUE(waitFor("[X]")) << screen();
  keys("Enter Tab");
  ASSERT_TRUE(waitFor("CHF")) << screen();
  keys("Down Down Enter");
  ASSERT_TRUE(waitFor("[USD]v")) << screen();
  EXPECT_EQ(screen().find("CHF"), std::string::npos) << screen();

  // The unit drop-down lists the units table on Tab; Up and Enter take the unit before the current.
  keys("Down Tab");
  ASSERT_TRUE(waitFor("metry")) << screen();
  keys("Up Enter");
  ASSERT_TRUE(waitFor("[metry     ]v")) << screen();

  // The combo box refuses a unit that is not in the table and keeps what was typed.
  keys("Enter C-y x Enter");
  ASSERT_TRUE(waitFor("Wartość spoza listy")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("X  » SZTUKI")) << screen();
  // Tab opens the table's pick list from the first unit; Down and Enter take the second, and Enter
  // leaves the box with it.
  keys("Tab");
  ASSERT_TRUE(waitFor("Kod")) << screen();
  keys("Down Enter");
  ASSERT_TRUE(waitFor("L  » LITRY")) << screen();
  keys("Enter");

  // On the OK button now: press it.
  keys("Enter");
  ASSERT_TRUE(waitFor("Koniec=")) << screen();
  EXPECT_NE(screen().find("Nazwa=[ABCD]"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Ilosc=   2500"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Rabat=T Waluta=USD"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Jm=[M] Jz=[L]"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Koniec=OK Zmiany=T"), std::string::npos) << screen();
  keys("x");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
}

TEST_F(TmuxForm, EscLeavesWithoutChecks) {
  start("TERM=xterm-256color " + std::string(KVOR_FORM_DEMO) + "; echo EXIT=\\$?; sleep 60");
  ASSERT_TRUE(waitFor("Nazwa:")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Koniec=ESC Zmiany=N")) << screen();
  EXPECT_NE(screen().find("Nazwa=[]"), std::string::npos) << screen();
  keys("x");
  ASSERT_TRUE(waitFor("EXIT=0")) << screen();
}

}  // namespace
