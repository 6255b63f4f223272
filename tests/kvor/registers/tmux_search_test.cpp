// The search dialog in a real 80 x 25 terminal, driven as a user would: a record found by a name
// holding a double quote, then one picked from those of a price range, then Esc ends the program.
#include <gtest/gtest.h>

#include "support/tmux_session.h"

namespace {

using SearchInTmux = kvor_test::TmuxTest;

TEST_F(SearchInTmux, FindsByAQuotedNameAndByAPriceRange) {
  const std::string data = (dir_ / "data").string();
  std::filesystem::create_directories(data);
  start(std::string(KVOR_REGISTER_DEMO) + " " + data + " szukaj");
  ASSERT_TRUE(waitFor("Podaj parametry wyszukiwania.")) << screen();
  ASSERT_TRUE(waitFor("Uporządkowanie [Kod  ]v")) << screen();

  keys("'Olej \"Kuj'");
  ASSERT_TRUE(waitFor(">Nazwa      Olej \"Kuj")) << screen();
  keys("PageDown");  // one record holds it: found at once, and the dialog shows again
  ASSERT_TRUE(waitForLine(22, "Znaleziono: K01    Olej \"Kujawski\" 7.49")) << screen();
  ASSERT_TRUE(waitFor("Podaj parametry wyszukiwania.")) << screen();

  keys("Home C-y Down 3 Down 7 PageDown");  // no name, prices from 3 to 7
  ASSERT_TRUE(waitFor("Wybierz pozycję")) << screen();
  ASSERT_TRUE(waitFor("K06    Herbata                           6.50")) << screen();
  const std::string list = screen();
  EXPECT_NE(list.find("K02    Sok O'Hara                        3.20"), std::string::npos) << list;
  EXPECT_NE(list.find("K04    Cukier                            4.10"), std::string::npos) << list;
  for (const char* outside : {"K03", "K05", "Kawa"}) EXPECT_EQ(list.find(outside), std::string::npos) << list;
  keys("Down Enter");
  ASSERT_TRUE(waitForLine(22, "Znaleziono: K04    Cukier 4.10")) << screen();

  keys("Escape");  // the dialog left: the program ends, its temporary index gone
  ASSERT_TRUE(waitForGone("Podaj parametry")) << screen();
  ASSERT_TRUE(waitForGone("Znaleziono")) << screen();
  for (const auto& e : std::filesystem::directory_iterator(data))
    EXPECT_FALSE(e.path().filename().string().starts_with("$ft")) << e.path();
}

}  // namespace
