/*
 * Checks the program's printer record, the table of control codes beside it and the rules that
 * choose a print density by line width. Record and table are shared state: PRNCONFSG puts a record
 * in, PRNCONFGET reads or sets one slot, and WINCHNG2PRN, WINCHNG2FILE or PRNGETDOTDRIVER decide
 * what PRNPARGET and PRNGETCODE find in the table. Tests that need a driver write PRINTERS.CFG to
 * the temporary drive before loading it. Where a call opens a dialog, its keys are queued
 * beforehand, and zero pending steps afterwards show that the dialog did appear.
 */
#include "kvor/print/printer_record.h"

#include <gtest/gtest.h>

#include "kvor/print/device_output.h"
#include "print_fixture.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {
namespace {

class PrinterRecordTest : public testing::PrintTest {
 protected:
  void SetUp() override {
    PrintTest::SetUp();
    PRNCONFSG(newPrinterRecord());
    WINCHNG2PRN();
    setPageInches(0);
    rt::Variables::declareGlobal("DIRINST") = rt::Value("\\INST\\");
  }
  // The record and the code table outlive a test, so both return to their starting state before
  // the base class cleans up.
  void TearDown() override {
    PRNCONFSG(newPrinterRecord());
    WINCHNG2PRN();
    PrintTest::TearDown();
  }
  void drivers(const std::string& text) { put("INST/PRINTERS.CFG", text); }
};

// After the comment line come the code number of each column, then the labels, then the drivers.
// Codes are decimal bytes parted by blanks, and a letter stands for itself: "27 W 1" becomes the
// bytes 1B 57 01. The EPSON line stops after column 3, so its later codes are empty.
const char* const kDrivers =
    "; drivers of the workstation\r\n"
    "5,5,5,5,5,6,7,8,9\r\n"
    "Nazwa,Opis,Init,Stop,Nowa linia,Nowa strona,10 CPI,12 CPI,17 CPI\r\n"
    "\r\n"
    "EPSON-LQ,Epson LQ,27 64,27 W 1,13 10,12,18,27 77,15\r\n"
    "EPSON,Epson,27 64\r\n";

TEST_F(PrinterRecordTest, ShortRecordIsCompletedWithDefaults) {
  rt::ArrayRef old = rt::Array::make(20);
  for (std::size_t i = 1; i <= 20; ++i) old->at(i) = rt::Value(static_cast<int>(i));
  // A record of 20 slots is filled up to 27: a font name in 21, zeros in 22 to 26 and an empty
  // text in 27.
  PRNCONFSG(rt::Value(old));
  EXPECT_EQ(PRNCONFGET(20).num(), 20);
  EXPECT_EQ(PRNCONFGET(21).text(), "Courier New");
  for (int n = 22; n <= 26; ++n) EXPECT_EQ(PRNCONFGET(n).num(), 0) << n;
  EXPECT_EQ(PRNCONFGET(27).text(), "");
  EXPECT_EQ(PRNCONFGET(0).text(), "");
  // With a second argument PRNCONFGET returns the old value, here 3, and stores the new one, which
  // then serves as the page length.
  EXPECT_EQ(PRNCONFGET(3, rt::Value(70)).num(), 3);
  EXPECT_EQ(PRNLENGTHPRN(), 70);
}

TEST_F(PrinterRecordTest, ControlCodesGate) {
  EXPECT_EQ(PRNPARGET(9), "~~W17   ");
  // Slot 7 is the gate for control codes. While it is false code 9 reads as empty, yet new line
  // (5) and new page (6) still answer.
  PRNCONFGET(7, rt::Value(false));
  EXPECT_EQ(PRNPARGET(9), "");
  EXPECT_EQ(PRNPARGET(9, "x"), "");
  PRNCONFGET(7, rt::Value(true));
  EXPECT_EQ(PRNPARGET(9), "~~W17   ");  // the closed gate set nothing
  PRNCONFGET(7, rt::Value(false));
  EXPECT_EQ(PRNPARGET(5), "~~NL    ");
  EXPECT_EQ(PRNPARGET(6), "~~NP    ");
  EXPECT_EQ(PRNPARGET(1), "");
  EXPECT_EQ(PRNPARGET(0), "");
  EXPECT_EQ(PRNPARGET(27), "");
  WINCHNG2FILE();
  EXPECT_EQ(PRNPARGET(5), "\r\n");
}

TEST_F(PrinterRecordTest, DriverIsFoundByItsExactName) {
  drivers(kDrivers);
  struct Case {
    std::string name;
    std::string slot1, slot3, slot4, slot9;
  };
  const Case cases[] = {
      {"EPSON-LQ", "EPSON-LQ", "\x1b@", "\x1bW\x01", "\x0f"},
      {"  epson-lq ", "EPSON-LQ", "\x1b@", "\x1bW\x01", "\x0f"},
      {"EPSON", "EPSON", "\x1b@", "", ""},  // not the first line it begins
      {"", "EPSON-LQ", "\x1b@", "\x1bW\x01", "\x0f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(PRNGETDOTDRIVER(c.name));
    EXPECT_EQ(PRNPARGET(1), c.slot1);
    EXPECT_EQ(PRNPARGET(3), c.slot3);
    EXPECT_EQ(PRNPARGET(4), c.slot4);
    EXPECT_EQ(PRNPARGET(9), c.slot9);
    // The table has one entry for each of the nine columns even after the short EPSON line.
    EXPECT_EQ(controlCodes().size(), 9u);
  }
  // Labels and their numbers start at column 5, the first one after name, description, init and
  // stop: nine columns leave five entries, the last being "17 CPI" with number 9.
  const rt::Value labels = PRNPARINTER(2);
  ASSERT_EQ(labels.array()->size(), 5u);
  EXPECT_EQ(labels.array()->at(1).text(), "Nowa linia");
  EXPECT_EQ(labels.array()->at(5).text(), "17 CPI");
  EXPECT_EQ(PRNPARINTER(3).array()->at(5).num(), 9);
  EXPECT_TRUE(PRNPARINTER(4).isNil());
}

TEST_F(PrinterRecordTest, BadDriverFilesAreReportedNotRead) {
  struct Case {
    const char* name;
    std::string file;  // empty: no file
    std::string driver;
    std::string message;
  };
  const Case cases[] = {
      {"no file", "", "EPSON", "Brak lub brak dostępu do zbioru sterowników drukarek"},
      {"unknown driver", kDrivers, "EPS", "Nieznany sterownik drukarki: EPS"},
      {"label number past the columns", "; c\r\n5,5,5,5,5,10\r\nA,B,C,D,E,F\r\nX,Y,1\r\n", "X",
       "w wierszu 2 kolumna 6: 10"},
      {"label number not a number", "5,5,5,5,x\r\nA,B,C,D,E\r\nX,Y,1\r\n", "X", "w wierszu 1 kolumna 5: x"},
      {"code past a byte", "5,5,5,5,5\r\nA,B,C,D,E\r\nX,Y,27 300\r\n", "X", "w wierszu 3 kolumna 3: 27 300"},
      {"huge code number", "5,5,5,5,5\r\nA,B,C,D,E\r\nX,Y,99999999999999999999\r\n", "X", "w wierszu 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ + "/INST/PRINTERS.CFG");
    if (!c.file.empty()) drivers(c.file);
    // The message waits for a key inside PRNGETDOTDRIVER, so the answer has to be queued before
    // the call.
    script().untilScreenShows(c.message).key(term::K_ENTER);
    EXPECT_FALSE(PRNGETDOTDRIVER(c.driver));
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

// A code is picked by its label and given back by its number, which a driver's first line may set
// apart from the column the label stands in.
TEST_F(PrinterRecordTest, CodeIsPickedByItsLabel) {
  const std::string reordered =
      "5,5,5,5,7,6,5\r\n"
      "Nazwa,Opis,Init,Stop,Zmiana wiersza,Zmiana strony,Gestosc 10\r\n"
      "IBM,Ibm,27 64,27 64,13 10,12,18\r\n";
  // Many codes (as many as the reader's lines hold), one label far wider than the screen, quotes
  // and a NUL byte in another.
  std::string numbers = "1,1,1,1", labels = "A,B,C,D";
  // The label of column 7 is built with an explicit length of 6, comma included, because a plain C
  // string would end at its NUL byte.
  for (int c = 5; c <= 150; ++c) {
    numbers += "," + std::to_string(c);
    labels += c == 6   ? "," + std::string(200, 'x')
              : c == 7 ? std::string(",a\"'\0b", 6)
                       : ",L" + std::to_string(c);
  }
  const std::string crowded = numbers + "\r\n" + labels + "\r\nIBM,Ibm\r\n";
  struct Case {
    const char* name;
    std::string file;  // PRINTERS.CFG, and its driver IBM loaded; the page printer's tokens when empty
    rt::Value current;
    std::vector<int> keys;
    const char* shown;  // the dialog's text
    int chosen;
  };
  const Case cases[] = {
      {"first label without a current code", "", {}, {term::K_ENTER}, "Wybierz kod sterujący", 5},
      {"current code offered first", "", rt::Value(11), {term::K_ENTER}, "Pogrubienie - początek", 11},
      {"moved on from the current code", "", rt::Value(11), {term::K_DOWN, term::K_ENTER}, "Wybierz kod", 12},
      {"a current code not in the table", "", rt::Value(99), {term::K_ENTER}, "Zmiana wiersza", 5},
      {"Esc", "", rt::Value(11), {term::K_ESC}, "Wybierz kod", 0},
      {"driver's number, not its column", reordered, rt::Value(5), {term::K_ENTER}, "Gestosc 10", 5},
      {"driver's first label", reordered, {}, {term::K_ENTER}, "Gestosc 10", 7},
      {"the last of many offered first", crowded, rt::Value(150), {term::K_ENTER}, "L150", 150},
      {"a label of quotes and a NUL byte", crowded, rt::Value(7), {term::K_ENTER}, "Wybierz kod", 7},
      {"an empty label is not offered",
       "5,5,5,5,5,6\r\nA,B,C,D,,Strona\r\nIBM,Ibm,27 64\r\n",
       {},
       {term::K_ENTER},
       "Strona",
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts the page printer's own codes back, so that a case without a file does not see the
    // driver of the case before it.
    WINCHNG2PRN();
    if (!c.file.empty()) {
      drivers(c.file);
      ASSERT_TRUE(PRNGETDOTDRIVER("IBM"));
    }
    script().untilScreenShows(c.shown);
    for (const int key : c.keys) script().key(key);
    EXPECT_EQ(PRNGETCODE(c.current), c.chosen);
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

TEST_F(PrinterRecordTest, NoCodeToPickWithoutLabels) {
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"driver not loaded", kDrivers},
      {"driver without labelled codes", "5,5,5,5\r\nA,B,C,D\r\nIBM,Ibm,27 64\r\n"},
      {"only empty labels", "5,5,5,5,5\r\nA,B,C,D,\r\nIBM,Ibm,27 64\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    drivers(c.file);
    const bool loaded = std::string(c.name) != "driver not loaded";
    if (!loaded) script().untilScreenShows("Nieznany sterownik").key(term::K_ENTER);
    EXPECT_EQ(PRNGETDOTDRIVER("IBM"), loaded);
    script().untilScreenShows("Nie zainicjowany sterownik drukarki").key(term::K_ENTER);
    EXPECT_EQ(PRNGETCODE(rt::Value(5)), 0);
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

TEST_F(PrinterRecordTest, WidthRulesOfARawPrinter) {
  drivers(kDrivers);
  ASSERT_TRUE(PRNGETDOTDRIVER("EPSON-LQ"));
  PRNCONFGET(22, rt::Value(1));
  struct Case {
    int n;
    std::string code;
  };
  // The density steps follow a line of 8 inches: 80 columns fit at 10 CPI, 96 at 12, and anything
  // wider takes 17 CPI, even 500 columns. The widest line is therefore 8 * 17 = 136.
  const Case cases[] = {{80, "\x12"}, {81, "\x1bM"}, {96, "\x1bM"}, {97, "\x0f"}, {500, "\x0f"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(PRNWIDTH(c.n), c.code);
  }
  EXPECT_EQ(PRNWIDMAX(), 136);
  PRNCONFGET(7, rt::Value(false));  // codes not in use: no density at all
  EXPECT_EQ(PRNWIDTH(120), "");
  EXPECT_EQ(PRNWIDMAX(), 80);
}

TEST_F(PrinterRecordTest, WidthRulesOfAPagePrinter) {
  setPageInches(8.0);
  EXPECT_EQ(PRNWIDTH(96), "");  // no printer object yet
  EXPECT_EQ(PRNWIDMAX(), 240);
  class Stub final : public PrinterObject {
   public:
    bool IsStd() const override { return true; }
    bool TextOut(std::string_view) override { return true; }
    bool NewLine() override { return true; }
    bool NewPage() override { return true; }
    void SetPrc(int, int) override {}
    void SetDensity(int) override {}
    std::string CharPrnWidth(int) const override { return "object"; }
  } printer;
  // With 8 inches the density is columns divided by 8: 80 gives 10, which needs no code, 96 gives
  // 12, and 300 would give 37.5 but is held at 30. That limit also explains the maximum of 8 * 30
  // = 240 columns.
  SETLOCALPRINTER(&printer);
  EXPECT_EQ(PRNWIDTH(80), "");
  EXPECT_EQ(PRNWIDTH(96), "~~W12   ");
  EXPECT_EQ(PRNWIDTH(300), "~~W30   ");
  // Once the device is the printer, the object's own answer replaces the computed token.
  SETDEVICE("PRINTER");
  EXPECT_EQ(PRNWIDTH(96), "object");
}

}  // namespace
}  // namespace kvor
