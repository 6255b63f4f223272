// The print stack is opened only when printing needs it: a module that is missing or is no library
// stops the printout with a message naming it, every later attempt says the same, and once the
// module is found again the next printout goes out as usual.
#include "kvor/print/print_backend.h"

#include <gtest/gtest.h>

#include <fstream>

#include "kvor/print/page_printer.h"
#include "kvor/print/print_server.h"
#include "kvor/print/printer_fonts.h"
#include "pdf_reading.h"
#include "print_fixture.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

class PrintBackendTest : public testing::PrintTest {
 protected:
  void TearDown() override {
    usePrintBackendAt("");
    installPrintServer(nullptr);
    PrintTest::TearDown();
  }
  // Prints one word into a PDF; "" or the printer's failure.
  std::string printWord(const std::string& file, const std::string& word) {
    Win_StdPrn printer(file, PrinterSettings{});
    if (!printer.Create() || !printer.StartDoc("Cennik") || !printer.TextOut(word) || !printer.EndDoc())
      return printer.failure();
    return "";
  }
};

TEST_F(PrintBackendTest, AModuleThatCannotBeOpenedIsNamedAndLaterAttemptsSayTheSame) {
  const std::string notALibrary = dir_ + "/not_a_library.so";
  std::ofstream(notALibrary) << "to nie jest biblioteka\n";
  for (const std::string& module : {dir_ + "/missing.so", notALibrary}) {
    SCOPED_TRACE(module);
    usePrintBackendAt(module);
    installPrintServer(nullptr);
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::string failure = printWord(dir_ + "/out.pdf", "Cennik");
      EXPECT_EQ(failure.find("Nie można załadować biblioteki wydruków "_cp852 + module + " ("), 0u)
          << failure;
      EXPECT_NE(failure.find("drukowanie jest niedostępne"_cp852), std::string::npos) << failure;

      // The printers are looked up through the same module: none, and the same reason.
      EXPECT_TRUE(printServer().printers().empty());
      EXPECT_EQ(printServer().error(), failure);
      std::unique_ptr<RawSpool> spool = printServer().rawSpool();
      EXPECT_FALSE(spool->open("Laser"));
      EXPECT_EQ(spool->error(), failure);
      // Without fonts to choose from, the page printer's own standard one is offered.
      EXPECT_EQ(monospaceFamily("DejaVu Sans Mono"), "DejaVu Sans Mono");
      EXPECT_FALSE(OKFONT("DejaVu Sans Mono"));
    }
  }

  usePrintBackendAt("");
  installPrintServer(nullptr);
  const std::string pdf = dir_ + "/after.pdf";
  ASSERT_EQ(printWord(pdf, "Cennik"), "");
  EXPECT_NE(testing::findPdfWord(testing::readPdfWords(pdf), "Cennik"), nullptr);
  EXPECT_TRUE(OKFONT("DejaVu Sans Mono"));
}

}  // namespace
}  // namespace kvor
