// Printing print files again: a range of pages of a five-page file on a raw printer (its bytes) and
// on a page printer of a private print server (its PDF read back page by page), the density of a
// long first line, a read failing midway, and files a report never writes (a lone FF, a very long
// line).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>

#include "cups_fixture.h"
#include "kvor/print/device_output.h"
#include "kvor/print/print_files.h"
#include "kvor/print/print_server.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_list.h"
#include "kvor/print/printer_record.h"
#include "printers_fixture.h"
#include "rt/cp852_literal.h"
#include "rt/variables.h"
#include "support/private_cups.h"
#include "term/keys.h"

namespace kvor {
namespace {

using namespace rt::cp852_literals;
using testing::PrintersTest;

// A print file as a report writes it: an empty first row, lines ended by CR LF, pages by FF CR.
std::string pages(int count, const std::string& firstLine = {}) {
  std::string text = "\r\n";
  if (!firstLine.empty()) text += firstLine + "\r\n";
  for (int p = 1; p <= count; ++p) {
    const std::string n = std::to_string(p);
    text += "Strona " + n + " wiersz 1\r\nStrona " + n + " wiersz 2\f\r";
  }
  return text;
}

// Bytes with their control bytes spelled out, for a failure message.
std::string visible(const std::string& bytes) {
  std::string out;
  for (const char c : bytes.substr(0, 300)) {
    const auto u = static_cast<unsigned char>(c);
    out += u < 32 ? "<" + std::to_string(u) + ">" : std::string(1, c);
  }
  return out;
}

// The reader of a text that fails with a read fault once `failAt` bytes are given, a few at a time.
PrintFileReader textReader(const std::string& text, size_t failAt = std::string::npos) {
  auto at = std::make_shared<size_t>(0);
  return [text, failAt, at](char* buffer, size_t size) -> os::Result<size_t> {
    if (*at >= failAt) return {0, os::dos::kReadFault};
    const size_t n = std::min({size, size_t{7}, text.size() - *at, failAt - *at});
    text.copy(buffer, n, *at);
    *at += n;
    return {n, 0};
  };
}

class ReprintOnARawPrinter : public PrintersTest {
 protected:
  void SetUp() override {
    PrintersTest::SetUp();
    rt::Variables::declareGlobal("DIRINST") = rt::Value("\\QZ\\INSTAL\\");
    // Init Esc @, line end CR LF, page end FF, 10 CPI DC2, 12 CPI Esc M, 17 CPI SI.
    put("QZ/INSTAL/PRINTERS.CFG",
        "5,5,5,5,5,6,7,8,9\r\nNazwa,Opis,Init,Stop,Nowa linia,Nowa strona,10 CPI,12 CPI,17 CPI\r\n"
        "IGLA,Igłowa,27 64,,13 10,12,18,27 77,15\r\n");
    server_.printers = {"Igla"};
    rt::Value r = record("Igla", true, 1);
    r.array()->at(2) = rt::Value("IGLA");
    r.array()->at(5) = rt::Value(true);  // paper fed by itself: no question
    r.array()->at(6) = rt::Value(false);
    useList({r});
    ASSERT_EQ(PRNSGETDEFAULT(), 1);
  }
  void TearDown() override {
    WINENDPRN();
    PrintersTest::TearDown();
  }
  const std::string& printed() const { return server_.raw.bytes; }
};

constexpr const char* kStart = "\x1b@\r\n";  // the driver's init, then row 1

TEST_F(ReprintOnARawPrinter, PageRanges) {
  struct Case {
    const char* name;
    std::string file;
    int from, to;
    std::string bytes;
  };
  const std::string five = pages(5);
  const Case cases[] = {
      {"pages 2 to 3: a new sheet between them, none before", five, 2, 3,
       std::string(kStart) +
           "\x12Strona 2 wiersz 1\r\nStrona 2 wiersz 2\f\r\nStrona 3 wiersz 1\r\nStrona 3 wiersz 2\r\n\x12"},
      {"the first page", five, 1, 1,
       std::string(kStart) + "\x12Strona 1 wiersz 1\r\nStrona 1 wiersz 2\r\n\x12"},
      {"the last page", five, 5, 5,
       std::string(kStart) + "\x12Strona 5 wiersz 1\r\nStrona 5 wiersz 2\r\n\x12"},
      {"past the end: the file's last page end feeds no sheet", five, 4, 9999,
       std::string(kStart) +
           "\x12Strona 4 wiersz 1\r\nStrona 4 wiersz 2\f\r\nStrona 5 wiersz 1\r\nStrona 5 wiersz 2\x12"},
      {"a range beyond the file", five, 7, 8, std::string(kStart) + "\x12\x12"},
      {"a 120-column first line: the density for it first", pages(2, std::string(120, '=')), 1, 1,
       std::string(kStart) + "\x0f" + std::string(120, '=') +
           "\r\nStrona 1 wiersz 1\r\nStrona 1 wiersz 2\r\n\x12"},
      {"an FF without CR is no page end", "\r\nA\fB\r\nC\f\rD\r\n", 1, 1,
       std::string(kStart) + "\x12"
                             "A\fB\r\nC\r\n\x12"},
      {"the page after it", "\r\nA\fB\r\nC\f\rD\r\n", 2, 2,
       std::string(kStart) + "\x12"
                             "D\r\n\x12"},
      {"lines ended by LF alone", "\nA\nB\f\rC\n", 2, 2,
       std::string(kStart) + "\x12"
                             "C\r\n\x12"},
      {"a 200 kB line prints whole", "\r\n" + std::string(200000, 'x') + "\f\rP2\r\n", 1, 1,
       std::string(kStart) + "\x0f" + std::string(200000, 'x') + "\r\n\x12"},
      // The reader gives a line this long in pieces; the page end falls right on the first piece's end.
      {"a page end at a long line's piece edge",
       std::string(262143, 'x') + "\f\r" + std::string(200000, 'y') + "\r\n", 2, 2,
       std::string(kStart) + "\x0f" + std::string(200000, 'y') + "\r\n\x12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.raw.bytes.clear();
    SETDEVICE("PRINTER");
    PRNPAGESP(textReader(c.file), c.from, c.to, "PIEC.PRN");
    EXPECT_TRUE(printed() == c.bytes) << visible(printed()) << "\n" << visible(c.bytes);
    EXPECT_TRUE(server_.raw.closed);
    EXPECT_EQ(installedPrinter(), nullptr);
  }
}

// A read failing in the middle of page 3: the pages before it stay printed, the user is told, and
// the document is ended and the printer closed.
TEST_F(ReprintOnARawPrinter, ReadFailingMidway) {
  const std::string five = pages(5);
  const size_t failAt = five.find("Strona 3 wiersz 2");
  script().untilScreenShows("Błąd odczytu: Błąd odczytu.").key(term::K_ENTER);
  SETDEVICE("PRINTER");
  PRNPAGESP(textReader(five, failAt), 2, 5, "PIEC.PRN");
  EXPECT_EQ(printed(), std::string(kStart) +
                           "\x12Strona 2 wiersz 1\r\nStrona 2 wiersz 2\f\r\nStrona 3 wiersz 1\r\n\x12");
  EXPECT_TRUE(server_.raw.closed);
  EXPECT_EQ(installedPrinter(), nullptr);
}

// The range is asked, the device goes back to the screen and no closing line is printed.
TEST_F(ReprintOnARawPrinter, TheRangeAskedOfTheUser) {
  put("PIEC.PRN", pages(5));
  script()
      .untilScreenShows("Wydruk stron zbioru: PIEC.PRN")
      .untilScreenShows("od strony")
      .untilScreenShows("do strony")
      .text("3")
      .key(term::K_ENTER)
      .text("3")
      .key(term::K_ENTER);
  PRNPAGES("PIEC.PRN");
  EXPECT_EQ(printed(), std::string(kStart) + "\x12Strona 3 wiersz 1\r\nStrona 3 wiersz 2\r\n\x12");
  EXPECT_EQ(outputDevice(), "SCREEN");
  EXPECT_FALSE(rt::Variables::exists("NIEDRUKKOM"));

  // Esc in the range dialog prints nothing; the second argument prints every page unasked.
  server_.raw = {};
  script().untilScreenShows("Wydruk stron zbioru: PIEC.PRN").key(term::K_ESC);
  PRNPAGES("PIEC.PRN");
  EXPECT_FALSE(server_.raw.opened);
  PRNPAGES("PIEC.PRN", rt::Value(true));
  EXPECT_NE(printed().find("Strona 1 wiersz 1"), std::string::npos);
  EXPECT_NE(printed().find("Strona 5 wiersz 2"), std::string::npos);
}

// A file that cannot be read as a print file is told, and the printer is not even opened.
TEST_F(ReprintOnARawPrinter, FilesThatCannotBeOpened) {
  ASSERT_EQ(os::makeDirectory("\\KATALOG.PRN"), 0);
  ASSERT_EQ(mkfifo((dir_ + "/KOLEJKA.PRN").c_str(), 0600), 0);
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"BRAK.PRN", "Brak dostępu do zbioru: BRAK.PRN"},
      {"KATALOG.PRN", "Brak dostępu do zbioru: KATALOG.PRN"},
      {"KOLEJKA.PRN", "Brak dostępu do zbioru: KOLEJKA.PRN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    script().untilScreenShows(c.message).key(term::K_ENTER);
    PRNPAGES(c.file, rt::Value(true));
    EXPECT_EQ(script().pendingSteps(), 0u);
    EXPECT_FALSE(server_.raw.opened);
  }
}

// The page printer of a real print server: pages 2 and 3 of five arrive as a PDF of two pages,
// each holding its own page of the file, their 120-column lines whole on one line each.
class ReprintOnAPrintServer : public testing::CupsTest {
 protected:
  ReprintOnAPrintServer() : CupsTest({"Laser"}) {}
  void SetUp() override {
    CupsTest::SetUp();
    if (!serverUp()) return;
    rt::Value r = newPrinterRecord();
    r.array()->at(1) = r.array()->at(11) = rt::Value("Laser");
    r.array()->at(5) = rt::Value(true);
    printerList() = rt::arrayOf({r});
    PRNSGETDEFAULT();
  }
  void TearDown() override {
    WINENDPRN();
    CupsTest::TearDown();
  }
};

TEST_F(ReprintOnAPrintServer, TwoPagesOfFiveArriveAsTwoSheets) {
  std::string five;
  for (int p = 1; p <= 5; ++p) {
    const std::string n = std::to_string(p);
    five += (p == 1 ? "\r\n" : "") + ("Naglowek " + n + " ") + std::string(110, '-') + "#\r\n";
    five += "Strona " + n + " wiersz 1\r\nStrona " + n + " wiersz 2\f\r";
  }
  SETDEVICE("PRINTER");
  PRNPAGESP(textReader(five), 2, 3, "PIEC.PRN");
  EXPECT_FALSE(printerFailed());
  const std::vector<std::string> jobs = cups_->jobs(1);
  ASSERT_EQ(jobs.size(), 1u) << cups_->log();
  const std::string text = kvor_test::PrivateCups::pdfText(jobs[0]);
  // The text tool ends every page with a form feed.
  std::vector<std::string> sheets;
  for (size_t at = 0, ff; (ff = text.find('\f', at)) != std::string::npos; at = ff + 1)
    sheets.push_back(text.substr(at, ff - at));
  ASSERT_EQ(sheets.size(), 2u) << text;
  for (int s = 0; s < 2; ++s) {
    const std::string n = std::to_string(s + 2);
    SCOPED_TRACE(n);
    const std::string& sheet = sheets[size_t(s)];
    EXPECT_NE(sheet.find("Naglowek " + n + " " + std::string(110, '-') + "#"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("Strona " + n + " wiersz 1"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("Strona " + n + " wiersz 2"), std::string::npos) << sheet;
    EXPECT_EQ(sheet.find("Strona " + std::to_string(s == 0 ? 3 : 2)), std::string::npos) << sheet;
  }
  EXPECT_EQ(text.find("Strona 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("Strona 4"), std::string::npos) << text;
}

}  // namespace
}  // namespace kvor

namespace kvor {
namespace {

// A page filled by rows goes on on a new sheet, the file's own page end then coming later.
TEST_F(ReprintOnARawPrinter, AFullSheetGoesOnOnANewOne) {
  PRNCONFGET(3, rt::Value(4));  // rows 0 to 3
  SETDEVICE("PRINTER");
  PRNPAGESP(textReader("\r\nA\r\nB\r\nC\r\nD\r\nE\f\rF\r\n"), 1, 1, "PELNA.PRN");
  EXPECT_EQ(visible(printed()), visible(std::string(kStart) + "\x12"
                                                              "A\r\nB\r\nC\r\n\f\r\nD\r\nE\r\n\x12"));
}

class WholeFilePrint : public PrintersTest {
 protected:
  void SetUp() override {
    PrintersTest::SetUp();
    server_.printers = {"Laser", "Biuro"};
    server_.defaultPrinter = "Biuro";
  }
  void TearDown() override {
    WINENDPRN();
    PrintersTest::TearDown();
  }
  // The text of the PDF the server was sent, page by page.
  std::vector<std::string> sentPages() {
    put("sent.pdf", server_.pdfBytes);
    const std::string text = kvor_test::PrivateCups::pdfText(dir_ + "/sent.pdf");
    std::vector<std::string> sheets;
    for (size_t at = 0, ff; (ff = text.find('\f', at)) != std::string::npos; at = ff + 1)
      sheets.push_back(text.substr(at, ff - at));
    return sheets;
  }
};

// The printer is chosen on the spot, preset to the server's default; it stays the current printer,
// with a record of defaults.
TEST_F(WholeFilePrint, OnAPrinterChosenOnTheSpot) {
  put("CALY.PRN", pages(3));
  // The record in force before was a raw printer's.
  PRNCONFGET(22, rt::Value(1));
  script().untilScreenShows("Wybór drukarki").untilScreenShows("Drukarka: [Biuro").key(term::K_ENTER);
  PRINTFILE("CALY.PRN");
  EXPECT_EQ(server_.pdfPrinter, "Biuro");
  EXPECT_EQ(server_.pdfTitle, "CALY.PRN");
  const std::vector<std::string> sheets = sentPages();
  ASSERT_EQ(sheets.size(), 3u);
  for (int p = 1; p <= 3; ++p) {
    const std::string n = std::to_string(p);
    EXPECT_NE(sheets[size_t(p - 1)].find("Strona " + n + " wiersz 1"), std::string::npos)
        << sheets[size_t(p - 1)];
    EXPECT_NE(sheets[size_t(p - 1)].find("Strona " + n + " wiersz 2"), std::string::npos)
        << sheets[size_t(p - 1)];
  }
  EXPECT_EQ(GETDEFPRINTERNAME(), "Biuro");
  EXPECT_EQ(PRNCONFGET(22).numOr(-1), 0);
  EXPECT_EQ(outputDevice(), "SCREEN");
  EXPECT_EQ(installedPrinter(), nullptr);

  // Another printer of the list.
  server_.pdfPrinter.clear();
  script()
      .untilScreenShows("Drukarka: [Biuro")
      .key(term::K_SPACE)
      .untilScreenShows("Laser")
      .key(term::K_UP)
      .key(term::K_ENTER)
      .untilScreenShows("Drukarka: [Laser")
      .key(term::K_ENTER);
  PRINTFILE("CALY.PRN");
  EXPECT_EQ(server_.pdfPrinter, "Laser");
  EXPECT_EQ(GETDEFPRINTERNAME(), "Laser");
}

TEST_F(WholeFilePrint, NothingPrintedWithoutFileOrPrinter) {
  put("CALY.PRN", pages(1));
  script().untilScreenShows("Brak zbioru: BRAK.PRN").key(term::K_ENTER);
  PRINTFILE("BRAK.PRN");
  script()
      .untilScreenShows("Wybór drukarki")
      .key(term::K_ESC)
      .untilScreenShows("Rezygnacja z wydruku.")
      .key(term::K_ENTER)
      .untilScreenShows("Błąd podczas przygotowania drukarki do wydruku.")
      .key(term::K_ENTER);
  PRINTFILE("CALY.PRN");
  server_.printers.clear();
  script()
      .untilScreenShows("Brak możliwości wykonania wydruku - brak zainstalowanych drukarek.")
      .key(term::K_ENTER)
      .untilScreenShows("Błąd podczas przygotowania drukarki do wydruku.")
      .key(term::K_ENTER);
  PRINTFILE("CALY.PRN");
  EXPECT_TRUE(server_.pdfPrinter.empty());
}

}  // namespace
}  // namespace kvor
