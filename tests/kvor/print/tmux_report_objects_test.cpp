// The report objects in a real 80 x 25 terminal: a report wider than the paper printed in strips
// and a report with page sums, each into its print file and then shown in the viewer.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rt/codepage852.h"
#include "support/tmux_session.h"

namespace {

using ReportObjectsInTmux = kvor_test::TmuxTest;

// The print file's bytes; the texts looked for are turned into code page 852, the file's own.
std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string cp852(const std::string& utf8) { return rt::utf8ToCp852(utf8); }

TEST_F(ReportObjectsInTmux, StripsAndPageSumsIntoPrintFilesAndTheViewer) {
  const std::filesystem::path data = dir_ / "data";
  std::filesystem::create_directories(data);
  start(std::string(KVOR_PRINT_DEMO) + " " + data.string() + " --obiekty");
  ASSERT_TRUE(waitFor("Wydruk obiektem raportu")) << screen();

  keys("Enter");  // "Pasy": 120 columns on paper of 80
  ASSERT_TRUE(waitFor("Podzielić wydruk?")) << screen();
  keys("Enter");  // "Tak"
  ASSERT_TRUE(waitFor("Esc-wyjście")) << screen();
  EXPECT_TRUE(waitFor("A01    Jabłka                   1.25      1.54  Opis: Jabłka z dostawy")) << screen();
  const std::string strips = fileText(data / "PASY.PRN");
  // The first strip holds columns 1 to 80 of both pages; the second, after a page end, the rest.
  const std::string first =
      cp852("A01    Jabłka                   1.25      1.54  Opis: Jabłka z dostawy krajowej \r\n");
  const std::string second = "\r\n        Uwagi: cena A01      |\r\n";
  const size_t firstAt = strips.find(first), secondAt = strips.find(second);
  ASSERT_NE(firstAt, std::string::npos) << strips;
  ASSERT_NE(secondAt, std::string::npos) << strips;
  EXPECT_LT(firstAt, secondAt);
  EXPECT_NE(strips.find(cp852(
                "C02    Czosnek                 10.25     12.61  Opis: Czosnek z dostawy krajowej\r\n")),
            std::string::npos)
      << strips;
  EXPECT_NE(strips.find("\f\r", strips.find("KONIEC WYDRUKU")), std::string::npos) << strips;
  EXPECT_NE(strips.find("-<1>", 0), std::string::npos) << strips;
  // No strip file is left behind.
  for (const auto& e : std::filesystem::directory_iterator(data))
    EXPECT_FALSE(e.path().filename().string().starts_with("$")) << e.path();
  keys("Escape");
  ASSERT_TRUE(waitFor("Wydruk obiektem raportu")) << screen();

  keys("Right Enter");  // "Sumy stron"
  ASSERT_TRUE(waitFor("Esc-wyjście")) << screen();
  const std::string sums = fileText(data / "SUMY.PRN");
  for (const char* row : {"A01    Jabłka                                         1.25",
                          "Obroty strony                                         8.25",
                          "Obroty z przeniesienia                                0.00",
                          "Obroty do przeniesienia                               8.25",
                          "Obroty strony                                        32.00",
                          "Obroty z przeniesienia                                8.25",
                          "Obroty do przeniesienia                              40.25"})
    EXPECT_NE(sums.find(cp852(row)), std::string::npos) << row << "\n" << sums;
  EXPECT_TRUE(waitFor("|     Sumy stron     |")) << screen();
  EXPECT_TRUE(waitFor("Obroty do przeniesienia                               8.25")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Wydruk obiektem raportu")) << screen();
  keys("Escape");  // the program ends
  ASSERT_TRUE(waitForGone("Wydruk obiektem raportu")) << screen();
}

}  // namespace
