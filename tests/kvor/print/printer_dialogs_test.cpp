// The printer dialogs on a print server of their own: the printer list dialog (add, kind, delete,
// Esc, "Zapisz"), the margin check, the ruler, the test page of a page and of a raw printer, the
// margin assistant, the test form, and the font lists under a font configuration of the test's own.
#include "kvor/print/printer_dialogs.h"

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>

#include "kvor/base/current_user.h"
#include "kvor/base/typed_text.h"
#include "kvor/print/page_printer.h"
#include "kvor/print/print_server.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_fonts.h"
#include "kvor/print/printer_list.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/printer_settings.h"
#include "kvor/start/parameters.h"
#include "os/directory.h"
#include "os/files.h"
#include "print_fixture.h"
#include "printers_fixture.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "support/private_cups.h"
#include "term/keys.h"

namespace kvor {
namespace {

using namespace rt::cp852_literals;

// One step of a scripted user: a key, or a wait until the screen shows a text.
struct Step {
  int key = 0;
  const char* until = nullptr;
};
Step key(int k) { return {k, nullptr}; }
Step until(const char* text) { return {0, text}; }
std::vector<Step> repeat(int k, int times) {
  return std::vector<Step>(static_cast<std::size_t>(times), key(k));
}
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The list "Laser" and "Biuro" of a private print server, with the parameter store of a home drive.
class PrinterDialogs : public testing::PrintersTest {
 protected:
  void SetUp() override {
    PrintersTest::SetUp();
    if (!std::filesystem::exists(kvor_test::kCupsd))
      GTEST_SKIP() << "cupsd is not installed (Debian package cups-daemon)";
    cups_ = std::make_unique<kvor_test::PrivateCups>();
    ASSERT_EQ(cups_->error(), "");
    ASSERT_TRUE(cups_->addPrinter("Laser")) << cups_->log();
    ASSERT_TRUE(cups_->addPrinter("Biuro")) << cups_->log();
    ASSERT_TRUE(cups_->run("/usr/sbin/lpadmin -d Laser")) << cups_->log();
    cupsSetServer(cups_->socket().c_str());
    // The system's server, reached through the print module as the program reaches it.
    installPrintServer(nullptr);
    readServerPrinters();
  }
  void TearDown() override {
    resetPrinters();
    installPrintServer(nullptr);
    cupsSetServer(nullptr);
    cups_.reset();
    PrintersTest::TearDown();
  }
  void play(const std::vector<Step>& steps) {
    for (const Step& s : steps) {
      if (s.until != nullptr)
        script().untilScreenShows(s.until);
      else
        script().key(s.key);
    }
  }
  // Name, kind, character set and default mark of each record of the list in memory.
  static std::string listed() {
    std::string out;
    for (const rt::Value& r : printerList().array()->items()) {
      const rt::Array& f = *r.array();
      out += std::string(f.get(11).textOr()) + ":" + std::to_string(int(f.get(22).numOr(-1))) + ":" +
             std::to_string(int(f.get(14).numOr(-1))) + (f.get(12).logicalOr(false) ? "*" : "") + " ";
    }
    return out;
  }
  // The list as a program started afresh reads it from the store.
  static std::string storedAfterRestart() {
    resetPrinters();
    resetParameters();
    INITDEFPRMS();
    WINUPDATEPRN();
    return listed();
  }
  static rt::Value server(const std::string& name, bool isDefault) {
    rt::Value r = record(name, isDefault);
    r.array()->at(14) = rt::Value(238);
    return r;
  }

  std::unique_ptr<kvor_test::PrivateCups> cups_;
};

// Fields in order, from the drop-down: the default box 1, the kinds 2 and 3, "Konfiguracja" 4,
// "Test raportu" 5, "Test formularza" 6, "Zastąp systemowymi" 7, "Dopisz" 8, "Usuń" 9, "Zapisz" 10
// (the three test buttons only for a printer the server knows).
TEST_F(PrinterDialogs, ListDialog) {
  struct Case {
    const char* name;
    std::vector<const char*> list;  // the stored list, the first one the default
    std::vector<Step> steps;
    int result;
    std::string stored;
    std::string currentName;  // after the dialog
  };
  const std::vector<Step> save = {key(term::K_ENTER)};
  const Case cases[] = {
      {"add takes the shown place, the shown record goes to the end",
       {"Laser"},
       repeat(term::K_DOWN, 8) +
           std::vector<Step>{key(term::K_ENTER), until("Nowa drukarka"), key(term::K_ENTER)} +
           repeat(term::K_DOWN, 2) + save,
       1,
       "Biuro:0:238 Laser:0:238* ",
       "Laser"},
      {"kind changed to raw gives 255",
       {"Laser"},
       repeat(term::K_DOWN, 3) + std::vector<Step>{key(term::K_SPACE)} + repeat(term::K_DOWN, 7) + save,
       1,
       "Laser:1:255* ",
       "Laser"},
      {"kind changed to raw and back gives 238",
       {"Laser"},
       repeat(term::K_DOWN, 3) + std::vector<Step>{key(term::K_SPACE), key(term::K_UP), key(term::K_SPACE)} +
           repeat(term::K_DOWN, 8) + save,
       1,
       "Laser:0:238* ",
       "Laser"},
      {"deleting the default empties the current name",
       {"Laser", "Biuro"},
       repeat(term::K_DOWN, 9) +
           std::vector<Step>{key(term::K_ENTER), until("Usunięto drukarkę domyślną systemu QZ-KVOR."),
                             key(term::K_ENTER), key(term::K_DOWN)} +
           save,
       1,
       "Biuro:0:238 ",
       ""},
      {"deleting the last printer, confirmed",
       {"Laser"},
       repeat(term::K_DOWN, 9) +
           std::vector<Step>{key(term::K_ENTER), until("Usunięto drukarkę domyślną"), key(term::K_ENTER),
                             until("W systemie brak zdefiniowanych drukarek."), key(term::K_ENTER),
                             key(term::K_DOWN), key(term::K_ENTER),
                             until("Usunięto wszystkie drukarki. Zatwierdzić zmiany ?"), key(term::K_ENTER)},
       1,
       "",
       ""},
      {"deleting the last printer, refused",
       {"Laser"},
       repeat(term::K_DOWN, 9) +
           std::vector<Step>{key(term::K_ENTER), until("Usunięto drukarkę domyślną"), key(term::K_ENTER),
                             until("W systemie brak zdefiniowanych drukarek."), key(term::K_ENTER),
                             key(term::K_DOWN), key(term::K_ENTER), until("Zatwierdzić zmiany"),
                             key(term::K_RIGHT), key(term::K_ENTER)},
       1,
       "Laser:0:238* ",
       ""},
      {"Esc drops an added printer",
       {"Laser"},
       repeat(term::K_DOWN, 8) + std::vector<Step>{key(term::K_ENTER), until("Nowa drukarka"),
                                                   key(term::K_ENTER), key(term::K_ESC)},
       2,
       "Laser:0:238* ",
       "Laser"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rt::ArrayRef list = rt::Array::make();
    for (std::size_t i = 0; i < c.list.size(); ++i) list->add(server(c.list[i], i == 0));
    ASSERT_TRUE(UPDATEVALPRM("PRINTERS", rt::Value(USER_IDENT()), rt::Value(list)));
    WINUPDATEPRN();
    setDefPrinterName("Laser");
    play(std::vector<Step>{until("Parametry wydruków")} + c.steps);
    EXPECT_EQ(WINPRNSET(), c.result);
    EXPECT_EQ(GETDEFPRINTERNAME(), c.currentName);
    EXPECT_EQ(script().pendingSteps(), 0u);
    EXPECT_EQ(listed(), c.stored);
    EXPECT_EQ(storedAfterRestart(), c.stored);
  }
}

// The drop-down takes another printer: the edits of the one shown so far stay in the list.
TEST_F(PrinterDialogs, ChoosingAnotherPrinterKeepsTheEdits) {
  ASSERT_TRUE(UPDATEVALPRM("PRINTERS", rt::Value(USER_IDENT()),
                           rt::arrayOf({server("Laser", true), server("Biuro", false)})));
  WINUPDATEPRN();
  play({until("Parametry wydruków"), key(term::K_DOWN), key(term::K_DOWN), key(term::K_DOWN),
        key(term::K_SPACE)});
  play({key(term::K_UP), key(term::K_UP), key(term::K_UP), key(term::K_SPACE), until("Biuro"),
        key(term::K_DOWN), key(term::K_ENTER)});
  play(repeat(term::K_DOWN, 10) + std::vector<Step>{key(term::K_ENTER)});
  EXPECT_EQ(WINPRNSET(), 1);
  EXPECT_EQ(script().pendingSteps(), 0u);
  EXPECT_EQ(storedAfterRestart(), "Laser:1:255* Biuro:0:238 ");
}

// --- margins ---

TEST(MarginQuestion, NamesTheFlaggedSides) {
  struct Case {
    bool l, r, t, b;
    const char* text;
  };
  const Case cases[] = {
      {false, false, false, false, ""},
      {true, false, false, false, "Margines lewy może leżeć poza obszarem drukowania."},
      {false, false, false, true, "Margines dolny może leżeć poza obszarem drukowania."},
      {true, true, false, false, "Marginesy lewy,prawy mogą leżeć poza obszarem drukowania."},
      {false, false, true, true, "Marginesy górny,dolny mogą leżeć poza obszarem drukowania."},
      {true, true, true, true, "Marginesy lewy,prawy,górny,dolny mogą leżeć poza obszarem drukowania."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(rt::cp852ToUtf8(marginQuestion(c.l, c.r, c.t, c.b)), c.text);
  }
}

class Margins : public testing::PrintersTest {
 protected:
  void TearDown() override {
    dropMeasuringPrinter();
    PrintersTest::TearDown();
  }
  static void margins(double l, double r, double t, double b) {
    const double mm[4] = {l, r, t, b};
    for (int i = 0; i < 4; ++i) PRNCONFGET(23 + i, rt::Value::number(mm[i]));
  }
  static std::string fields() {
    std::string out;
    for (int i = 23; i <= 26; ++i) out += std::to_string(int(PRNCONFGET(i).numOr(-1))) + " ";
    return out;
  }
};

// A margin off the page is asked about only at the final check; the answers keep, reset or refuse.
TEST_F(Margins, OffThePageAtTheFinalCheck) {
  struct Case {
    const char* name;
    double l, r, t, b;
    const char* sides;
    bool final;
    const char* question;  // "" when none is asked
    int answer;            // 1 Powrót, 2 Domyślny, 3 Zatwierdź
    bool result;
    const char* fields;
  };
  const Case cases[] = {
      {"inside the page", 10, 10, 10, 10, "LRTB", true, "", 0, true, "10 10 10 10 "},
      {"off the page, not final", 9999, 0, 0, 0, "LRTB", false, "", 0, true, "9999 0 0 0 "},
      {"left off the page, kept", 9999, 0, 0, 0, "LRTB", true, "Margines lewy może", 3, true, "9999 0 0 0 "},
      {"left and right, back", 9999, 9999, 0, 0, "LRTB", true, "Marginesy lewy,prawy mogą", 1, false,
       "9999 9999 0 0 "},
      {"only the sides asked for", 9999, 5, 9999, 0, "R", true, "", 0, true, "9999 5 9999 0 "},
      {"right and top, default", 5, 9999, 9999, 7, "LRTB", true, "Marginesy prawy,górny mogą", 2, true,
       "0 0 0 0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    margins(0, 0, 0, 0);
    ASSERT_TRUE(WINREFRESHFONT(false, "Laser", 4, 40));
    margins(c.l, c.r, c.t, c.b);
    if (*c.question != '\0') {
      script().untilScreenShows(c.question);
      for (int i = 3; i > c.answer; --i) script().key(term::K_LEFT);
      script().key(term::K_ENTER);
    }
    EXPECT_EQ(CHKMARGINS(c.final, c.sides), c.result);
    EXPECT_EQ(fields(), c.fields);
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

// The live page size follows the margins: a wider left margin leaves fewer columns.
TEST_F(Margins, PageSizeTexts) {
  margins(0, 0, 0, 0);
  ASSERT_TRUE(WINREFRESHFONT(false, "Laser", 4, 40, "LRTB"));
  const std::string wide = pageSizeTexts()[1];
  // A4 at 10 characters an inch: 8.27 inches across, 82 columns.
  EXPECT_EQ(wide, "wyliczona szer. str. w znakach: 82");
  EXPECT_EQ(pageSizeTexts()[0].rfind(" wyliczona wys. str. w znakach:", 0), 0u);
  margins(25.4, 0, 0, 0);
  ASSERT_TRUE(WINREFRESHFONT(false, "Laser", 4, 40, "LRTB"));
  EXPECT_EQ(pageSizeTexts()[1], "wyliczona szer. str. w znakach: 72");
}

// --- test page, assistant, test form ---

// The numbers at the starts of the lines of a page's text, in order.
std::vector<int> lineNumbers(const std::string& text) {
  std::vector<int> numbers;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    const std::size_t start = line.find_first_not_of(' ');
    if (start != std::string::npos && line.size() >= start + 5 && line[start + 3] == ')' &&
        std::isdigit(static_cast<unsigned char>(line[start])))
      numbers.push_back(std::stoi(line.substr(start, 3)));
    at = end + 1;
  }
  return numbers;
}

// The rows that fit the current record's page with its bottom margin as given and no top margin.
int rowsThatFit(double bottom) {
  const rt::Value kept = PRNCONFSG();
  PRNCONFGET(25, rt::Value(0));
  PRNCONFGET(26, rt::Value::number(bottom));
  WINREFRESHFONT(false, "", 0, 0);
  const std::string text = pageSizeTexts()[0];
  dropMeasuringPrinter();
  PRNCONFSG(kept);
  return std::stoi(text.substr(text.find(':') + 1));
}

class TestPages : public PrinterDialogs {
 protected:
  void SetUp() override {
    PrinterDialogs::SetUp();
    if (IsSkipped()) return;
    setenv("COMPUTERNAME", "STANOWISKO7", 1);
    setDefPrinterName("Biuro");
  }
  void TearDown() override {
    unsetenv("COMPUTERNAME");
    PrinterDialogs::TearDown();
  }
  // The current record is the printer `name` of the given kind; the current name stays another's.
  static void show(const std::string& name, int kind) {
    rt::Value r = record(name, false, kind);
    r.array()->at(14) = rt::Value(kind == 1 ? 255 : 238);
    PRNCONFSG(r);
  }
};

// The page printer's test page, read back from the PDF the server received: numbered lines from 001
// up to the last row, the record's settings and margins, the rulers, and the closing lines at the
// margins.
TEST_F(TestPages, PagePrinter) {
  struct Case {
    const char* name;
    double bottom;
    const char* lastLine;
  };
  const Case cases[] = {
      {"without a bottom margin", 0, ") Koniec testu >>> Ustawiony dolny margines"},
      {"with a bottom margin", 30, ") Koniec testu"},
  };
  int job = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    show("Laser", 0);
    PRNCONFGET(23, rt::Value(12));
    PRNCONFGET(26, rt::Value::number(c.bottom));
    const int rows = rowsThatFit(0);
    WINTSTRPT();
    EXPECT_EQ(GETDEFPRINTERNAME(), "Biuro");
    const std::vector<std::string> jobs = cups_->jobs(static_cast<std::size_t>(++job));
    ASSERT_EQ(jobs.size(), static_cast<std::size_t>(job));
    const std::string text = kvor_test::PrivateCups::pdfText(jobs.back());
    for (const char* expected :
         {"001) Początek testu", "003) Drukarka: Laser, użytkownik: ", ", stanowisko: STANOWISKO7",
          "004) Zestaw znaków: EASTEUROPE_CHARSET", "Margines dolny:", "     Czcionka: DejaVu Sans Mono",
          "009) symulacja wydruku w", "014) Wyliczona maksymalna szerokość strony:", "ąćęłńóśżź   ",
          "ĄĆĘŁŃÓŚŻŹ   ", "123456789012345678901234567890",
          "Poniżej znajduje się fragment wydrukowany bez marginesów", ">>>Ustawiony górny margines",
          " Szerokość strony dla trybu 20 CPI",
          "symulacja wydruku w pogrubionym oraz pochylonym trybie 17 CPI"}) {
      EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_TRUE(std::regex_search(text, std::regex("Margines lewy: +12\n"))) << text;
    EXPECT_EQ(text.find(">>>Ustawiony dolny margines") != std::string::npos &&
                  text.find(">>>Ustawiony dolny margines") != text.find(" Ustawiony dolny margines") + 1,
              c.bottom > 0);
    // Every numbered line stands in its row: the numbers rise, and the last is the last row.
    const std::vector<int> numbers = lineNumbers(text);
    ASSERT_FALSE(numbers.empty());
    EXPECT_EQ(numbers.front(), 1);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
    EXPECT_EQ(numbers.back(), rows);
    const std::string last = rt::PADL(std::to_string(rows), 3, '0') + c.lastLine;
    EXPECT_NE(text.find(last), std::string::npos) << last << "\n" << text;
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

// The raw test page of a printer of 40 columns and 50 lines with the driver TEST (codes shown as
// text), character set 255: the lines in code page 852, each number on its own row.
std::string rawTestPage() {
  return "INIT001) Pocz\xA5tek testu\r\n"
         "002) Data i godzina: 00.01.01 00:00:00\r\n"
         "003) Drukarka: Biuro, u\xBEytkownik: , stanowisko: STANOWISKO7\r\n"
         "004) Zestaw znak\xA2w: OEM_CHARSET        \r\n"
         "005)      Czcionka: Courier New CE\r\n"
         "006)      Wielko\x98\x86: 14\r\n"
         "007)     Szeroko\x98\x86: 10\r\n"
         "\r\n"
         "009) Sterownik: TEST\r\n"
         "010) <10>wydruk w trybie 10 CPI\r\n"
         "011) <12>wydruk w trybie 12 CPI\r\n"
         "012) <17>wydruk w trybie 17 CPI\r\n"
         "013) <20>wydruk w trybie 20 CPI<10>\r\n"
         "\r\n"
         "015) Wyliczona maksymalna szeroko\x98\x86 strony:  40\r\n"
         "016)  Wyliczona maksymalna wysoko\x98\x86 strony:  50\r\n"
         "017)  Poni\xBE"
         "ej widoczna jest szeroko\x98\x86 strony dla zdefiniowanych parametr\xA2w\r\n"
         "0        1         2         3         4\r\n"
         "1234567890123456789012345678901234567890\r\n"
         "========================================\r\n"
         "<10>021)  Szeroko\x98\x86 strony dla trybu 10 CPI\r\n"
         "0        1         2         3         4\r\n"
         "1234567890123456789012345678901234567890\r\n"
         "========================================\r\n"
         "<12>025)  Szeroko\x98\x86 strony dla trybu 12 CPI\r\n"
         "0        1         2         3         4        \r\n"
         "123456789012345678901234567890123456789012345678\r\n"
         "================================================\r\n"
         "<17>029)  Szeroko\x98\x86 strony dla trybu 17 CPI\r\n"
         "0        1         2         3         4         5         6        \r\n"
         "12345678901234567890123456789012345678901234567890123456789012345678\r\n"
         "====================================================================\r\n"
         "<20>033)  Szeroko\x98\x86 strony dla trybu 20 CPI\r\n"
         "0        1         2         3         4         5         6         7         8\r\n"
         "12345678901234567890123456789012345678901234567890123456789012345678901234567890\r\n"
         "<10>\r\n"
         "037)  Polskie czcionki, tabulacja i wyr\xA2wnanie\r\n"
         "038) ========================================\r\n"
         "039) |\xA5\x86\xA9\x88\xE4\xA2\x98\xBE\xAB   |\xA4\x8F\xA8\x9D\xE3\xE0\x97\xBD\x8D   |01234567890 "
         "|\r\n"
         "040) | 123.123,123|     123,123|       0,123|\r\n"
         "041) ========================================\r\n"
         "042) \r\n"
         "043) \r\n"
         "044) \r\n"
         "045) \r\n"
         "046) \r\n"
         "047) \r\n"
         "048) \r\n"
         "049) \r\n"
         "050) Koniec testu<10>STOP\x0C";
}

// A raw printer's test page goes to the server as bytes: its driver's codes and the lines as they
// stand, compared with the bytes a printer of 40 columns and 30 lines must get.
TEST_F(TestPages, RawPrinterGolden) {
  put("QZ/INSTAL/PRINTERS.CFG",
      "5,5,5,5,5,6,7,8,9,10\r\n"
      "Nazwa,Opis,Init,Stop,Nowa linia,Nowa strona,10 CPI,12 CPI,17 CPI,20 CPI\r\n"
      "TEST,Drukarka testowa,INIT,STOP,13 10,12,<10>,<12>,<17>,<20>\r\n");
  ASSERT_TRUE(os::exists("\\QZ\\INSTAL\\PRINTERS.CFG"));
  show("Biuro", 1);
  PRNCONFGET(2, rt::Value("TEST"));
  PRNCONFGET(3, rt::Value(50));
  PRNCONFGET(4, rt::Value(40));
  WINTSTRPT();
  EXPECT_EQ(GETDEFPRINTERNAME(), "Biuro");
  const std::vector<std::string> jobs = cups_->jobs(1);
  ASSERT_EQ(jobs.size(), 1u);
  const std::string golden = rawTestPage();
  const std::string bytes = kvor_test::PrivateCups::slurp(jobs[0]);
  EXPECT_EQ(bytes, golden);
}

// The assistant proposes margins from the clearly printed columns and rows of the test page:
// column 1 and row 1 need none.
TEST_F(TestPages, AssistantWithTheFirstColumnAndRow) {
  show("Laser", 0);
  PRNCONFGET(23, rt::Value(20));
  PRNCONFGET(25, rt::Value(20));
  script()
      .untilScreenShows("Proszę spojrzeć na wydruk strony testowej")
      .key(term::K_PGDN)
      .untilScreenShows("Sugerowane wartości marginesów")
      .key(term::K_ENTER);
  WINASSISTRPT("Laser");
  EXPECT_EQ(PRNCONFGET(23).numOr(-1), 0);
  EXPECT_EQ(PRNCONFGET(25).numOr(-1), 0);
  EXPECT_EQ(GETDEFPRINTERNAME(), "Biuro");
  EXPECT_EQ(script().pendingSteps(), 0u);
  dropMeasuringPrinter();
}

// The test form: without "{frmtest.DBF" it is said so; with one of any letter case the form is
// printed on the shown printer, and the current printer name comes back.
TEST_F(TestPages, TestForm) {
  show("Laser", 0);
  script().untilScreenShows("Brak testowego formularza \\QZ\\INSTAL\\{frmtest.DBF").key(term::K_ENTER);
  WINTSTFRM();
  EXPECT_EQ(script().pendingSteps(), 0u);
  EXPECT_EQ(GETDEFPRINTERNAME(), "Biuro");
  // The form printer gets the installation's test form: without its memory-variable file it says so.
  put("QZ/INSTAL/{FRMTEST.dbf", "");
  WINTSTFRM();
  EXPECT_EQ(GETDEFPRINTERNAME(), "Biuro");
  EXPECT_EQ(rt::ALLTRIM(script().rowText(24)), "Brak zbioru \\QZ\\INSTAL\\{frmtest.mem!");
}

// --- font lists ---

// A font configuration of the test's own: DejaVu Sans Mono with every letter and frame, DejaVu Serif
// made monospaced with the Polish letters but no frames, and Lato made monospaced with plain ASCII.
std::string fontConfiguration(const std::string& cache) {
  const std::string ascii = "<range><int>32</int><int>126</int></range>";
  const auto monospaced = [](const std::string& family, const std::string& chars) {
    return "<match target=\"scan\"><test name=\"family\"><string>" + family +
           "</string></test><edit name=\"spacing\" mode=\"assign\"><int>100</int></edit>"
           "<edit name=\"charset\" mode=\"assign\"><charset>" +
           chars + "</charset></edit></match>\n";
  };
  const std::string polish =
      "<int>0xD3</int><int>0xF3</int><range><int>0x104</int><int>0x107</int></range>"
      "<range><int>0x118</int><int>0x119</int></range><range><int>0x141</int><int>0x144</int></range>"
      "<range><int>0x15A</int><int>0x15B</int></range><range><int>0x179</int><int>0x17C</int></range>";
  return "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>/usr/share/fonts/truetype/dejavu</dir>\n"
         "<dir>/usr/share/fonts/truetype/lato</dir>\n<cachedir>" +
         cache + "</cachedir>\n" + monospaced("DejaVu Serif", ascii + polish) + monospaced("Lato", ascii) +
         "</fontconfig>\n";
}

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The font configuration is read once per process, so the lists are checked in a process started
// with the test's configuration: this test runs itself again there.
TEST(FontLists, FamiliesHoldingTheLettersOfTheSet) {
  if (std::getenv("KVOR_FONT_LIST_CHECK") != nullptr) {
    Win_StdPrn printer("/dev/null", PrinterSettings{});
    EXPECT_EQ(sorted(WINFONTSLIST(&printer, 238)),
              (std::vector<std::string>{"DejaVu Sans Mono", "DejaVu Serif"}));
    EXPECT_EQ(WINOEMFONTSLIST(&printer), (std::vector<std::string>{"DejaVu Sans Mono"}));
    EXPECT_EQ(sorted(WINFONTSLIST(&printer, 0)),
              (std::vector<std::string>{"DejaVu Sans Mono", "DejaVu Serif", "Lato"}));
    EXPECT_EQ(WINFONTSLIST(nullptr, 238), (std::vector<std::string>{""}));
    EXPECT_TRUE(OKFONT("Lato"));
    EXPECT_TRUE(OKFONT("dejavu serif"));
    EXPECT_FALSE(OKFONT("Courier New CE"));
    return;
  }
  if (!std::filesystem::exists("/usr/share/fonts/truetype/lato"))
    GTEST_SKIP() << "the Lato fonts are not installed (Debian package fonts-lato)";
  const std::string dir = std::filesystem::temp_directory_path() / ("kvor-fonts-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/fonts.conf") << fontConfiguration(dir + "/cache");
  const std::string command = "FONTCONFIG_FILE=" + dir + "/fonts.conf KVOR_FONT_LIST_CHECK=1 " +
                              std::filesystem::read_symlink("/proc/self/exe").string() +
                              " --gtest_filter=FontLists.FamiliesHoldingTheLettersOfTheSet >" + dir +
                              "/log 2>&1";
  const int status = std::system(command.c_str());
  const std::string log = kvor_test::PrivateCups::slurp(dir + "/log");
  std::filesystem::remove_all(dir);
  EXPECT_EQ(status, 0) << log;
  EXPECT_NE(log.find("[  PASSED  ] 1 test"), std::string::npos) << log;
}

// --- conversions for report code ---

// Margins in millimetres become device units of the open page printer (A4 at 600 dots an inch, a
// left margin of 10 mm and a top one of 5 mm); with no object asked about, everything is 0.
TEST_F(Margins, ConversionsOnTheOpenPagePrinter) {
  rt::Value r = record("Laser");
  r.array()->at(20) = rt::Value(600);
  r.array()->at(23) = rt::Value(10);
  r.array()->at(25) = rt::Value(5);
  PRNCONFSG(r);
  setDefPrinterName("Laser");
  ASSERT_TRUE(WININITPRN());
  const rt::Value object(1);
  // A4 is 4960.6 by 7015.7 dots; 10 mm are 236 dots, 5 mm 118, an inch 600.
  EXPECT_EQ(RECALCLEFTMARGIN(object, 25.4), 600);
  EXPECT_EQ(RECALCTOPMARGIN(object, 12.7), 300);
  EXPECT_EQ(RECALCRIGHTMARGIN(object, 25.4), 4960 - 600 - 236 + 1);
  EXPECT_EQ(RECALCBOTTOMMARGIN(object, 25.4), 7015 - 600 - 118 + 1);
  EXPECT_EQ(RECALCWIDTH(object), 10);
  for (const int value : {RECALCLEFTMARGIN({}, 25.4), RECALCTOPMARGIN({}, 25.4), RECALCRIGHTMARGIN({}, 25.4),
                          RECALCBOTTOMMARGIN({}, 25.4), RECALCWIDTH({})})
    EXPECT_EQ(value, 0);
  WINENDPRN();
}

// --- the ruler ---

TEST(Ruler, EightyColumns) {
  const std::vector<std::string> lines = rulerLines(80);
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 80u);
  ASSERT_EQ(lines[1].size(), 80u);
  EXPECT_EQ(lines[0].substr(0, 21), "0        1         2 ");
  EXPECT_EQ(lines[0].substr(59), "6         7         8");
  EXPECT_EQ(lines[1].substr(0, 12), "123456789012");
  EXPECT_EQ(lines[1].substr(78), "90");
}

}  // namespace
}  // namespace kvor
