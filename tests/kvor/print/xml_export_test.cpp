/*
 * Runs whole exports to an Excel XML spreadsheet and compares the resulting file byte for byte
 * with expected text built from a fixed head, the rows under test and a fixed tail. It also covers
 * files that cannot be opened and the hand-over of a finished file to an outside program. Messages
 * and prompts are answered by a key script that has to be queued before the call that shows them,
 * and a pending count of zero proves that they all appeared. The outside program is a small shell
 * script that records its arguments; it runs detached, so its result is polled for.
 */
#include "kvor/print/xml_export.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "kvor/print/export_state.h"
#include "report_fixture.h"
#include "rt/cp852_literal.h"
#include "support/python.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using testing::ReportTest;

constexpr const char* kRow = R"(<Row ss:AutoFitHeight="0" ss:Height="12.8409">)";

// Ends each line with CR LF, the last one too, so that pieces can be joined with a plain + and
// still match the file exactly.
std::string crlf(std::initializer_list<std::string> lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\r\n";
  return out;
}

const std::string kHead = crlf({
    R"(<?xml version="1.0" encoding="utf-8"?>)",
    R"(<?mso-application progId="Excel.Sheet" ?>)",
    "<Workbook",
    R"(xmlns:c="urn:schemas-microsoft-com:office:component:spreadsheet")",
    R"(xmlns:html="http://www.w3.org/TR/REC-html40")",
    R"(xmlns:o="urn:schemas-microsoft-com:office:office")",
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")",
    R"(xmlns="urn:schemas-microsoft-com:office:spreadsheet")",
    R"(xmlns:x2="http://schemas.microsoft.com/office/excel/2003/xml")",
    R"(xmlns:ss="urn:schemas-microsoft-com:office:spreadsheet")",
    R"(xmlns:x="urn:schemas-microsoft-com:office:excel">)",
    R"(<OfficeDocumentSettings xmlns="urn:schemas-microsoft-com:office:office" />)",
    R"(<ExcelWorkbook xmlns="urn:schemas-microsoft-com:office:excel" />)",
    R"(<ss:Worksheet ss:Name="Arkusz1">)",
    R"(<Table ss:StyleID="ta1">)",
});

// The closing part begins with an empty row, so a finished file has one more row than the report
// put out.
const std::string kTail = crlf({kRow, "</Row>", "</Table>", "</ss:Worksheet>", "</Workbook>"});

class XmlExportTest : public ReportTest {
 protected:
  // Drops the installed driver before the base class cleans up, in case a test ended early and
  // left one in place.
  void TearDown() override {
    installXmlExport(nullptr);
    ReportTest::TearDown();
  }
  // Runs `output` as a report's device output into the file and closes it.
  void exportTo(const std::string& file, const std::function<void()>& output) {
    // The driver lives only as long as this call, while installXmlExport keeps it reachable for
    // the device routines. It must therefore be installed before the printer device is selected
    // and taken out again before returning. Callers read the file only after Destroy, when the
    // tail has been written.
    TXMLDrvr driver;
    driver.New().Create(rt::Value(file));
    installXmlExport(&driver);
    SETDEVICE("PRINTER");
    output();
    SETDEVICE("SCREEN");
    driver.Destroy();
    installXmlExport(nullptr);
  }
  // A program that writes its arguments, one a line, into seen.txt.
  void writeHelper() {
    {
      // The script writes to seen.tmp and then renames it to seen.txt. A poller that finds
      // seen.txt thus finds it complete, not half written.
      std::ofstream helper(dir_ + "/pokaz");
      helper << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir_ << "/seen.tmp'\nmv '" << dir_ << "/seen.tmp' '"
             << dir_ << "/seen.txt'\n";
    }
    // Without the execute permission the script could not be started as a program.
    std::filesystem::permissions(dir_ + "/pokaz", std::filesystem::perms::owner_all);
  }
  // The file a detached program writes, once it is there.
  std::string awaitFile(const std::string& relative) {
    // Polls every 10 ms, up to 3000 times, so about 30 seconds at the longest. After that it reads
    // on regardless, and the caller's comparison decides.
    for (int i = 0; i < 3000 && !std::filesystem::exists(dir_ + "/" + relative); ++i) usleep(10000);
    return slurp(relative);
  }
  // Checks that the file is well-formed, not that it follows a spreadsheet schema. A missing
  // xmllint also gives false, since the shell then returns a non-zero status.
  bool xmllintAccepts(const std::string& relative) {
    return std::system(("xmllint --noout '" + dir_ + "/" + relative + "'").c_str()) == 0;
  }
};

TEST_F(XmlExportTest, GoldenFileOfASmallReport) {
  exportTo("RAPORT.XML", [] {
    WINDEVOUT("Nagłówek raportu"_cp852);
    EXCELDEVOUT(rt::arrayOf({rt::Value("Kod"), rt::Value("12,50")}));
    EXCELDEVOUT(rt::arrayOf({rt::Value("-5"), rt::Value("Zażółć"_cp852)}));
  });
  // The WINDEVOUT text does not reach the file: it leaves just the empty row at the start. Each
  // EXCELDEVOUT array becomes one row with a cell for each element. Text goes in as CP852 and is
  // expected back as UTF-8, the encoding the head declares.
  const std::string expected =
      kHead +
      crlf({kRow, "</Row>", kRow, "<Cell>", R"(<Data ss:Type="String">Kod</Data>)", "</Cell>", "<Cell>",
            R"(<Data ss:Type="Number">12.50</Data>)", "</Cell>", "</Row>", kRow, "<Cell>",
            R"(<Data ss:Type="Number">-5</Data>)", "</Cell>", "<Cell>",
            R"(<Data ss:Type="String">Zażółć</Data>)", "</Cell>", "</Row>"}) +
      kTail;
  EXPECT_EQ(slurp("RAPORT.XML"), expected);
  EXPECT_TRUE(xmllintAccepts("RAPORT.XML"));
}

TEST_F(XmlExportTest, ReportWithoutArrayOutputHasTheHeadOneEmptyRowAndTheEnd) {
  exportTo("PUSTY.XML", [] {});
  EXPECT_EQ(slurp("PUSTY.XML"), kHead + kTail);
  EXPECT_TRUE(xmllintAccepts("PUSTY.XML"));
}

TEST_F(XmlExportTest, NumberOrText) {
  struct Case {
    const char* text;
    const char* written;  // the Data element as the file holds it
  };
  // A number loses its outer blanks and gets a point for its comma, so "12,50" becomes 12.50.
  // Fifteen digits still make a number, but sixteen stay text, as Excel keeps only 15 significant
  // digits. Leading zeros as in "00123", a second separator, a trailing minus and a missing whole
  // part also mean text. Text keeps its blanks, even when it is nothing else.
  const Case cases[] = {
      {"12,50", R"(<Data ss:Type="Number">12.50</Data>)"},
      {"-5", R"(<Data ss:Type="Number">-5</Data>)"},
      {"  7 ", R"(<Data ss:Type="Number">7</Data>)"},
      {"0,5", R"(<Data ss:Type="Number">0.5</Data>)"},
      {"123456789012345", R"(<Data ss:Type="Number">123456789012345</Data>)"},
      {"1234567890123456", R"(<Data ss:Type="String">1234567890123456</Data>)"},
      {"12345678901234567890123456", R"(<Data ss:Type="String">12345678901234567890123456</Data>)"},
      {"5-", R"(<Data ss:Type="String">5-</Data>)"},
      {"1+2", R"(<Data ss:Type="String">1+2</Data>)"},
      {",5", R"(<Data ss:Type="String">,5</Data>)"},
      {"1,2,3", R"(<Data ss:Type="String">1,2,3</Data>)"},
      {"1.234,5", R"(<Data ss:Type="String">1.234,5</Data>)"},
      {"1.234.567", R"(<Data ss:Type="String">1.234.567</Data>)"},
      {".", R"(<Data ss:Type="String">.</Data>)"},
      {"--5", R"(<Data ss:Type="String">--5</Data>)"},
      {"00123", R"(<Data ss:Type="String">00123</Data>)"},
      {"09.02.15", R"(<Data ss:Type="String">09.02.15</Data>)"},
      {"", R"(<Data ss:Type="String"></Data>)"},
      {"   ", R"(<Data ss:Type="String">   </Data>)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case writes to the same file name, so the exact comparison also shows that a new export
    // replaces the old content.
    exportTo("LICZBY.XML", [&] { EXCELDEVOUT(rt::arrayOf({rt::Value(c.text)})); });
    EXPECT_EQ(slurp("LICZBY.XML"),
              kHead + crlf({kRow, "<Cell>", c.written, "</Cell>"}) + crlf({"</Row>"}) + kTail);
  }
}

TEST_F(XmlExportTest, HostileCellsKeepTheFileWellFormed) {
  struct Case {
    // A std::string, because a C string would end at the zero byte in the first case.
    std::string text;
    const char* written;
  };
  // The first text needs its length of 7 to carry the zero byte. Its literal is split after \x1b
  // because the following b is a hex digit and would join the escape. Control characters that XML
  // 1.0 forbids are dropped, leaving "abc". Input is plain text, not markup, so "&amp;" has its
  // ampersand escaped once more.
  const Case cases[] = {
      {std::string("a\x01\x02\x1b"
                   "b\0c",
                   7),
       R"(<Data ss:Type="String">abc</Data>)"},
      {"x]]>y", R"(<Data ss:Type="String">x]]&gt;y</Data>)"},
      {R"("cytat" i 'apostrof')",
       R"(<Data ss:Type="String">&quot;cytat&quot; i &apos;apostrof&apos;</Data>)"},
      {"A&B <b>", R"(<Data ss:Type="String">A&amp;B &lt;b&gt;</Data>)"},
      {"&amp;", R"(<Data ss:Type="String">&amp;amp;</Data>)"},
  };
  for (const Case& c : cases) {
    // Traces the expected element, since the input may hold control characters.
    SCOPED_TRACE(c.written);
    exportTo("OBCY.XML", [&] { EXCELDEVOUT(rt::arrayOf({rt::Value(c.text)})); });
    EXPECT_EQ(slurp("OBCY.XML"),
              kHead + crlf({kRow, "<Cell>", c.written, "</Cell>"}) + crlf({"</Row>"}) + kTail);
    EXPECT_TRUE(xmllintAccepts("OBCY.XML"));
  }
}

// A file that cannot be written is told with its name and reason; nothing is written, the object
// says it was never set up, and the printer output keeps the target it had.
TEST_F(XmlExportTest, FileThatCannotBeOpened) {
  std::filesystem::create_directory(dir_ + "/FOLDER.XML");
  // Two different reasons to fail: the first name belongs to a directory, the second lies in a
  // directory that does not exist.
  const char* cases[] = {"FOLDER.XML", "BRAK\\RAPORT.XML"};
  for (const char* file : cases) {
    SCOPED_TRACE(file);
    script_->untilScreenShows("Brak dostępu do zbioru: " + std::string(file))
        .key(term::K_ENTER)
        .untilScreenShows("Obiekt XML nie został zainicjowany")
        .key(term::K_ENTER);
    // Empties what the previous case printed, so that the check below sees this case's output
    // alone.
    printed_.clear();
    TXMLDrvr driver;
    driver.New().Create(rt::Value(file));
    EXPECT_FALSE(driver.lInitXML);
    driver.Destroy();
    EXPECT_EQ(script_->pendingSteps(), 0u);
    SETDEVICE("PRINTER");
    WINDEVOUT("dalej");
    SETDEVICE("SCREEN");
    EXPECT_EQ(printed_, "dalej");
  }
  // The failed export must not create the missing directory either.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/BRAK"));
}

// The whole export from the file choice on: the report's rows reach the file, the print target in
// force before is in force again, and the file is handed to the configured program.
TEST_F(XmlExportTest, ExportPutsThePrintTargetBackAndOpensTheFile) {
  openList({"A01", "B02"});
  defineReport("X");
  PRNCONFGET(5, rt::Value(true));
  PRNCONFGET(17, rt::Value(false));
  writeHelper();
  rt::Variables::assign("DODXMLOPEN", rt::Value(true));
  rt::Variables::assign("DODXMLEXE", rt::Value(dir_ + "/pokaz"));
  rt::Variables::assign("DODXMLPAR", rt::Value("%F%"));
  script_->untilScreenShows("Zapisz jako: Raport")
      .key(term::K_ENTER)
      .untilScreenShows("Nazwa pliku")
      .key(term::K_ENTER);
  {
    rt::Scope scope;
    scope.declare("NT", rt::Value("X"));
    PRNTOXML(rt::Value("Raport"));
  }
  EXPECT_EQ(script_->pendingSteps(), 0u);
  const std::string file = slurp("Raport.XML");
  EXPECT_NE(file.find("<Row ss:AutoFitHeight=\"0\" ss:Height=\"12.8409\">\r\n</Row>\r\n"), std::string::npos);
  EXPECT_TRUE(xmllintAccepts("Raport.XML"));
  EXPECT_FALSE(ISXML());
  // The fallback is true, so a setting that was lost fails here just like one left switched on.
  EXPECT_FALSE(PRNCONFGET(17).logicalOr(true));
  printed_.clear();
  SETDEVICE("PRINTER");
  WINDEVOUT("po eksporcie");
  SETDEVICE("SCREEN");
  EXPECT_EQ(printed_, "po eksporcie");
  EXPECT_EQ(awaitFile("seen.txt"), dir_ + "/Raport.XML\n");
}

// The opener's program gets its arguments as given, the file's name whole in its argument whatever
// it holds: no shell ever reads them.
TEST_F(XmlExportTest, OpenerArguments) {
  writeHelper();
  struct Case {
    const char* name;
    const char* parameters;
    std::string file;
    std::vector<std::string> arguments;  // the file's host name stands for "@"
  };
  // Parameters are split at blanks before the name is put in: "raport 1.xml" stays one argument,
  // and the two blanks in "/y  -z" make no empty one. The names with touch would leave a file
  // ZLAPANY behind if a shell expanded them.
  const Case cases[] = {
      {"a switch after the file", "%F% /x", "raport 1.xml", {"@", "/x"}},
      {"no file asked for", "/y  -z", "raport.xml", {"/y", "-z"}},
      {"quotes in the name", "%F%", R"(a"b'c.xml)", {"@"}},
      {"a command in the name", "--plik=%F%", "$(touch ZLAPANY).xml", {"--plik=@"}},
      {"the file twice", "%F%:%F%", "`touch ZLAPANY`.xml", {"@:@"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A seen.txt left by the previous case would end the wait at once with the old arguments.
    std::filesystem::remove(dir_ + "/seen.txt");
    rt::Variables::assign("DODXMLOPEN", rt::Value(true));
    rt::Variables::assign("DODXMLEXE", rt::Value(dir_ + "/pokaz"));
    rt::Variables::assign("DODXMLPAR", rt::Value(c.parameters));
    EXPECT_TRUE(OPENXML(c.file));
    std::string expected;
    for (std::string a : c.arguments) {
      // Moves on to the last character of the inserted path, so the next search starts right
      // behind it and an "@" within the path is not replaced. With a 4-character directory and a
      // 5-character name, "@:@" gets 10 characters at 0 to 9; the search resumes at 10 and finds
      // the second "@" at 11.
      for (size_t at = a.find('@'); at != std::string::npos; at = a.find('@', at + 1)) {
        a.replace(at, 1, dir_ + "/" + c.file);
        at += dir_.size() + c.file.size();
      }
      expected += a + "\n";
    }
    EXPECT_EQ(awaitFile("seen.txt"), expected);
  }
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/ZLAPANY"));
}

TEST_F(XmlExportTest, OpenerThatCannotStart) {
  rt::Variables::assign("DODXMLOPEN", rt::Value(true));
  rt::Variables::assign("DODXMLEXE", rt::Value("brak-takiego-programu"));
  rt::Variables::assign("DODXMLPAR", rt::Value("%F% /x"));
  // All three texts belong to one message, answered by a single Enter: the program, its parameters
  // with the file name in quotes, and the error number.
  script_->untilScreenShows("brak-takiego-programu")
      .untilScreenShows("\"R.XML\" /x")
      .untilScreenShows("zakończyło sie błędem o numerze:   2")
      .key(term::K_ENTER);
  EXPECT_FALSE(OPENXML("R.XML"));
  EXPECT_EQ(script_->pendingSteps(), 0u);
  // With opening switched off the same missing program counts as success, and no message is
  // scripted for it.
  rt::Variables::assign("DODXMLOPEN", rt::Value(false));
  EXPECT_TRUE(OPENXML("R.XML"));
}

}  // namespace
}  // namespace kvor
