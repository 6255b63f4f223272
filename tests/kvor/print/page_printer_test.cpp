#include "kvor/print/page_printer.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <regex>

#include "print_fixture.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using testing::PrintTest;

struct Word {
  int page;
  double xMin, yMin, xMax, yMax;
  std::string text;  // UTF-8
};

// The words of a PDF with their boxes in points, as a PDF reader sees them.
std::vector<Word> readPdf(const std::string& file) {
  std::vector<Word> words;
  FILE* pipe = popen(("pdftotext -bbox '" + file + "' - 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return words;
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  pclose(pipe);
  const std::regex item(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  int page = 0;
  for (auto it = std::sregex_iterator(out.begin(), out.end(), item); it != std::sregex_iterator(); ++it) {
    if ((*it)[0].str() == "<page ") {
      ++page;
      continue;
    }
    words.push_back(
        {page, std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), std::stod((*it)[4]), (*it)[5]});
  }
  return words;
}

const Word* find(const std::vector<Word>& words, const std::string& text) {
  for (const Word& w : words) {
    if (w.text == text) return &w;
  }
  return nullptr;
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
    WINDEVOUT("~~W20   abcdefghij~~W10   ~~NL    ");
    WINDEVOUT("ĄĆĘŁŃÓŚŹŻ~~NP    Strona"_cp852);
    ASSERT_TRUE(printer.EndDoc()) << printer.failure();
    SETLOCALPRINTER(nullptr);

    const std::vector<Word> words = readPdf(file);
    const double left = 10 / 25.4 * 72, cell = 7.2, line = printer.lineHeight() * 72 / 300;
    const Word* title = find(words, "Cennik");
    const Word* bold = find(words, "Zażółć");
    const Word* row2 = find(words, "gęślą");
    const Word* narrow = find(words, "abcdefghij");
    const Word* capitals = find(words, "ĄĆĘŁŃÓŚŹŻ");
    const Word* page2 = find(words, "Strona");
    ASSERT_TRUE(title && bold && row2 && narrow && capitals && page2);
    EXPECT_NEAR(title->xMin, left, 0.5);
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
    EXPECT_EQ(Win_StdPrn("x.pdf", s).CharPrnWidth(c.n), c.token);
  }
}

TEST_F(PrintTest, PagePrinterFailures) {
  Win_StdPrn missing(dir_ + "/no/such/folder/out.pdf", a4());
  EXPECT_FALSE(missing.Create());
  EXPECT_NE(missing.failure().find("no/such/folder"), std::string::npos);
  EXPECT_FALSE(missing.StartDoc());
  EXPECT_FALSE(missing.TextOut("x"));

  Win_StdPrn unstarted(dir_ + "/a.pdf", a4());
  ASSERT_TRUE(unstarted.Create());
  EXPECT_FALSE(unstarted.TextOut("x"));

  // The disk is full: the document cannot be finished, and the printout is not called done.
  Win_StdPrn full("/dev/full", a4());
  const bool made = full.Create() && full.StartDoc() && full.TextOut("x");
  EXPECT_FALSE(made && full.EndDoc());
  EXPECT_TRUE(full.failed());
}

}  // namespace
}  // namespace kvor
