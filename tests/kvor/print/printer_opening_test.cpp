// Opening the current printer for a print run: a raw printer through the server or on a device
// path, a page printer whose PDF goes to the server, and a printer that fails at each step.
#include <gtest/gtest.h>

#include <cmath>

#include "kvor/print/device_output.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_dialogs.h"
#include "printers_fixture.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {
namespace {

using testing::PrintersTest;
using testing::SpoolStep;

class PrinterOpening : public PrintersTest {
 protected:
  void SetUp() override {
    PrintersTest::SetUp();
    rt::Variables::declareGlobal("DIRINST") = rt::Value("\\QZ\\INSTAL\\");
    put("QZ/INSTAL/PRINTERS.CFG",
        "5,5,5,5,5,6,7\r\nNazwa,Opis,Init,Stop,Nowa linia,Nowa strona,10 CPI\r\nIGLA,Igłowa,27 64,,13 "
        "10,12,18\r\n");
  }
  void TearDown() override {
    WINENDPRN();
    PrintersTest::TearDown();
  }
  // The printer of the list becomes current.
  void choose(const rt::Value& record) {
    useList({record});
    ASSERT_EQ(PRNSGETDEFAULT(), 1);
  }
  // A run: open, a document of two lines, close.  False when the run had to stop.
  bool run() {
    if (!WININITPRN()) return false;
    STARTPRINTDOC("Cennik");
    SETDEVICE("PRINTER");
    if (!printerFailed()) WINDEVOUT("pierwsza~~NL    ");
    if (!printerFailed()) WINDEVOUT("druga~~NL    ");
    SETDEVICE("SCREEN");
    if (!printerFailed()) ENDPRINTDOC();
    const bool ok = !printerFailed();
    WINENDPRN();
    return ok;
  }
};

TEST_F(PrinterOpening, RawPrinterOfTheServerGetsTheDriversBytes) {
  server_.printers = {"Igla"};
  rt::Value r = record("Igla", true, 1);
  r.array()->at(2) = rt::Value("igla");
  r.array()->at(6) = rt::Value(false);
  choose(r);
  ASSERT_TRUE(run());
  EXPECT_EQ(server_.raw.bytes, "\x1b@pierwsza\r\ndruga\r\n\x12");
  EXPECT_TRUE(server_.raw.closed);
  EXPECT_EQ(installedPrinter(), nullptr);
  EXPECT_EQ(GETDEFPRINTER(), nullptr);
}

TEST_F(PrinterOpening, RawPrinterOnADevicePath) {
  rt::Value r = record(dir_ + "/port", true, 1);
  r.array()->at(2) = rt::Value("IGLA");
  r.array()->at(6) = rt::Value(false);
  choose(r);
  ASSERT_TRUE(run());
  EXPECT_EQ(slurp("port"), "\x1b@pierwsza\r\ndruga\r\n\x12");
}

// Every failure of a printer is told to the user, and the run stops at it.
TEST_F(PrinterOpening, RawPrinterFailingAtEachStep) {
  struct Case {
    SpoolStep step;
    const char* message;
    bool cutShort;  // the second line never reaches the printer
    bool stops;     // the run sees the failure (a failed close comes after the run)
  };
  const Case cases[] = {
      {SpoolStep::Open, "Błąd podczas próby przygotowania do wydruku drukarki:", true, true},
      {SpoolStep::StartDoc, "Błąd drukarki", true, true},
      {SpoolStep::Write, "Błąd drukarki", true, true},
      {SpoolStep::ShortWrite, "Błąd drukarki", true, true},
      {SpoolStep::EndDoc, "Błąd drukarki", false, true},
      {SpoolStep::Close, "Błąd drukarki", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    server_.printers = {"Igla"};
    server_.raw = {};
    server_.rawFailsAt = c.step;
    choose(record("Igla", true, 1));
    script().untilScreenShows(c.message).key(term::K_ENTER);
    EXPECT_EQ(run(), !c.stops);
    EXPECT_EQ(server_.raw.bytes.find("druga") == std::string::npos, c.cutShort);
    EXPECT_EQ(script().pendingSteps(), 0u);
    EXPECT_EQ(installedPrinter(), nullptr);
  }
}

TEST_F(PrinterOpening, PagePrinterSendsItsPdfToTheServer) {
  server_.printers = {"Laser"};
  choose(record("Laser", true));
  ASSERT_TRUE(WININITPRN());
  // The record now holds what the page gives.
  EXPECT_GT(PRNCONFGET(4).num(), 60);
  EXPECT_GT(PRNCONFGET(3).num(), 40);
  EXPECT_EQ(GETLENPAGEINCH(), std::floor(10 * PRNCONFGET(4).num() / PRNCONFGET(16).num()) / 10);
  STARTPRINTDOC("Cennik");
  SETDEVICE("PRINTER");
  WINDEVOUT("Zażółć gęślą jaźń~~NL    ");
  SETDEVICE("SCREEN");
  ENDPRINTDOC();
  EXPECT_FALSE(printerFailed());
  WINENDPRN();
  EXPECT_EQ(server_.pdfPrinter, "Laser");
  EXPECT_EQ(server_.pdfTitle, "Cennik");
  EXPECT_TRUE(server_.pdfBytes.starts_with("%PDF")) << server_.pdfBytes.substr(0, 10);
}

TEST_F(PrinterOpening, EmptyPageDocumentIsDropped) {
  server_.printers = {"Laser"};
  choose(record("Laser", true));
  ASSERT_TRUE(WININITPRN());
  STARTPRINTDOC("Pusty");
  ENDPRINTDOC();
  EXPECT_FALSE(printerFailed());
  WINENDPRN();
  EXPECT_EQ(server_.pdfPrinter, "");
}

TEST_F(PrinterOpening, PagePrinterFailures) {
  struct Case {
    const char* name;
    std::vector<std::string> printers;
    std::string refusal;
    std::string message;
  };
  const Case cases[] = {
      {"the server refuses the job", {"Laser"}, "printer is stopped", "printer is stopped"},
      {"the server does not know the printer", {}, "", "Serwer wydruków nie zna drukarki Laser"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.printers = c.printers;
    server_.refusePdf = c.refusal;
    choose(record("Laser", true));
    script().untilScreenShows(c.message).key(term::K_ENTER);
    EXPECT_FALSE(run());
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

// A page printer opens without asking the server, so a printout into a print file needs none; before a
// job goes to the printer the server must know it, or the user is told how to add it.
TEST_F(PrinterOpening, OnlyAJobForThePagePrinterNeedsTheServerToKnowIt) {
  choose(record("Laser", true));
  ASSERT_TRUE(WININITPRN());
  EXPECT_GT(PRNCONFGET(4).num(), 60);
  script()
      .untilScreenShows("Serwer wydruków nie zna tej drukarki")
      .untilScreenShows("lpadmin -p Laser -E -v");
  script().key(term::K_ENTER);
  EXPECT_FALSE(pagePrinterReachable());
  EXPECT_EQ(script().pendingSteps(), 0u);
  WINENDPRN();

  server_.printers = {"Laser"};
  ASSERT_TRUE(WININITPRN());
  EXPECT_TRUE(pagePrinterReachable());
}

TEST_F(PrinterOpening, NoPrinterChosen) {
  server_.printers = {"Laser"};
  readServerPrinters();
  useList({record("Laser")});
  PRNCONFSG(newPrinterRecord());
  script().untilScreenShows("Proszę wybrać drukarkę.").key(term::K_ESC);
  script().untilScreenShows("Brak drukarki.").key(term::K_ENTER);
  EXPECT_FALSE(WININITPRN());
  EXPECT_EQ(script().pendingSteps(), 0u);
}

TEST_F(PrinterOpening, PrinterChoiceShowsOnlyTheServersPrintersAndMarksTheDefault) {
  server_.printers = {"Laser", "Igla"};
  readServerPrinters();
  useList({record("Stary"), record("Laser"), record("Igla", true)});
  script().untilScreenShows("■ Igla").key(term::K_UP).key(term::K_ENTER);
  EXPECT_EQ(PRNSLIST(true), 2);
  EXPECT_EQ(GETDEFPRINTERNAME(), "Laser");
  EXPECT_EQ(PRNCONFGET(11).text(), "Laser");
  EXPECT_EQ(script().pendingSteps(), 0u);
  // With a default printer there is no question.
  EXPECT_EQ(PRNSCHOICE(), 3);
  EXPECT_EQ(GETDEFPRINTERNAME(), "Igla");
}

TEST_F(PrinterOpening, FormPrintingTakesTheFormFontOnlyForTheRun) {
  server_.printers = {"Laser"};
  rt::Value r = record("Laser", true);
  r.array()->at(21) = rt::Value("DejaVu Sans Mono");
  choose(r);
  ASSERT_TRUE(FRMWININITPRN());
  EXPECT_EQ(GETDEFPRINTER()->CharSet(), 255);
  EXPECT_EQ(PRNCONFGET(14).num(), 238);
  WINENDPRN();
}

}  // namespace
}  // namespace kvor
