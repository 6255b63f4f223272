// A form with fields, a check box, a drop-down list and buttons read in a real 80 x 25 terminal
// (tmux), typed into as a user would; a paste through the terminal is typed as text.
#include <gtest/gtest.h>

#include <string>

#include "support/tmux_session.h"

namespace {

using TmuxForm = kvor_test::TmuxTest;

TEST_F(TmuxForm, FieldsCheckBoxDropDownAndOk) {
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

  // Down to the OK button and press it.
  keys("Down Enter");
  ASSERT_TRUE(waitFor("Koniec=")) << screen();
  EXPECT_NE(screen().find("Nazwa=[ABCD]"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Ilosc=   2500"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Rabat=T Waluta=USD"), std::string::npos) << screen();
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
