// The report-options dialog in a real 80 x 25 terminal before the demo's report: a filter of two
// rows is put together and saved as a standard, a second standard is saved and erased again, and
// after a restart the first standard is loaded, run, and described in the printed report's title
// box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "rt/codepage852.h"
#include "support/private_cups.h"
#include "support/tmux_session.h"

namespace {

using ReportOptionsInTmux = kvor_test::TmuxTest;

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The print file with its date and time put as "RR.MM.DD" and "GG:MM:SS" (code page 852).
std::string undated(const std::string& printed) {
  return std::regex_replace(
      std::regex_replace(printed, std::regex("[0-9]{2}\\.[0-9]{2}\\.[0-9]{2}"), "RR.MM.DD"),
      std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2}"), "GG:MM:SS");
}

// The print file, once the report has ended in it.
std::string printedReport(const std::filesystem::path& file) {
  std::string text;
  for (int i = 0; i < 200 && text.find("KONIEC ZESTAWIENIA") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    text = slurp(file);
  }
  return text;
}

const char* const kPriceLines =
    "Kod    Nazwa                    Cena\r\n"
    "A01    Jabłka                   1.25\r\n"
    "A02    Gruszki                  2.75\r\n"
    "B01    Buraki                   4.25\r\n"
    "B02    Brukselka                5.75\r\n"
    "B03    Bób                      7.25\r\n"
    "C01    Cebula                   8.75\r\n"
    "C02    Czosnek                 10.25\r\n";

// "Waluta" offers the currencies table's rows with the print currency highlighted; Esc keeps it,
// a choice replaces it, and the printed report (whose program ends it with the print currency)
// then names the chosen one.
TEST_F(ReportOptionsInTmux, WalutaSetsThePrintCurrencyOfThePrintedReport) {
  const std::filesystem::path data = dir_ / "data";
  const std::filesystem::path file = dir_ / "cennik.prn";
  std::filesystem::create_directories(data);
  start("KVOR_PRINT_OPTIONS=1 " + std::string(KVOR_PRINT_DEMO) + " " + data.string() + " " + file.string());
  ASSERT_TRUE(waitFor("Waluta: ZLN")) << screen();

  keys("Left Left Enter");
  ASSERT_TRUE(waitFor("Wybierz walutę wydruku:")) << screen();
  ASSERT_TRUE(waitFor("EUR Euro")) << screen();
  ASSERT_TRUE(waitFor("USD Dolar")) << screen();
  keys("Down Escape");
  ASSERT_TRUE(waitForGone("Wybierz walutę wydruku:")) << screen();
  EXPECT_NE(screen().find("Waluta: ZLN"), std::string::npos) << screen();

  keys("Enter");  // the choice last made is "Waluta"
  ASSERT_TRUE(waitFor("Wybierz walutę wydruku:")) << screen();
  keys("Down Enter");
  ASSERT_TRUE(waitFor("Waluta: USD")) << screen();
  keys("Left Left Left Left Left Left Left Enter");  // "Wykonaj"
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Right Right Enter");  // "Zbiór"
  const std::string text = printedReport(file);
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Drukarki...")) << screen();

  const std::string expected =
      rt::utf8ToCp852("\r\nDATA RR.MM.DD                                 Str. 1\r\n" + std::string(52, '=') +
                      "\r\n|Cennik towarów|                                   |\r\n"
                      "|              |                                   |\r\n"
                      "|              |                                   |\r\n" +
                      std::string(52, '-') + "\r\n" + kPriceLines +
                      "Waluta wydruku: USD\r\n"
                      "KONIEC ZESTAWIENIA   DATA: RR.MM.DD GODZ:GG:MM:SS  WYKONAŁ: ");
  EXPECT_EQ(undated(text).substr(0, expected.size()), expected) << text;
}

// "Podsumowanie" switches the summing of the screen report; on "Wykonaj" the program's summing
// hook adds up the prices, and its screen report shows the sum in the heading.
TEST_F(ReportOptionsInTmux, PodsumowanieSumsTheScreenReport) {
  const std::filesystem::path data = dir_ / "data";
  std::filesystem::create_directories(data);
  start("KVOR_PRINT_OPTIONS=E " + std::string(KVOR_PRINT_DEMO) + " " + data.string() + " " +
        (dir_ / "cennik.prn").string());
  ASSERT_TRUE(waitFor("Podsumowanie: NIE")) << screen();
  keys("Left Left Left Enter");
  ASSERT_TRUE(waitFor("Podsumowanie: TAK")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Podsumowanie: NIE")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Podsumowanie: TAK")) << screen();
  keys("Left Left Left Left Left Left Enter");  // "Wykonaj"
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Enter");  // "Ekran"
  ASSERT_TRUE(waitFor("Suma cen:    40.25")) << screen();
  EXPECT_NE(screen().find("C02    Czosnek                 10.25"), std::string::npos) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Drukarki...")) << screen();
}

// "Parametry" opens the printer list of a private print server: Esc keeps the default printer,
// another one marked as default and saved becomes the "Zbiór" of the panel, and "Drukarka" then
// sends the report there.
TEST_F(ReportOptionsInTmux, ParametryChoosesThePrinterTheReportGoesTo) {
  if (!std::filesystem::exists(kvor_test::kCupsd))
    GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
  kvor_test::PrivateCups cups;
  ASSERT_EQ(cups.error(), "");
  // Laser, the server's default, takes no jobs: a job found came to Biuro.
  ASSERT_TRUE(cups.addTwoPrinters("Laser", "Biuro", "Laser")) << cups.log();
  const std::filesystem::path data = dir_ / "data";
  std::filesystem::create_directories(data);
  start("CUPS_SERVER=" + cups.socket() + " KVOR_PRINT_OPTIONS=1 " + KVOR_PRINT_DEMO + " " + data.string());
  ASSERT_TRUE(waitFor("Zbiór: Laser")) << screen();

  keys("Left Left Left Enter");
  ASSERT_TRUE(waitFor("Parametry wydruków")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Parametry wydruków")) << screen();
  EXPECT_NE(screen().find("Zbiór: Laser"), std::string::npos) << screen();

  keys("Enter");
  ASSERT_TRUE(waitFor("Parametry wydruków")) << screen();
  // The dialog shows the first printer of the list, in the server's order.
  ASSERT_TRUE(waitFor("Drukarka: [Biuro]")) << screen();
  keys("Down Space");
  ASSERT_TRUE(waitFor("Domyślna w Win KVOR: [X]")) << screen();
  keys("Down Down Down Down Down Down Down Down Down Enter");  // "Zapisz"
  ASSERT_TRUE(waitFor("Zbiór: Biuro")) << screen();

  keys("Left Left Left Left Left Left Enter");  // "Wykonaj"
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Right Enter");  // "Drukarka"
  const std::vector<std::string> jobs = cups.jobs(1);
  ASSERT_EQ(jobs.size(), 1u) << screen() << cups.log();
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Drukarki...")) << screen();
  const std::string text = kvor_test::PrivateCups::pdfText(jobs[0]);
  for (const char* row : {"A01    Jabłka                   1.25", "C02    Czosnek                 10.25",
                          "Waluta wydruku: ZLN", "KONIEC ZESTAWIENIA"})
    EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
}

TEST_F(ReportOptionsInTmux, AFilterSavedAsAStandardIsLoadedAfterARestartAndDescribed) {
  const std::filesystem::path data = dir_ / "data";
  const std::filesystem::path file = dir_ / "cennik.prn";
  std::filesystem::create_directories(data);
  const std::string command =
      "KVOR_PRINT_OPTIONS=1 " + std::string(KVOR_PRINT_DEMO) + " " + data.string() + " " + file.string();
  start(command);
  ASSERT_TRUE(waitFor("Rezygnacja")) << screen();
  EXPECT_NE(screen().find("Skierowanie: DRUKARKA"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Typ: CENNIK TOWARÓW"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Uporządk.wg.: Kod towaru"), std::string::npos) << screen();

  // "Filtr": with no rows the first row is edited at once: field, relation, value.
  keys("Right Right Enter");
  ASSERT_TRUE(waitFor("Pole")) << screen();
  keys("Down Enter");
  ASSERT_TRUE(waitFor("zawiera")) << screen();
  keys("Down Down Down Down Down Down Enter");
  ASSERT_TRUE(waitFor("Wprowadź zawartość pola")) << screen();
  keys("b u Enter");
  ASSERT_TRUE(waitFor("Nazwa $ bu")) << screen();
  // "or" to the next row, then the second row: the price above 5.
  keys("+");
  keys("Down Right");
  ASSERT_TRUE(waitFor("Pole")) << screen();
  keys("Down Down Enter");
  ASSERT_TRUE(waitFor("mniejsze")) << screen();
  keys("Down Down Enter");
  ASSERT_TRUE(waitFor("Wprowadź zawartość pola")) << screen();
  keys("5 Enter");
  ASSERT_TRUE(waitFor("Cena > 5.00")) << screen();
  keys("End");
  ASSERT_TRUE(waitForGone("Aktywne:")) << screen();

  // "Zapis" twice: TEST, then INNY.
  for (const char* name : {"TEST", "INNY"}) {
    keys("Right Right Right Enter");
    ASSERT_TRUE(waitFor("Nazwa standardu:")) << screen();
    keys(std::string(name) + " Enter");
    ASSERT_TRUE(waitFor(std::string("Standard: CE") + name + ".DEW")) << screen();
    keys("Left Left Left");
  }
  EXPECT_TRUE(std::filesystem::exists(data / "CETEST.DEW"));
  EXPECT_TRUE(std::filesystem::exists(data / "CEINNY.DEW"));
  keys("Escape");  // leaves the options, then the destination menu
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Drukarki...")) << screen();

  // After a restart: "Standard" lists both; Del erases INNY, Enter loads TEST.
  // The terminal closed with the program; a new one is started once its server has gone.
  const auto running = [this] {
    return std::system((tmux("has-session -t t") + " 2>/dev/null").c_str()) == 0;
  };
  for (int i = 0; i < 100 && running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  start(command);
  ASSERT_TRUE(waitFor("Rezygnacja")) << screen();
  EXPECT_EQ(screen().find("Nazwa $"), std::string::npos) << screen();
  keys("Right Enter");
  ASSERT_TRUE(waitFor("CETEST.DEW")) << screen();
  ASSERT_TRUE(waitFor("CEINNY.DEW")) << screen();
  keys("Down Delete");
  ASSERT_TRUE(waitFor("Kasować?")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitForGone("CEINNY.DEW")) << screen();
  EXPECT_FALSE(std::filesystem::exists(data / "CEINNY.DEW"));
  keys("Down Enter");
  ASSERT_TRUE(waitFor("Standard: CETEST.DEW")) << screen();
  EXPECT_NE(screen().find("Nazwa $ bu"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Cena > 5.00"), std::string::npos) << screen();

  // "Wykonaj", then "Zbiór" prints the filtered records with the filter in the title box.
  keys("Left Enter");
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Right Right Enter");
  const std::string text = printedReport(file);
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Drukarki...")) << screen();
  EXPECT_TRUE(std::filesystem::exists(data / "CE.DEW"));

  const auto has = [&text](const std::string& utf8) {
    return text.find(rt::utf8ToCp852(utf8)) != std::string::npos;
  };
  // The title box of the report is 14 characters wide: the description lines are cut to it.
  EXPECT_TRUE(has("|Cennik towarów|")) << text;
  EXPECT_TRUE(has("|Nazwa zawiera |")) << text;
  EXPECT_TRUE(has("|Cena większe 5|")) << text;
  // Names holding "bu" or "BU" (letter case ignored), or a price above 5.
  EXPECT_TRUE(has("B01    Buraki")) << text;
  EXPECT_TRUE(has("B02    Brukselka")) << text;
  EXPECT_TRUE(has("B03    Bób")) << text;
  EXPECT_TRUE(has("C01    Cebula")) << text;
  EXPECT_TRUE(has("C02    Czosnek")) << text;
  EXPECT_FALSE(has("A01    Jabłka")) << text;
  EXPECT_FALSE(has("A02    Gruszki")) << text;
}

}  // namespace
