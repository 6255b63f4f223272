// A small report in a real 80 x 25 terminal: through the destination menu to the screen preview,
// to a print file, whose bytes are read back, and to a printer of a private print server, whose
// job is read back as text.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "rt/codepage852.h"
#include "support/private_cups.h"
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

// The printer operations are the program's own: its first start copies the server's printers into
// its list, and "Drukarka" sends the report to the default one as a PDF job.
TEST_F(PrintInTmux, ReportToAPrinterOfThePrintServer) {
  if (!std::filesystem::exists(kvor_test::kCupsd))
    GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
  kvor_test::PrivateCups cups;
  ASSERT_EQ(cups.error(), "");
  // The job found came to the default printer: the other one takes no jobs.
  ASSERT_TRUE(cups.addTwoPrinters("Laser", "Igla", "Igla")) << cups.log();
  const std::string data = (dir_ / "data").string();
  std::filesystem::create_directories(data);
  start("CUPS_SERVER=" + cups.socket() + " " + KVOR_PRINT_DEMO + " " + data);
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();

  keys("Right Enter");  // "Drukarka"
  const std::vector<std::string> jobs = cups.jobs(1);
  ASSERT_EQ(jobs.size(), 1u) << screen() << cups.log();
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Drukarki...")) << screen();
  EXPECT_EQ(cups.jobs(0).size(), 1u);

  const std::string text = kvor_test::PrivateCups::pdfText(jobs[0]);
  const auto has = [&text](const std::string& wanted) { return text.find(wanted) != std::string::npos; };
  EXPECT_TRUE(has("Str. 1")) << text;
  // The page printer draws the title's frame with box lines.
  EXPECT_TRUE(has("│Cennik towarów│")) << text;
  for (const char* row :
       {"Kod    Nazwa                    Cena", "A01    Jabłka                   1.25",
        "A02    Gruszki                  2.75", "B01    Buraki                   4.25",
        "B03    Bób                      7.25", "C02    Czosnek                 10.25", "KONIEC ZESTAWIENIA"})
    EXPECT_TRUE(has(row)) << row << "\n" << text;
}

}  // namespace
