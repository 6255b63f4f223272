// The report-options dialog in a real 80 x 25 terminal before the demo's report: a filter of two
// rows is put together and saved as a standard, a second standard is saved and erased again, and
// after a restart the first standard is loaded, run, and described in the printed report's title
// box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "rt/codepage852.h"
#include "support/tmux_session.h"

namespace {

using ReportOptionsInTmux = kvor_test::TmuxTest;

std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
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
  std::string text;
  for (int i = 0; i < 200 && text.find("KONIEC ZESTAWIENIA") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    text = slurp(file);
  }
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
