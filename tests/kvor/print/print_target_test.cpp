// The print target: a printer of the list, or a print file appended to after the question about
// an existing file.
#include <gtest/gtest.h>

#include "kvor/print/device_output.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_record.h"
#include "os/files.h"
#include "printers_fixture.h"
#include "rt/strings.h"
#include "term/keys.h"

namespace kvor {
namespace {

using testing::PrintersTest;

class PrintTarget : public PrintersTest {
 protected:
  void TearDown() override {
    USTAW_SETPRN("LPT1");  // lets the print file go
    PrintersTest::TearDown();
  }
  // Printer text with no printer object goes to the print target.
  void print(const std::string& text) {
    SETDEVICE("PRINTER");
    WINDEVOUT(text);
    SETDEVICE("SCREEN");
  }
};

TEST_F(PrintTarget, ExistingFileQuestion) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // answering "Zbiór wydruków RAPORT.prn istnieje"
    bool quiet;
    bool selected;
    std::string after;  // the file once "nowe" was printed
  };
  const Case cases[] = {
      {"erase", {term::K_ENTER}, false, true, "nowe"},
      {"append", {term::K_RIGHT, term::K_ENTER}, false, true, "staronowe"},
      {"give up", {term::K_RIGHT, term::K_RIGHT, term::K_ENTER}, false, false, "staro"},
      {"Esc appends", {term::K_ESC}, false, true, "staronowe"},
      {"quiet appends without a question", {}, true, true, "staronowe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    USTAW_SETPRN("LPT1");
    put("RAPORT.prn", "staro");
    PRNCONFGET(1, rt::Value(""));
    if (!c.keys.empty()) {
      script().untilScreenShows("Zbiór wydruków RAPORT.prn istnieje");
      for (int k : c.keys) script().key(k);
    }
    EXPECT_EQ(USTAW_SETPRN(" raport ", c.quiet), c.selected);
    EXPECT_EQ(PRNCONFGET(1).text(), c.selected ? "RAPORT.prn" : "");
    if (c.selected) {
      EXPECT_EQ(PRNPARGET(5), "\r\n");  // the file's codes
    }
    print("nowe");
    EXPECT_EQ(slurp("RAPORT.prn"), c.after);
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

TEST_F(PrintTarget, NewFileIsCreatedAndNamesWithAnExtensionStay) {
  EXPECT_TRUE(USTAW_SETPRN("lista.txt"));
  EXPECT_EQ(PRNCONFGET(1).text(), "LISTA.TXT");
  print("a");
  print("b");
  EXPECT_EQ(slurp("LISTA.TXT"), "ab");
}

// Erasing is for print files of the print-file folder only; the file named elsewhere stays whole.
TEST_F(PrintTarget, EraseRefusedOutsideThePrintFolder) {
  ASSERT_EQ(os::makeDirectory("\\INNY"), 0);
  put("INNY/WAZNY.PRN", "cenne");
  put("WAZNY.PRN", "cenne");
  for (const char* name : {"INNY\\WAZNY.PRN", "INNY/WAZNY.PRN", "QZ\\..\\WAZNY.PRN"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(os::exists(name));
    script().untilScreenShows("istnieje").key(term::K_ENTER);
    script().untilScreenShows("Nie można skasować zbioru spoza katalogu wydruków").key(term::K_ENTER);
    EXPECT_FALSE(USTAW_SETPRN(name));
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
  EXPECT_EQ(slurp("INNY/WAZNY.PRN"), "cenne");
  EXPECT_EQ(slurp("WAZNY.PRN"), "cenne");
}

TEST_F(PrintTarget, PrinterOfTheListClosesThePrintFile) {
  useList({record("Biuro")});
  ASSERT_TRUE(USTAW_SETPRN("PLIK"));
  print("do pliku");
  EXPECT_TRUE(USTAW_SETPRN("biuro"));
  EXPECT_EQ(PRNCONFGET(1).text(), "BIURO.prn");
  EXPECT_EQ(PRNPARGET(5), "~~NL    ");  // the printer's tokens again
  print("nigdzie");
  EXPECT_EQ(slurp("PLIK.prn"), "do pliku");
  EXPECT_FALSE(os::exists("BIURO.prn"));
}

// Field 1 notes a selected printer by the file form of its name; a printout into a file sets the
// target back from that note, and gets the printer again rather than a print file of its name.
TEST_F(PrintTarget, NotedPrinterSetBackIsThePrinter) {
  useList({record("Drukarka"), record("Magazyn.PRN")});
  ASSERT_TRUE(USTAW_SETPRN("Drukarka"));
  const std::string noted(PRNCONFGET(1).text());
  ASSERT_TRUE(USTAW_SETPRN("RAPORT", true));
  print("raport");
  EXPECT_TRUE(USTAW_SETPRN(noted, true));
  EXPECT_EQ(rt::UPPER(PRNCONFGET(1).text()), rt::UPPER(noted));
  EXPECT_EQ(PRNPARGET(5), "~~NL    ");
  print("nigdzie");
  EXPECT_EQ(slurp("RAPORT.prn"), "raport");
  EXPECT_FALSE(os::exists("DRUKARKA.prn"));

  struct Case {
    const char* name;
    bool printer;
  };
  const Case cases[] = {{"drukarka.Prn", true},  {"MAGAZYN.PRN", true}, {"Magazyn.PRN.prn", true},
                        {"DRUKARKA.TXT", false}, {"DRUK.prn", false},   {".prn", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(USTAW_SETPRN("RAPORT", true));
    EXPECT_TRUE(USTAW_SETPRN(c.name, true));
    EXPECT_EQ(PRNPARGET(5) == "~~NL    ", c.printer);
    EXPECT_EQ(os::exists(c.name), !c.printer);
  }
}

// A selection that fails before the switch leaves the print file in use as it was.
TEST_F(PrintTarget, FailedSelectionKeepsThePrintFile) {
  ASSERT_EQ(os::makeDirectory("\\KATALOG.PRN"), 0);
  ASSERT_EQ(os::makeDirectory("\\INNY"), 0);
  put("INNY/WAZNY.PRN", "cenne");
  put("RAPORT.prn", "staro");
  struct Case {
    const char* name;
    const char* selected;
    std::vector<const char*> answers;  // texts waited for, each answered by the keys below
    std::vector<std::vector<int>> keys;
  };
  const Case cases[] = {
      {"given up", "raport", {"istnieje"}, {{term::K_RIGHT, term::K_RIGHT, term::K_ENTER}}},
      {"erase refused",
       "INNY\\WAZNY.PRN",
       {"istnieje", "spoza katalogu"},
       {{term::K_ENTER}, {term::K_ENTER}}},
      {"cannot be opened",
       "katalog.prn",
       {"istnieje", "Brak praw dostępu"},
       {{term::K_RIGHT, term::K_ENTER}, {term::K_ENTER}}},
  };
  ASSERT_TRUE(USTAW_SETPRN("STARY"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
      script().untilScreenShows(c.answers[i]);
      for (const int key : c.keys[i]) script().key(key);
    }
    EXPECT_FALSE(USTAW_SETPRN(c.selected));
    EXPECT_EQ(PRNCONFGET(1).text(), "STARY.prn");
    EXPECT_EQ(PRNPARGET(5), "\r\n");
    print(c.name);
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
  EXPECT_EQ(slurp("STARY.prn"), "given uperase refusedcannot be opened");
  EXPECT_EQ(slurp("RAPORT.prn"), "staro");
  EXPECT_EQ(slurp("INNY/WAZNY.PRN"), "cenne");
}

TEST_F(PrintTarget, FileThatCannotBeOpened) {
  ASSERT_EQ(os::makeDirectory("\\KATALOG.PRN"), 0);
  script().untilScreenShows("istnieje").key(term::K_RIGHT).key(term::K_ENTER);
  script().untilScreenShows("Brak praw dostępu do KATALOG.PRN").key(term::K_ENTER);
  EXPECT_FALSE(USTAW_SETPRN("katalog.prn"));
  EXPECT_EQ(script().pendingSteps(), 0u);
}

}  // namespace
}  // namespace kvor
