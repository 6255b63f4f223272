#include "kvor/print/spreadsheet_export.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "kvor/print/export_state.h"
#include "kvor/print/sheet_writer.h"
#include "report_fixture.h"
#include "rt/cp852_literal.h"
#include "support/python.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using testing::ReportTest;

class SpreadsheetExportTest : public ReportTest {
 protected:
  void TearDown() override {
    useSheetModuleAt("");
    installSpreadsheetExport(nullptr);
    setSpreadsheetRow(0);
    ReportTest::TearDown();
  }
  // Every cell of the workbook as openpyxl reads it: coordinate, kind, value, font and size.
  std::string readBack(const std::string& relative) {
    const std::optional<std::string> python = kvor_test::pythonWith("openpyxl");
    if (!python) return "no python3 with openpyxl";
    const std::string script =
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "print(ws.title)\n"
        "for row in ws.iter_rows():\n"
        "  for c in row:\n"
        "    if c.value is not None: print(c.coordinate, type(c.value).__name__, repr(c.value), c.font.name, "
        "c.font.sz)\n";
    const std::string command = "'" + *python + "' -c '" + script + "' '" + dir_ + "/" + relative + "'";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[4096];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
    return out;
  }
};

// The report's output as the device output hands it over: an array line becomes cells of its row,
// a text line an empty row; numbers by the same rule as the XML file, "=" never a formula.
TEST_F(SpreadsheetExportTest, WorkbookReadBack) {
  TOleDrvr driver;
  ASSERT_TRUE(driver.New().Create());
  driver.SetFont(rt::Value("DejaVu Sans"));
  driver.SetSize(rt::Value(10));
  installSpreadsheetExport(&driver);
  setSpreadsheetRow(1);
  SETDEVICE("PRINTER");
  EXCELDEVOUT(rt::arrayOf({rt::Value("Kod"), rt::Value("12,50"), rt::Value("-5")}));
  WINDEVOUT("wiersz tekstu");
  EXCELDEVOUT(rt::arrayOf({rt::Value("=SUMA(A1)"), rt::Value("Zażółć gęślą"_cp852), rt::Value("00123")}));
  EXCELDEVOUT(rt::arrayOf({rt::Value("1.234,5"),
                           rt::Value(std::string("a\x01"
                                                 "b",
                                                 3)),
                           rt::Value("0,5")}));
  SETDEVICE("SCREEN");
  installSpreadsheetExport(nullptr);
  EXPECT_EQ(spreadsheetRow(), 5);
  ASSERT_EQ(saveWorkbook(*driver.oWorkBook, driver.cFont, driver.iSize, "ARKUSZ.xlsx"), 0);
  EXPECT_EQ(readBack("ARKUSZ.xlsx"),
            "Arkusz1\n"
            "A1 str 'Kod' DejaVu Sans 10.0\n"
            "B1 float 12.5 DejaVu Sans 10.0\n"
            "C1 int -5 DejaVu Sans 10.0\n"
            "A3 str ' SUMA(A1)' DejaVu Sans 10.0\n"
            "B3 str 'Zażółć gęślą' DejaVu Sans 10.0\n"
            "C3 str '00123' DejaVu Sans 10.0\n"
            "A4 str '1.234,5' DejaVu Sans 10.0\n"
            "B4 str 'ab' DejaVu Sans 10.0\n"
            "C4 float 0.5 DejaVu Sans 10.0\n");
  // Nothing is left beside the file under the temporary name.
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.path().extension() == ".TMP";
  EXPECT_EQ(files, 0);
}

// The spreadsheet library is opened only when a workbook is saved: a module that is missing or is no
// library fails the save with a message naming it (nothing left behind), every later save says the
// same, and once the module is found again the workbook is written as usual.
TEST_F(SpreadsheetExportTest, AModuleThatCannotBeOpenedIsNamedAndTheNextSaveTriesAgain) {
  Workbook book;
  book.cells[{1, 1}] = "Cennik";
  book.cells[{1, 2}] = "12,50";
  const std::string notALibrary = dir_ + "/not_a_library.so";
  std::ofstream(notALibrary) << "to nie jest biblioteka\n";
  for (const std::string& module : {dir_ + "/missing.so", notALibrary}) {
    SCOPED_TRACE(module);
    useSheetModuleAt(module);
    for (int attempt = 0; attempt < 2; ++attempt) {
      const std::string failure = writeSheet(dir_ + "/direct.xlsx", {}, "Arial", 12);
      EXPECT_EQ(failure.find("Nie można załadować biblioteki arkuszy "_cp852 + module + " ("), 0u) << failure;
      EXPECT_EQ(failure.back(), ')') << failure;
      script_->untilScreenShows("Nie udało się zapisać arkusza ARKUSZ.xlsx")
          .untilScreenShows("Nie można załadować biblioteki arkuszy")
          .key(term::K_ENTER);
      EXPECT_NE(saveWorkbook(book, "Arial", 12, "ARKUSZ.xlsx"), 0);
      EXPECT_EQ(script_->pendingSteps(), 0u);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/ARKUSZ.xlsx"));
  for (const auto& e : std::filesystem::directory_iterator(dir_)) EXPECT_NE(e.path().extension(), ".TMP");

  useSheetModuleAt("");
  ASSERT_EQ(saveWorkbook(book, "Arial", 12, "ARKUSZ.xlsx"), 0);
  EXPECT_EQ(readBack("ARKUSZ.xlsx"),
            "Arkusz1\n"
            "A1 str 'Cennik' Arial 12.0\n"
            "B1 float 12.5 Arial 12.0\n");
}

// A workbook with unsaved cells is never dropped without the user's word: "Zapis" saves it under the
// chosen name, "Porzucenie zmian" and Esc drop it; each ends the questions.
TEST_F(SpreadsheetExportTest, QuitAsksUntilSavedOrGivenUp) {
  struct Case {
    const char* name;
    std::vector<int> keys;  // at the question
    bool saved;
  };
  const Case cases[] = {
      {"save", {term::K_RIGHT, term::K_ENTER}, true},
      {"give up", {term::K_RIGHT, term::K_RIGHT, term::K_ENTER}, false},
      {"escape", {term::K_ESC}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ + "/Raport.xlsx");
    TOleDrvr driver;
    driver.New();
    driver.documentName = "Raport";
    driver.SetCell(1, 1, "1");
    script_->untilScreenShows("Arkusz nie został zapamiętany.");
    for (const int key : c.keys) script_->key(key);
    if (c.saved)
      script_->untilScreenShows("Zapisz jako: Raport.xlsx")
          .key(term::K_ENTER)
          .untilScreenShows("Nazwa pliku")
          .key(term::K_ENTER);
    driver.Quit();
    EXPECT_EQ(script_->pendingSteps(), 0u);
    EXPECT_FALSE(driver.lInitOle);
    EXPECT_FALSE(driver.oWorkBook.has_value());
    EXPECT_EQ(std::filesystem::exists(dir_ + "/Raport.xlsx"), c.saved);
  }
}

}  // namespace
}  // namespace kvor
