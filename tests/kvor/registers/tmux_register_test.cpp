// A register over a small price table in a real 80 x 25 terminal, driven as a user would: moves,
// the letter search of the search list, an update, an append and a deletion, then the end.
#include <gtest/gtest.h>

#include "db/table.h"
#include "os/path_mapper.h"
#include "rt/strings.h"
#include "support/tmux_session.h"

namespace {

using RegisterInTmux = kvor_test::TmuxTest;

TEST_F(RegisterInTmux, MovesSearchUpdateAppendAndDelete) {
  const std::string data = (dir_ / "data").string();
  std::filesystem::create_directories(data);
  start(std::string(KVOR_REGISTER_DEMO) + " " + data);
  ASSERT_TRUE(waitFor("Zakończ")) << screen();
  ASSERT_TRUE(waitForLine(5, ">A01    Jabłka")) << screen();

  keys("Down Down");  // the highlight moves while the bar waits
  ASSERT_TRUE(waitForLine(7, ">B01    Buraki")) << screen();
  EXPECT_EQ(line(5).find('>'), std::string::npos);

  keys("S");  // "Szukaj": the pick list with letter search
  ASSERT_TRUE(waitFor("Wybierz towar")) << screen();
  keys("C 0 2");
  ASSERT_TRUE(waitFor("C02")) << screen();
  keys("Enter");  // the found record on the register's top row
  ASSERT_TRUE(waitForLine(5, ">C02    Czosnek")) << screen();

  keys("A");  // "Aktualizuj": the form on the record's row
  ASSERT_TRUE(waitFor("rezygnacja z aktualizacji")) << screen();
  keys("C-y");
  keys("'Czosnek polski'");
  keys("Enter");
  ASSERT_TRUE(waitForLine(5, "C02    Czosnek polski")) << screen();

  keys("D");  // "Dopisz": a new record, then Esc in the next form
  ASSERT_TRUE(waitFor("rezygnacja z dopisywania")) << screen();
  keys("C-y");
  keys("E01");
  keys("Enter");
  keys("C-y");
  keys("Estragon");
  keys("Enter");
  ASSERT_TRUE(waitFor("E01    Estragon")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("rezygnacja z dopisywania")) << screen();
  ASSERT_TRUE(waitFor(">E01    Estragon")) << screen();

  keys("K");  // "Kasuj" on the new record, then "Kasowanie"
  ASSERT_TRUE(waitFor("Rezygnacja")) << screen();
  keys("K");
  ASSERT_TRUE(waitForGone("Estragon")) << screen();

  keys("Z");  // "Zakończ" ends the program
  ASSERT_TRUE(waitForGone("Zakończ")) << screen();

  os::setRoot(data);
  auto t = db::Table::open("\\CE.DBF", {.shared = true});
  ASSERT_EQ(t->recCount(), 9u);
  t->goTo(7);
  EXPECT_EQ(rt::TRIM(t->get(1).text()), "Czosnek polski");
  t->goTo(9);
  EXPECT_TRUE(t->deleted());
}

}  // namespace
