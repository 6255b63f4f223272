/*
 * Drives the print output functions and checks their effect at two depths: the operations asked of
 * a recording printer object, and the bytes a Win_DOTPrn hands to a spool or writes to a device
 * path. The usual path is to install a printer with SETLOCALPRINTER, choose it with
 * SETDEVICE("PRINTER"), then call WINDEVOUT or WINDEVPOS; without that device the text lands on
 * the scripted screen. SETLOCALPRINTER gets the address of a local object, so the loops that build
 * a printer for each case reset it to nullptr before that object dies.
 */
#include "kvor/print/device_output.h"

#include <gtest/gtest.h>

#include <regex>

#include "kvor/print/dot_printer.h"
#include "kvor/print/printer_record.h"
#include "print_fixture.h"
#include "rt/cp852_literal.h"
#include "rt/sets.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using testing::PrintTest;
using testing::ScriptedSpool;
using testing::SpoolLog;
using testing::SpoolStep;

// Writes down every operation it is asked for.
class RecordingPrinter final : public PrinterObject {
 public:
  bool IsStd() const override { return true; }
  bool TextOut(std::string_view text) override {
    log += "T(" + std::string(text) + ")";
    // In CP852 a byte is a character, so the length of the piece is also the number of columns the
    // head moves.
    col_ += static_cast<int>(text.size());
    return true;
  }
  bool NewLine() override {
    log += "NL ";
    ++row_;
    col_ = 0;
    return true;
  }
  bool NewPage() override {
    log += "NP ";
    row_ = col_ = 0;
    return true;
  }
  // Sets the counters outright and ends no lines itself, so a jump down from row 0 to row 5 shows
  // as one entry.
  void SetPrc(int row, int col) override {
    log += "P" + std::to_string(row) + "," + std::to_string(col) + " ";
    row_ = row;
    col_ = col;
  }
  void SetDensity(int cpi) override { log += "W" + std::to_string(cpi) + " "; }
  void Bold(bool on) override { log += on ? "B+ " : "B- "; }
  void DblWidth(bool on) override { log += on ? "D+ " : "D- "; }
  void Italic(bool on) override { log += on ? "I+ " : "I- "; }
  void Underline(bool on) override { log += on ? "U+ " : "U- "; }
  void SuperScript(bool on) override { log += on ? "SP+ " : "SP- "; }
  void SubScript(bool on) override { log += on ? "SB+ " : "SB- "; }
  void PrintQuality(int dpi) override { log += "Q" + std::to_string(dpi) + " "; }
  std::string CharPrnWidth(int) const override { return ""; }
  // Operations end in a blank and text stands in T(...), so a whole sequence can be compared as
  // one string, order included.
  std::string log;
};

TEST_F(PrintTest, TokensBecomePrinterOperations) {
  struct Case {
    std::string token;
    std::string log;
  };
  // A token is two tildes and a six-character code padded with blanks. A shortened one takes the
  // first match, so "~~W1" gives W10 and not W12 or W17. Other numbers after W go through as they
  // are (15, 99), while letters there give nothing. The plain CR LF and FF CR pairs act as the NL
  // and NP tokens do. A new page is followed by a move to row 1, so printing goes on from its
  // second line.
  const Case cases[] = {
      {"~~NL    ", "NL "},
      {"\r\n", "NL "},
      {"~~NP    ", "NP P1,0 "},
      {"\f\r", "NP P1,0 "},
      {"~~", "NL "},  // cut short: the first row it begins
      {"~~W10   ", "W10 "},
      {"~~W12   ", "W12 "},
      {"~~W17   ", "W17 "},
      {"~~W20   ", "W20 "},
      {"~~W1", "W10 "},
      {"~~W15   ", "W15 "},
      {"~~W99   ", "W99 "},
      {"~~Wxx   ", ""},
      {"~~BON   ", "B+ "},
      {"~~BOFF  ", "B- "},
      {"~~DWON  ", "D+ "},
      {"~~DWOFF ", "D- "},
      {"~~ION   ", "I+ "},
      {"~~IOFF  ", "I- "},
      {"~~ULON  ", "U+ "},
      {"~~ULOFF ", "U- "},
      {"~~SPSON ", "SP+ "},
      {"~~SPSOFF", "SP- "},
      {"~~SBSON ", "SB+ "},
      {"~~SBSOFF", "SB- "},
      {"~~CR    ", ""},
      {"~~SNSRF ", ""},
      {"~~ORATOR", ""},
      {"~~DRAFT ", "Q300 "},
      {"~~ZZZ   ", ""},
      {"", ""},
  };
  RecordingPrinter printer;
  SETLOCALPRINTER(&printer);
  SETDEVICE("PRINTER");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token);
    printer.log.clear();
    KS2METHOD(c.token);
    EXPECT_EQ(printer.log, c.log);
  }
  // The device is still PRINTER here; an empty log shows that the object is no longer reached once
  // the pointer is taken away.
  SETLOCALPRINTER(nullptr);
  printer.log.clear();
  KS2METHOD("~~NL    ");
  EXPECT_EQ(printer.log, "");
}

TEST_F(PrintTest, DensityCodesGoToThePrinterAloneAndPutTheOutputBack) {
  PRNCONFSG(newPrinterRecord());
  WINCHNG2PRN();
  RecordingPrinter printer;
  SETLOCALPRINTER(&printer);
  SETDEVICE("PRINTER");
  struct Case {
    // A plain function pointer is enough: the named functions take no argument, and the
    // captureless lambdas that give PRNOUTCODE its number convert to one.
    void (*send)();
    bool printerBefore;
    bool consoleBefore;
    std::string log;
  };
  // The two flags take all four combinations, so code that left a fixed state behind, instead of
  // putting back what it found, would fail at least one row.
  const Case cases[] = {
      {NORMAL, false, true, "W10 "},
      {ELITE, true, true, "W12 "},
      {KONDENS, false, false, "W17 "},
      {[] { PRNOUTCODE(5); }, true, false, "NL "},
      {[] { PRNOUTCODE(1); }, false, true, ""},  // an empty code sends nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.log);
    printer.log.clear();
    rt::sets().printer = c.printerBefore;
    rt::sets().console = c.consoleBefore;
    c.send();
    EXPECT_EQ(printer.log, c.log);
    EXPECT_EQ(rt::sets().printer, c.printerBefore);
    EXPECT_EQ(rt::sets().console, c.consoleBefore);
  }
  SETLOCALPRINTER(nullptr);
}

TEST_F(PrintTest, TextIsSplitAndWrittenPieceByPiece) {
  RecordingPrinter printer;
  printer.setCharSet(255);
  SETLOCALPRINTER(&printer);
  SETDEVICE("PRINTER");
  // Each run of text between tokens is one TextOut, and tokens act in their place: AB is written
  // before bold goes on and CD before it goes off.
  WINDEVOUT("AB~~BON   CD~~BOFF  ~~NL    ");
  EXPECT_EQ(printer.log, "T(AB)B+ T(CD)B- NL ");
  printer.log.clear();
  // A piece made only of blanks is output like any other and is not trimmed away.
  WINDEVOUT("   ");
  EXPECT_EQ(printer.log, "T(   )");
  printer.log.clear();
  // The picture sets the width: 12.5 under "999.99" becomes six characters with a leading blank.
  WINDEVOUTPICT(rt::Value(12.5, 1), "999.99");
  EXPECT_EQ(printer.log, "T( 12.50)");
  printer.log.clear();
  // Formatting does not keep a token in the value from working: the letters come out as capitals
  // and the line end is still carried out.
  WINDEVOUTPICT(rt::Value("ab~~NL    "), "@!");
  EXPECT_EQ(printer.log, "T(AB)NL ");
}

TEST_F(PrintTest, PositionOnThePrinterStartsPagesAndLines) {
  RecordingPrinter printer;
  SETLOCALPRINTER(&printer);
  SETDEVICE("PRINTER");
  WINDEVPOS(5, 10);
  EXPECT_EQ(printer.log, "P5,10 ");
  printer.log.clear();
  // The recorder's row is 6 after the line end, and the SetPrc that follows puts it back to 5.
  WINDEVPOS(5, 3);  // left of the head: the line ends first
  EXPECT_EQ(printer.log, "NL P5,3 ");
  printer.log.clear();
  WINDEVPOS(2, 0);  // above the head: a new page first
  EXPECT_EQ(printer.log, "NP P2,0 ");
  EXPECT_EQ(WINPROW(), 2);
  EXPECT_EQ(WINPCOL(), 0);
  printer.log.clear();
  // An eject is the bare page end, without the move to row 1 that the NP token adds.
  WINEJECT();
  EXPECT_EQ(printer.log, "NP ");
}

TEST_F(PrintTest, ScreenGetsTextAtTheCursor) {
  WINDEVPOS(3, 4);
  WINDEVOUT("Zażółć"_cp852);
  // The six letters fill columns 4 to 9, so this character stands in column 10, where the colour
  // is then compared with that of column 4.
  WINDEVOUT("!", rt::Value("R/W"));
  EXPECT_TRUE(script().rowText(3).starts_with("    Zażółć!")) << script().rowText(3);
  EXPECT_NE(script().colourAt(3, 10), script().colourAt(3, 4));
}

TEST_F(PrintTest, NoPrinterSaysSoAndWritesNothing) {
  // Queued before the call, because the call itself shows the message and needs the key to return.
  script().untilScreenShows("Brak zdefiniowanej drukarki").key(term::K_ENTER);
  PRNDEVOUT("tekst");
}

// Polish letters reach the printer in its own character set.
TEST_F(PrintTest, TextReachesThePrinterInItsCharacterSet) {
  struct Case {
    int charSet;
    // The d of the word is given as \x64 because a letter d straight after \xF3 would be read as
    // another digit of that escape.
    std::string bytes;
  };
  const Case cases[] = {
      // "Łódź" in Windows-1250 and in Mazovia: bytes of other code pages, so written as numbers.
      {238, "\xA3\xF3\x64\x9F"},
      {0, "\xA3\xF3\x64\x9F"},
      {256, "\x9C\xA2\x64\xA6"},
      {255, "Łódź"_cp852},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.charSet);
    SpoolLog log;
    PrinterSettings settings;
    settings.charSet = c.charSet;
    Win_DOTPrn printer("lp", settings, std::make_unique<ScriptedSpool>(log));
    ASSERT_TRUE(printer.Create());
    ASSERT_TRUE(printer.StartDoc("x"));
    SETLOCALPRINTER(&printer);
    SETDEVICE("PRINTER");
    WINDEVOUT("Łódź"_cp852);
    EXPECT_EQ(log.bytes, c.bytes);
    SETLOCALPRINTER(nullptr);
  }
}

// Slots go by position: 0 is the name, 2 is sent at the start and 3 at the end, 4 ends a line, 5
// ends a page, and 6, 7 and 8 select 10, 12 and 17 characters to the inch. The slots not set here
// stay empty.
ControlTable epsonLike() {
  ControlTable t{};
  t[0] = "EPSON";
  t[2] = "\x1b@";
  t[3] = "\x1bq";
  t[4] = "\r\n";
  t[5] = "\f";
  t[6] = "\x12";
  t[7] = "\x1bM";
  t[8] = "\x0f";
  return t;
}

TEST_F(PrintTest, RawPrinterDocumentBytes) {
  SpoolLog log;
  PrinterSettings settings;
  Win_DOTPrn printer("lp", settings, std::make_unique<ScriptedSpool>(log));
  // The table has to be in place before StartDoc, which already sends the init code from slot 2.
  printer.Driver = epsonLike();
  ASSERT_TRUE(printer.Create());
  ASSERT_TRUE(printer.StartDoc());
  SETLOCALPRINTER(&printer);
  SETDEVICE("PRINTER");
  WINDEVPOS(2, 3);
  // Two line ends and three blanks lead to row 2, column 3. W17 sends \x0f, bold sends nothing,
  // and NP sends the form feed plus one line end to reach row 1. EndDoc then adds the
  // 10-to-the-inch code, the stop code and a last form feed.
  WINDEVOUT("ab~~W17   cd~~BON   e~~NP    f");
  EXPECT_EQ(WINPROW(), 1);
  EXPECT_EQ(WINPCOL(), 1);
  ASSERT_TRUE(printer.EndDoc());
  ASSERT_TRUE(printer.Destroy());
  // Bold has no place on a raw printer; line ends, blanks up to the column, density and page do.
  EXPECT_EQ(log.bytes,
            "\x1b@\r\n\r\n   ab\x0f"
            "cde\f\r\nf\x12\x1bq\f");
  EXPECT_TRUE(log.closed);
  // Only the shape of the suffix is checked, since the time in it differs from run to run.
  EXPECT_TRUE(std::regex_search(printer.DocName, std::regex(" \\[.+ - \\d\\d:\\d\\d:\\d\\d\\]$")))
      << printer.DocName;
}

TEST_F(PrintTest, RawPrinterDensityForALine) {
  PrinterSettings settings;
  settings.pageWidth = 80;
  Win_DOTPrn printer("lp", settings);
  printer.Driver = epsonLike();
  struct Case {
    int n;
    std::string code;
  };
  // 80 columns at 10 to the inch are 8 inches, so 12 to the inch holds up to 96 characters and 17
  // up to 136. With slot 9 empty the 17 code is the densest there is, and 200 characters get it
  // too.
  const Case cases[] = {{80, "\x12"}, {81, "\x1bM"}, {96, "\x1bM"}, {97, "\x0f"}, {200, "\x0f"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(printer.CharPrnWidth(c.n), c.code);
  }
  printer.Driver[9] = "\x1bP";  // 20 per inch from 137 characters
  EXPECT_EQ(printer.CharPrnWidth(136), "\x0f");
  EXPECT_EQ(printer.CharPrnWidth(137), "\x1bP");
}

// A printer that fails at any step says so once, stops taking output and answers false.
TEST_F(PrintTest, RawPrinterFailingAtEachStep) {
  const SpoolStep steps[] = {SpoolStep::Open,       SpoolStep::StartDoc, SpoolStep::Write,
                             SpoolStep::ShortWrite, SpoolStep::EndDoc,   SpoolStep::Close};
  for (const SpoolStep step : steps) {
    SCOPED_TRACE(static_cast<int>(step));
    SpoolLog log;
    Win_DOTPrn printer("lp", PrinterSettings{}, std::make_unique<ScriptedSpool>(log, step));
    printer.Driver = epsonLike();
    // A failure at opening or at StartDoc stops the chain here, so the printer is never installed
    // and no text is tried.
    bool ok = printer.Create() && printer.StartDoc("doc");
    if (ok) {
      SETLOCALPRINTER(&printer);
      SETDEVICE("PRINTER");
      if (step == SpoolStep::Write || step == SpoolStep::ShortWrite) {
        // Scripted only once the document has started; a printer that refused it earlier would
        // leave this step pending and fail the check at the end.
        script().untilScreenShows("Błąd drukarki").key(term::K_ENTER);
      }
      WINDEVOUT("linia pierwsza~~NL    ");
      WINDEVOUT("linia druga~~NL    ");
      ok = printer.EndDoc();
      // Destroy stands first so that it runs even when EndDoc has failed, and the earlier failure
      // is still kept in the result.
      ok = printer.Destroy() && ok;
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(printer.failed());
    if (step == SpoolStep::Write || step == SpoolStep::ShortWrite) {
      EXPECT_EQ(log.bytes.find("druga"), std::string::npos);
    }
    EXPECT_EQ(script().pendingSteps(), 0u);
    SETLOCALPRINTER(nullptr);
  }
}

TEST_F(PrintTest, RawPrinterOnADevicePath) {
  {
    Win_DOTPrn printer(dir_ + "/LPT1.PRN", PrinterSettings{});
    printer.Driver = epsonLike();
    ASSERT_TRUE(printer.Create());
    ASSERT_TRUE(printer.StartDoc());
    // The length is given because the text holds a zero byte, at which a plain literal would end;
    // all three bytes must arrive unchanged.
    ASSERT_TRUE(printer.TextOut(std::string("A\0\xff", 3)));
    ASSERT_TRUE(printer.EndDoc());
    ASSERT_TRUE(printer.Destroy());
  }
  EXPECT_EQ(slurp("LPT1.PRN"), std::string("\x1b@A\0\xff\x12\x1bq\f", 9));

  Win_DOTPrn missing(dir_ + "/no/such/folder/LPT1", PrinterSettings{});
  EXPECT_FALSE(missing.Create());
  EXPECT_NE(missing.failure().find("no/such/folder"), std::string::npos);

  // This device opens normally and refuses every write, so Create succeeds and StartDoc fails on
  // the init code. Text after that is refused and the column stays at 0.
  Win_DOTPrn full("/dev/full", PrinterSettings{});
  full.Driver = epsonLike();
  ASSERT_TRUE(full.Create());
  EXPECT_FALSE(full.StartDoc());
  EXPECT_FALSE(full.TextOut("x"));
  EXPECT_EQ(full.PCol(), 0);
  EXPECT_FALSE(full.failure().empty());
}

}  // namespace
}  // namespace kvor
