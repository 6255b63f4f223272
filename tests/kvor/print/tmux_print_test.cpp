// A small report in a real 80 x 25 terminal: through the destination menu to the screen preview,
// then to a print file, whose bytes are read back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rt/codepage852.h"
#include "support/tmux_session.h"

namespace {

using PrintInTmux = kvor_test::TmuxTest;

TEST_F(PrintInTmux, ReportToThePreviewAndToAPrintFile) {
  const std::string data = (dir_ / "data").string();
  const std::string file = (dir_ / "cennik.prn").string();
  std::filesystem::create_directories(data);
  start(std::string(KVOR_PRINT_DEMO) + " " + data + " " + file);
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();

  keys("Enter");  // "Ekran"
  ASSERT_TRUE(waitFor("Zakończ_przeglądanie")) << screen();
  EXPECT_NE(line(4).find("Kod    Nazwa                    Cena"), std::string::npos) << screen();
  EXPECT_NE(line(5).find("A01    Jabłka                   1.25"), std::string::npos) << screen();
  EXPECT_NE(line(9).find("B03    Bób                      7.25"), std::string::npos) << screen();
  EXPECT_NE(line(11).find("C02    Czosnek                 10.25"), std::string::npos) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Zakończ_przeglądanie")) << screen();
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();

  keys("Right Right Enter");  // "Zbiór": the run is over when the closing line is in the file
  std::string text;
  for (int i = 0; i < 200 && text.find("KONIEC ZESTAWIENIA") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
  }
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Escape");  // the program ends
  ASSERT_TRUE(waitForGone("Drukarki...")) << screen();

  // The file holds code page 852, as every printer target gets it.
  const auto has = [&text](const std::string& utf8) {
    return text.find(rt::utf8ToCp852(utf8)) != std::string::npos;
  };
  EXPECT_TRUE(has("\r\nDATA ")) << text;
  EXPECT_TRUE(has(" Str. 1\r\n" + std::string(52, '=') + "\r\n|Cennik towarów|" + std::string(35, ' ') + "|"))
      << text;
  EXPECT_TRUE(has(std::string(52, '-') +
                  "\r\nKod    Nazwa                    Cena\r\nA01    Jabłka                   1.25\r\n"
                  "A02    Gruszki                  2.75\r\nB01    Buraki                   4.25\r\n"))
      << text;
  EXPECT_TRUE(has("B03    Bób                      7.25\r\n")) << text;
  EXPECT_TRUE(has("C02    Czosnek                 10.25\r\nKONIEC ZESTAWIENIA   DATA: ")) << text;
}

}  // namespace
