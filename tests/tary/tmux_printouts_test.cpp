// The real program in a real 80 x 25 terminal on a fresh demo installation: the price list register's
// "Wydrukuj" sends the price list by index to the screen preview and to the default printer of a
// private print server, whose PDF job is read back as text.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/private_cups.h"
#include "support/tmux_session.h"

namespace {

class PrintoutsInTmux : public kvor_test::TmuxTest {
 protected:
  // A fresh demo installation, the program on it with the print server given, the administrator in the
  // retail price list's register.
  void openThePriceList(const std::string& cupsServer) {
    const std::string demo = (dir_ / "demo").string();
    ASSERT_EQ(std::system((std::string(KVOR_WTARY_DEMO) + " " + demo).c_str()), 0);
    // Fontconfig keeps its configuration for the life of the process, which the test build's leak
    // checker would call lost at the exit (and change the exit code for).
    const std::string suppressions = (dir_ / "lsan.supp").string();
    std::ofstream(suppressions) << "leak:libfontconfig.so\n";
    start("cd " + demo + " && CUPS_SERVER=" + cupsServer + " LSAN_OPTIONS=suppressions=" + suppressions +
          " KVOR_ROOT=" + demo + " TERM=xterm-256color " + KVOR_WTARY + " 2>" +
          (dir_ / "stderr.txt").string() + "; echo EXIT=\\$?; sleep 60");
    ASSERT_TRUE(waitFor("Podaj identyfikator")) << screen();
    keys("ADMIN Enter");
    ASSERT_TRUE(waitFor("Wybierz zestaw danych")) << screen();
    keys("Enter");
    ASSERT_TRUE(waitFor("0 Zakończenie pracy modułu")) << screen();
    keys("1");
    ASSERT_TRUE(waitFor("Wydrukuj")) << screen();
  }
  // A private print server whose default printer is "Drukarka", the one the demo's printer list
  // names.
  static void startPrintServer(std::unique_ptr<kvor_test::PrivateCups>& cups) {
    cups = std::make_unique<kvor_test::PrivateCups>();
    ASSERT_EQ(cups->error(), "");
    ASSERT_TRUE(cups->addPrinter("Drukarka")) << cups->log();
    ASSERT_TRUE(cups->run("/usr/sbin/lpadmin -d Drukarka")) << cups->log();
  }
  // From the register out of the program, which ends with exit code 0.
  void endFromThePriceList() {
    keys("Z");
    ASSERT_TRUE(waitFor("0 Zakończenie pracy modułu")) << screen();
    keys("Escape");
    ASSERT_TRUE(waitFor("Koniec pracy modułu TARVIK ?")) << screen();
    keys("T");
    ASSERT_TRUE(waitFor("EXIT=0")) << screen()
                                   << kvor_test::PrivateCups::slurp((dir_ / "stderr.txt").string());
  }
};

TEST_F(PrintoutsInTmux, ThePriceListGoesToThePreviewAndToAPrinter) {
  if (!std::filesystem::exists(kvor_test::kCupsd))
    GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
  std::unique_ptr<kvor_test::PrivateCups> cups;
  ASSERT_NO_FATAL_FAILURE(startPrintServer(cups));
  ASSERT_NO_FATAL_FAILURE(openThePriceList(cups->socket()));

  keys("W");
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Enter");  // "Ekran"
  ASSERT_TRUE(waitFor("Ustawianie warunków")) << screen();
  // Every report, the purchase prices too, for the administrator.
  EXPECT_NE(screen().find("1.Wydruk cen zakupu"), std::string::npos) << screen();
  keys("4");
  ASSERT_TRUE(waitFor("Zakończ_przeglądanie")) << screen();
  EXPECT_NE(screen().find("Przeglądanie cennika"), std::string::npos) << screen();
  // The index at 1, the name at 15, the sale price at 68 (within the screen's frame).
  EXPECT_NE(line(4).find("│Indeks          Nazwa"), std::string::npos) << screen();
  EXPECT_NE(line(4).find("Cena sprz."), std::string::npos) << screen();
  const char* const rows[] = {"A001          Wiertarka udarowa 600W", "A002          Szlifierka kątowa 125mm",
                              "B001          Młotek stolarski 500g", "B002          Zestaw wkrętów 200 szt.",
                              "C001          Latarka LED akumulatorowa"};
  const char* const prices[] = {"299,00", "219,00", "29,90", "19,90", "59,00"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(line(5 + i).find(std::string("│") + rows[i]), std::string::npos) << screen();
    EXPECT_NE(line(5 + i).find(std::string(prices[i]) + "│"), std::string::npos) << screen();
  }
  keys("Escape");
  ASSERT_TRUE(waitForGone("Zakończ_przeglądanie")) << screen();
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();

  keys("Right Enter");  // "Drukarka"
  ASSERT_TRUE(waitFor("Ustawianie warunków")) << screen();
  keys("4");
  const std::vector<std::string> jobs = cups->jobs(1);
  ASSERT_EQ(jobs.size(), 1u) << screen() << cups->log();
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Drukarki...")) << screen();
  ASSERT_TRUE(waitFor("Wydrukuj")) << screen();
  ASSERT_NO_FATAL_FAILURE(endFromThePriceList());

  const std::string text = kvor_test::PrivateCups::pdfText(jobs[0]);
  const auto has = [&text](const std::string& wanted) { return text.find(wanted) != std::string::npos; };
  EXPECT_TRUE(has("Cennik detaliczny")) << text;
  // The text tool spaces the columns its own way: each row's index, name and price, in that order.
  for (int i = 0; i < 5; ++i) {
    const std::string row = rows[i];
    const size_t index = text.find(row.substr(0, 4));
    const size_t name = text.find(row.substr(14), index);
    const size_t price = text.find(prices[i], name);
    EXPECT_NE(price, std::string::npos) << row << "\n" << text;
    EXPECT_EQ(text.find('\n', index), text.find('\n', price)) << row << "\n" << text;
  }
  EXPECT_TRUE(has("KONIEC ZESTAWIENIA")) << text;
}

// With no print server at all (CUPS_SERVER names a socket nothing listens on), the price list still
// goes into a print file; "Drukarka" says that the server is missing and how the printer is added.
TEST_F(PrintoutsInTmux, ThePriceListGoesToAPrintFileWithoutAPrintServer) {
  ASSERT_NO_FATAL_FAILURE(openThePriceList((dir_ / "no-server.sock").string()));

  keys("W");
  ASSERT_TRUE(waitFor("Drukarki...")) << screen();
  keys("Right Right Enter");  // "Zbiór"
  ASSERT_TRUE(waitFor("chcesz skierować wydruk:")) << screen();
  keys("Enter");  // the name offered, WYDRUK
  ASSERT_TRUE(waitFor("Ustawianie warunków")) << screen();
  keys("4");
  ASSERT_TRUE(waitFor("Obsługa zbiorów wydrukowych")) << screen();
  const std::string printed = kvor_test::PrivateCups::slurp((dir_ / "demo" / "WYDRUK.PRN").string());
  EXPECT_NE(printed.find("Cennik detaliczny"), std::string::npos) << printed;
  EXPECT_NE(printed.find("A001"), std::string::npos) << printed;

  keys("Left Enter");  // "Drukarka"
  ASSERT_TRUE(waitFor("Brak połączenia z serwerem wydruków")) << screen();
  EXPECT_NE(screen().find("lpadmin -p Drukarka -E -v"), std::string::npos) << screen();
  keys("Enter");
  ASSERT_TRUE(waitForGone("lpadmin")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Drukarki...")) << screen();
  ASSERT_NO_FATAL_FAILURE(endFromThePriceList());
}

// Three printouts of the price list appended to one print file, then Ctrl+P: the file is listed and
// viewed, its page reaches the print server, and it is erased.  A printout into a file ends without
// a page end, so the three fill one page of the file.
TEST_F(PrintoutsInTmux, PrintFilesAreListedViewedReprintedAndErased) {
  if (!std::filesystem::exists(kvor_test::kCupsd))
    GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
  std::unique_ptr<kvor_test::PrivateCups> cups;
  ASSERT_NO_FATAL_FAILURE(startPrintServer(cups));
  ASSERT_NO_FATAL_FAILURE(openThePriceList(cups->socket()));

  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    keys("W");
    ASSERT_TRUE(waitFor("Drukarki...")) << screen();
    keys("Right Right Enter");  // "Zbiór"
    ASSERT_TRUE(waitFor("chcesz skierować wydruk:")) << screen();
    keys("Enter");  // the name offered, WYDRUK
    if (run > 1) {
      ASSERT_TRUE(waitFor("Zbiór wydruków WYDRUK.PRN istnieje")) << screen();
      keys("Right Enter");  // "Dopisywanie"
    }
    ASSERT_TRUE(waitFor("Ustawianie warunków")) << screen();
    keys("4");
    ASSERT_TRUE(waitFor("Obsługa zbiorów wydrukowych")) << screen();
    keys("Escape");
    ASSERT_TRUE(waitForGone("Drukarki...")) << screen();
    ASSERT_TRUE(waitFor("Wydrukuj")) << screen();
  }
  const std::string file = (dir_ / "demo" / "WYDRUK.PRN").string();
  const std::string printed = kvor_test::PrivateCups::slurp(file);
  ASSERT_EQ(std::count(printed.begin(), printed.end(), '\f'), 0) << printed;

  keys("C-p");
  ASSERT_TRUE(waitFor("Wybierz zbiór:")) << screen();
  EXPECT_NE(screen().find("WYDRUK.PRN   "), std::string::npos) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Wybrany zbiór: WYDRUK.PRN")) << screen();
  EXPECT_NE(screen().find("rozmiar: " + std::to_string(printed.size())), std::string::npos) << screen();
  keys("Enter");  // "Przeglądaj"
  ASSERT_TRUE(waitFor("Przeglądanie zbioru: WYDRUK.PRN")) << screen();
  EXPECT_NE(screen().find("Cennik detaliczny"), std::string::npos) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Wybierz zbiór:")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Wybrany zbiór: WYDRUK.PRN")) << screen();
  keys("Right Right Enter");  // "Drukuj strony"
  ASSERT_TRUE(waitFor("Wydruk stron zbioru: WYDRUK.PRN")) << screen();
  keys("Enter Enter");  // from page 1 to page 9999
  const std::vector<std::string> jobs = cups->jobs(1);
  ASSERT_EQ(jobs.size(), 1u) << screen() << cups->log();
  ASSERT_TRUE(waitFor("Wybierz zbiór:")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Wybrany zbiór: WYDRUK.PRN")) << screen();
  keys("Right Enter");  // "Usuń"
  ASSERT_TRUE(waitForGone("Wybierz zbiór:")) << screen();
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(waitFor("Wydrukuj")) << screen();
  ASSERT_NO_FATAL_FAILURE(endFromThePriceList());

  // The three printouts, each whole, in the order they were made.
  const std::string text = kvor_test::PrivateCups::pdfText(jobs[0]);
  size_t at = 0;
  for (int run = 1; run <= 3; ++run) {
    SCOPED_TRACE(run);
    for (const char* wanted : {"Cennik detaliczny", "A001", "C001", "KONIEC ZESTAWIENIA"}) {
      at = text.find(wanted, at);
      ASSERT_NE(at, std::string::npos) << wanted << "\n" << text;
    }
  }
}

}  // namespace
