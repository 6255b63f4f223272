/*
 * Checks the page printer Win_StdPrn by reading back the PDF it makes: word positions for text,
 * painted pixels for bitmaps. A printer goes through Create, StartDoc, output calls and EndDoc,
 * and the PDF is read only after that. Three units meet in the sums: device units at 300 to the
 * inch, PDF points at 72 and painted pixels at 100. Other tests cover refused or failing
 * documents, and printouts that cannot hold a picture.
 */
#include "kvor/print/page_printer.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cmath>
#include <fstream>
#include <regex>

#include "bmp_writer.h"
#include "kvor/print/dot_printer.h"
#include "pdf_reading.h"
#include "print_fixture.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using testing::PrintTest;

using Word = testing::PdfWord;
using testing::readPdfWords;

const Word* find(const std::vector<Word>& words, const std::string& text) {
  return testing::findPdfWord(words, text);
}

PrinterSettings a4(int charSet = 238) {
  PrinterSettings s;
  s.charSet = charSet;
  s.fontSize = 12;
  s.cpi = 10;
  s.margins[0] = 10;  // left
  s.margins[2] = 15;  // top
  return s;
}

TEST_F(PrintTest, PagePrinterDrawsTextWhereTheReportPutsIt) {
  // Both character sets must give the same words in the same places.
  for (const int charSet : {238, 255}) {
    SCOPED_TRACE(charSet);
    const std::string file = dir_ + "/out.pdf";
    Win_StdPrn printer(file, a4(charSet));
    ASSERT_TRUE(printer.Create()) << printer.failure();
    EXPECT_EQ(printer.fontFamily(), "DejaVu Sans Mono");  // the record's font is not on this machine
    ASSERT_TRUE(printer.StartDoc("Cennik"));
    SETLOCALPRINTER(&printer);
    SETDEVICE("PRINTER");
    WINDEVOUT("Cennik ~~BON   Zażółć~~BOFF  "_cp852);
    WINDEVPOS(2, 5);
    WINDEVOUT("gęślą jaźń"_cp852);
    WINDEVPOS(4, 0);
    // The density goes back to 10 before the line end, which moves from row 4 to row 5; the
    // capitals are therefore expected five lines below the title.
    WINDEVOUT("~~W20   abcdefghij~~W10   ~~NL    ");
    WINDEVOUT("ĄĆĘŁŃÓŚŹŻ~~NP    Strona"_cp852);
    ASSERT_TRUE(printer.EndDoc()) << printer.failure();
    SETLOCALPRINTER(nullptr);

    const std::vector<Word> words = readPdfWords(file);
    // In points: a character at 10 to the inch is 72 / 10 = 7.2 wide, and the line height is
    // turned from 300ths of an inch into 72nds.
    const double left = 10 / 25.4 * 72, cell = 7.2, line = printer.lineHeight() * 72 / 300;
    const Word* title = find(words, "Cennik");
    const Word* bold = find(words, "Zażółć");
    const Word* row2 = find(words, "gęślą");
    const Word* narrow = find(words, "abcdefghij");
    const Word* capitals = find(words, "ĄĆĘŁŃÓŚŹŻ");
    const Word* page2 = find(words, "Strona");
    // A word that was not found must stop the test here, before the pointers are followed below.
    ASSERT_TRUE(title && bold && row2 && narrow && capitals && page2);
    EXPECT_NEAR(title->xMin, left, 0.5);
    // "Cennik" and its blank take seven cells; the bold token between them and the next word takes
    // none.
    EXPECT_NEAR(bold->xMin, left + 7 * cell, 0.5);
    EXPECT_NEAR(row2->xMin, left + 5 * cell, 0.5);
    EXPECT_NEAR(row2->yMin - title->yMin, 2 * line, 0.5);
    EXPECT_NEAR(narrow->xMax - narrow->xMin, 10 * 3.6, 0.5);  // 20 to the inch
    EXPECT_NEAR(capitals->yMin - title->yMin, 5 * line, 0.5);
    EXPECT_EQ(title->page, 1);
    EXPECT_EQ(page2->page, 2);
    EXPECT_NEAR(page2->yMin - title->yMin, line, 0.5);  // a new page goes on from its second line
    EXPECT_EQ(words.back().page, 2);                    // the ejected last page left no blank one
  }
}

TEST_F(PrintTest, PagePrinterDensityForALine) {
  struct Case {
    int width, cpi, n;
    std::string token;
  };
  // The first four rows follow from 80 columns at 10 to the inch being 8 inches: 80 characters
  // need no change, 81 need 10.125 and get 11, 96 need exactly 12, and 130 need 16.25 and get 17.
  // The others pin the answers for a far longer line and for narrow pages.
  const Case cases[] = {
      {80, 10, 80, ""},
      {80, 10, 81, "~~W11   "},
      {80, 10, 96, "~~W12   "},
      {80, 10, 130, "~~W17   "},
      {80, 10, 300, "~~W30   "},
      {5, 20, 15, "~~W75   "},
      {1, 20, 9, ""},
      {30, 99, 90, "~~W99   "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    PrinterSettings s;
    s.pageWidth = c.width;
    s.cpi = c.cpi;
    // Create is not called, as the answer needs only the settings.
    EXPECT_EQ(Win_StdPrn("x.pdf", s).CharPrnWidth(c.n), c.token);
  }
}

TEST_F(PrintTest, PagePrinterFailures) {
  Win_StdPrn missing(dir_ + "/no/such/folder/out.pdf", a4());
  EXPECT_FALSE(missing.Create());
  EXPECT_NE(missing.failure().find("no/such/folder"), std::string::npos);
  // After a failed Create the later calls answer false as well, so a caller may go on without
  // harm.
  EXPECT_FALSE(missing.StartDoc());
  EXPECT_FALSE(missing.TextOut("x"));

  Win_StdPrn unstarted(dir_ + "/a.pdf", a4());
  ASSERT_TRUE(unstarted.Create());
  // Create alone opens no document; text is refused until StartDoc has succeeded.
  EXPECT_FALSE(unstarted.TextOut("x"));

  // The disk is full: the document cannot be finished, and the printout is not called done.
  Win_StdPrn full("/dev/full", a4());
  // The full disk may show at any of these steps, so the test accepts a failure at each of them,
  // as long as the whole does not succeed and the printer reports it.
  const bool made = full.Create() && full.StartDoc() && full.TextOut("x");
  EXPECT_FALSE(made && full.EndDoc());
  EXPECT_TRUE(full.failed());
}

// A page of a PDF as a PDF reader paints it, at 100 dots to the inch.
using Rendered = testing::PaintedPage;
Rendered render(const std::string& pdf) { return testing::paintPdfPage(pdf); }

// Colours are 0xRRGGBB, the form in which the painted page gives its pixels.
constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

// Two pixels: red on the left, blue on the right.
std::string redBlueBmp() {
  testing::BmpFile f;
  f.width = 2;
  f.height = 1;
  // BMP pixels are stored blue, green, red, so 0, 0, FF is red and FF, 0, 0 is blue. The last two
  // zeros pad the six bytes of the row to a multiple of four.
  f.pixels = testing::bytesOf({0, 0, 0xFF, 0xFF, 0, 0, 0, 0});
  return f.bytes();
}

// A page printer at 300 dots to the inch, 10 characters to the inch, whose documents are counted
// as they would go to the print server.
class BitmapOnPageTest : public PrintTest {
 protected:
  void open(const PrinterSettings& s) {
    pdf_ = dir_ + "/form.pdf";
    // Reset here because the tests open a new document for each case and check the count each
    // time.
    delivered_ = 0;
    printer_ = std::make_unique<Win_StdPrn>(pdf_, s);
    ASSERT_TRUE(printer_->Create()) << printer_->failure();
    // Takes the place of the real delivery; the empty string it returns reports no error, so
    // EndDoc can succeed.
    printer_->deliverTo([this](const std::string&, const std::string&) {
      ++delivered_;
      return std::string();
    });
    ASSERT_TRUE(printer_->StartDoc("Formularz"));
    SETLOCALPRINTER(printer_.get());
    SETDEVICE("PRINTER");
  }
  // Ends the document before the pointer is dropped. Delivery count and PDF are looked at only
  // after this call.
  void finish() {
    EXPECT_TRUE(printer_->EndDoc()) << printer_->failure();
    SETLOCALPRINTER(nullptr);
  }
  std::string pdf_;
  // The fixture owns the printer and the output functions hold just its address, so finish() must
  // come before open() puts another printer here.
  std::unique_ptr<Win_StdPrn> printer_;
  int delivered_ = 0;
};

PrinterSettings plainPage() {
  PrinterSettings s;
  s.fontSize = 12;
  s.cpi = 10;
  s.quality = 300;
  return s;
}

TEST_F(BitmapOnPageTest, DrawnScaledIntoItsCells) {
  struct Case {
    const char* name;
    double margins[4];
  };
  // The rectangle is in device units from the page's corner, as the record's margins do not move it.
  const Case cases[] = {{"no margins", {0, 0, 0, 0}}, {"margins", {10, 0, 15, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("FORMY/LOGO.BMP", redBlueBmp());
    PrinterSettings s = plainPage();
    std::copy(std::begin(c.margins), std::end(c.margins), s.margins);
    open(s);
    // Column and row count from 1: column 11 starts after 10 cells and row 5 after 4 lines. The
    // picture is 20 cells wide and 3 lines high.
    PRNDRAWBMP("\\FORMY\\LOGO.BMP", 11, 5, 20, 3);
    // 300 units to the inch at 10 characters to the inch make a cell of 30 units.
    const double cell = 30, line = printer_->lineHeight();
    finish();
    EXPECT_EQ(delivered_, 1);

    const Rendered page = render(pdf_);
    ASSERT_GT(page.width, 0);
    // In the page's pixels (a third of a device unit): left, top, right and bottom of the cells.
    const double left = 10 * cell / 3, top = std::floor(4 * line) / 3;
    // Top and height are each cut to whole device units before the division by three. Across, the
    // left edge is at 300 / 3 = 100 pixels and the right one 600 / 3 = 200 further, at 300.
    const double right = left + 20 * cell / 3, bottom = top + std::floor(3 * line) / 3;
    const double middle = (top + bottom) / 2, half = (left + right) / 2;
    // Points are taken two pixels inside or outside an edge, so rounding at the border does not
    // matter. Red must fill the left half and blue the right, with white on all four sides.
    EXPECT_EQ(page.at(left + 2, middle), kRed);
    EXPECT_EQ(page.at(half - 2, top + 2), kRed);
    EXPECT_EQ(page.at(half + 2, bottom - 2), kBlue);
    EXPECT_EQ(page.at(right - 2, middle), kBlue);
    EXPECT_EQ(page.at(left - 2, middle), kWhite);
    EXPECT_EQ(page.at(right + 2, middle), kWhite);
    EXPECT_EQ(page.at(half - 2, top - 2), kWhite);
    EXPECT_EQ(page.at(half + 2, bottom + 2), kWhite);
  }
}

TEST_F(BitmapOnPageTest, NothingOnThePageWithoutAPicture) {
  put("FORMY/LOGO.BMP", redBlueBmp());
  // Starts with the right two letters, so it is the zeroed header after them that has to be turned
  // down.
  put("FORMY/ZLY.BMP", "BM" + std::string(200, '\0'));
  struct Case {
    const char* name;
    const char* file;
    double column, row, width, height;
  };
  // Far beyond any integer type, so the position has to be judged while it is still a
  // floating-point number; converting it first would be undefined.
  const double huge = 1e300;
  const Case cases[] = {
      {"a missing file", "\\FORMY\\BRAK.BMP", 1, 1, 10, 10},
      {"a file that holds no picture", "\\FORMY\\ZLY.BMP", 1, 1, 10, 10},
      {"a folder", "\\FORMY", 1, 1, 10, 10},
      {"no width", "\\FORMY\\LOGO.BMP", 1, 1, 0, 10},
      {"a negative height", "\\FORMY\\LOGO.BMP", 1, 5, 10, -3},
      {"right of the page", "\\FORMY\\LOGO.BMP", 1000, 1, 10, 10},
      {"below the page", "\\FORMY\\LOGO.BMP", 1, huge, 10, 10},
      {"left of the page", "\\FORMY\\LOGO.BMP", -huge, 1, 10, 10},
      {"no number", "\\FORMY\\LOGO.BMP", std::nan(""), 1, 10, 10},
      {"endless", "\\FORMY\\LOGO.BMP", 1, 1, HUGE_VAL, 10},
      {"over the page and far past any page", "\\FORMY\\LOGO.BMP", -huge, -huge, 10 * huge, 10 * huge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open(plainPage());
    PRNDRAWBMP(c.file, c.column, c.row, c.width, c.height);
    // A picture that cannot be drawn is skipped and does not count as a printer failure, so the
    // rest of a report could still print.
    EXPECT_FALSE(printer_->failed()) << printer_->failure();
    finish();
    EXPECT_EQ(delivered_, 0);  // an empty document is dropped
    EXPECT_TRUE(render(pdf_).blank());
  }
}

TEST_F(PrintTest, NoPictureOnARawPrinterNorInAPrintFile) {
  put("LOGO.BMP", redBlueBmp());
  testing::SpoolLog log;
  Win_DOTPrn raw("LPT1", PrinterSettings{}, std::make_unique<testing::ScriptedSpool>(log));
  ASSERT_TRUE(raw.Create());
  ASSERT_TRUE(raw.StartDoc());
  SETLOCALPRINTER(&raw);
  SETDEVICE("PRINTER");
  WINDEVOUT("A");
  const std::string before = log.bytes;
  PRNDRAWBMP("LOGO.BMP", 1, 1, 10, 10);
  WINDEVOUT("B");
  // B follows directly on what was there before, so the picture sent no byte, not even a line end
  // or a position.
  EXPECT_EQ(log.bytes, before + "B");
  EXPECT_FALSE(raw.failed());
  SETLOCALPRINTER(nullptr);

  // A print file: no printer object at all, and no word to the user either.
  std::string file;
  // The target receives the text in place of a printer and returns true to say it was taken.
  setPrintTarget([&file](std::string_view text) {
    file.append(text);
    return true;
  });
  WINDEVOUT("A");
  PRNDRAWBMP("LOGO.BMP", 1, 1, 10, 10);
  WINDEVOUT("B");
  // The target refers to the local string, so it is removed before that string goes out of scope.
  setPrintTarget(nullptr);
  EXPECT_EQ(file, "AB");
}

}  // namespace
}  // namespace kvor
