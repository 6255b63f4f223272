// Predefined forms: a small form printed in its three modes into a print file, on a raw printer and
// on a page printer (read back from its PDF), its lines for a caller, the choice of a form from a
// folder, and form files made to hurt.
#include "kvor/print/predefined_forms.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "bmp_writer.h"
#include "fake_print_server.h"
#include "kvor/base/error_output.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_list.h"
#include "kvor/start/parameters.h"
#include "os/files.h"
#include "pdf_reading.h"
#include "report_fixture.h"
#include "rt/memfile.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

struct FormLine {
  FormLine(std::string t, int n, std::string c = {}) : text(std::move(t)), number(n), codes(std::move(c)) {}
  std::string text;
  int number = 0;
  std::string codes;
};

using FormVariables = std::vector<std::pair<std::string, rt::Value>>;

// A printer's code n written into a form's control-code entry.
std::string driverCode(int n) { return std::string("\xFF\xFF") + char(n) + " "; }

// The caller's table LI (A1, B2) selected on A1, forms in \FORMS\, a print server of the test's own
// with a page printer "Laser" and a raw printer "Igla", and the print target keeping what it gets.
class FormTest : public testing::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
    ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
    ASSERT_EQ(os::makeDirectory("\\FORMS"), 0);
    resetParameters();
    INITDEFPRMS();
    installPrintServer(std::make_unique<testing::FakePrintServer>(server_));
    resetPrinters();
    WINCHNG2FILE();
    server_.printers = {"Laser", "Igla"};
    rt::Variables::declareGlobal("DIRINST") = rt::Value("\\QZ\\INSTAL\\");
    put("QZ/INSTAL/PRINTERS.CFG",
        "5,5,5,5,5,6,7,7,7,7,7\r\nNazwa,Opis,Init,Stop,Nowa linia,Nowa strona,10 CPI,12 CPI,17 CPI,20 "
        "CPI,Bold\r\nIGLA,Igla,27 64,27 48,13 10,12,18,,,,27 69\r\n");
    registerFormRoutines();
    PRNCONFGET(5, rt::Value(true));
    openList({"A1", "B2"});
    workAreas().current().goTop();
    rt::Variables::assign("PICNAZ", rt::Value("@!"));
    define("LSPEC", [](rt::Args& a) {
      return rt::Value("SPE" + rt::ALLTRIM(rt::STR(a[2])) + "/" + rt::ALLTRIM(rt::STR(a[0])));
    });
  }
  void TearDown() override {
    WINENDPRN();
    resetPrinters();
    installPrintServer(nullptr);
    resetParameters();
    ReportTest::TearDown();
  }

  // D{name.dbf with the lines, and D{name.mem with the variables (F_... and P_...).
  void makeForm(const std::string& stem, int width, const std::vector<FormLine>& lines,
                const FormVariables& variables) {
    const std::string dbf = stem + ".dbf";
    db::Table::create(dbf, {{"LINIA", 'C', width, 0}, {"NRLINII", 'N', 4, 0}, {"ZNAKI", 'C', 42, 0}});
    auto t = db::Table::open(dbf, db::OpenOptions{false, false});
    for (const FormLine& l : lines) {
      ASSERT_TRUE(t->appendBlank());
      t->put(0, rt::Value(l.text));
      t->put(1, rt::Value(l.number));
      t->put(2, rt::Value(l.codes));
    }
    t->close();
    writeVariables(stem + ".mem", variables);
  }
  static void writeVariables(const std::string& file, const FormVariables& variables) {
    rt::Scope scope;
    for (const auto& [name, value] : variables) scope.declare(name, value);
    std::string bytes = rt::encodeMem("F_*");
    bytes.pop_back();  // the end mark: the P_ variables follow
    bytes += rt::encodeMem("P_*");
    ASSERT_EQ(os::writeFile(file, bytes), 0);
  }

  // The invoice form: a code through a picture, a name through a picture held in a variable, a line
  // whose only field is empty and of the kind "EMP", a special field, control codes (a literal one
  // and the printer's bold), the new-page code, and a last line on the next page.
  static std::vector<FormLine> invoiceLines() {
    return {{"Faktura nr:", 1},
            {"Nazwa:", 2},
            {"", 3},
            {"Kwota:", 4},
            {"Razem", 5,
             "001\x1b"
             "E\x1b"
             "F006" +
                 driverCode(11)},
            {"Koniec strony", 6, "001" + driverCode(6)},
            {"Strona druga", 12}};
  }
  static FormVariables invoiceVariables(int lines = 20) {
    return {{"F_ZMMAX", rt::Value("4")},
            {"F_ZM", rt::Value("KOD\x01NAZWA\x01SPACE(0)\x01\x01")},
            {"F_PI", rt::Value("@!\x01PICNAZ\x01\x01\x01")},
            {"F_WI", rt::Value("001002003004")},
            {"F_KO", rt::Value("013008001010")},
            {"F_DR", rt::Value("      EMPSPE")},
            {"F_MAR", rt::Value(2)},
            {"F_WYS", rt::Value(1)},
            {"F_LW", rt::Value(lines)}};
  }
  // The invoice in mode 1 into a print file: its first page, and all of it.
  static std::string invoicePage1() {
    return "\r\n\r\n  Faktura nr: A1\r\n  Nazwa: NAZWA A1\r\n  Kwota:   SPE1/4\r\n  \x1b"
           "E\x1b"
           "FRazem\r\n  Koniec strony\f\r";
  }
  static std::string invoicePrinted() { return invoicePage1() + "\r\n\r\n  Strona druga\r\n"; }
  void makeInvoice() { makeForm("\\FORMS\\{faktura", 30, invoiceLines(), invoiceVariables()); }

  // The print mode a module chooses in its hook.
  void chooseMode(const std::string& mode) {
    define("W_FORM1", [mode](rt::Args&) {
      rt::Variables::assign("S_PCH", rt::Value(mode));
      return rt::Value();
    });
  }

  // The printer of the list becomes current and the device.
  void usePrinter(const std::string& name, int kind) {
    rt::Value r = newPrinterRecord();
    r.array()->at(1) = r.array()->at(11) = rt::Value(name);
    r.array()->at(12) = rt::Value(true);
    r.array()->at(22) = rt::Value(kind);
    r.array()->at(2) = rt::Value("IGLA");
    r.array()->at(5) = rt::Value(true);
    r.array()->at(6) = rt::Value(false);
    rt::ArrayRef list = rt::Array::make();
    list->add(r);
    printerList() = rt::Value(list);
    ASSERT_EQ(PRNSGETDEFAULT(), 1);
    // Selecting a printer as the target gives it the printers' codes.
    WINCHNG2PRN();
  }

  std::string errorOutput() {
    const auto bytes = os::readFile(kErrorOutputFile, 1u << 20);
    return bytes.ok() ? bytes.value : std::string();
  }

  testing::ServerLog server_;
};

// The golden print files of the three modes: fields with the text, fields alone on blank lines
// (the empty "EMP" line takes no line, the page still ends after the new-page code), text alone.
TEST_F(FormTest, ModesIntoAPrintFile) {
  struct Case {
    const char* name;
    std::string mode;
    bool throughEmiform;
    std::string printed;
  };
  const std::string page1 = invoicePage1();
  const Case cases[] = {
      {"text and fields", "1", false, invoicePrinted()},
      {"the same through EMIFORM", "1", true, invoicePrinted()},
      {"fields alone", "2", false,
       "\r\n\r\n              A1\r\n         NAZWA A1\r\n           SPE1/4\r\n  \x1b"
       "E\x1b"
       "F\f\r\r\n"},
      {"text alone", "3", false,
       "\r\n\r\n  Faktura nr:\r\n  Nazwa:\r\n\r\n  Kwota:\r\n  \x1b"
       "E\x1b"
       "FRazem\r\n  Koniec strony\f\r\r\n\r\n  Strona druga\r\n"},
  };
  makeInvoice();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    installTarget();
    chooseMode(c.mode);
    rt::Scope caller;
    if (c.throughEmiform) caller.declare("P_SER", rt::Value("T"));
    caller.declare("UCIECZKA", rt::Value(true));
    W_FORM("\\FORMS\\faktura");
    EXPECT_EQ(printed_, c.printed);
    EXPECT_FALSE(rt::Variables::get("UCIECZKA").logical());
    // The caller's area is selected again, on its record, and the form's tables are closed.
    EXPECT_EQ(workAreas().selected(), 50);
    EXPECT_EQ(workAreas().current().recNo(), 1u);
    EXPECT_FALSE(workAreas().used(10));
  }
}

// Esc with "Tak", or the paper refused for the second page, stops the print: the caller learns it
// through UCIECZKA and STWYDR, and what was printed ends where it stopped.
TEST_F(FormTest, StoppedPrint) {
  struct Case {
    const char* name;
    std::function<void(term::HeadlessBackend&)> answer;
    bool stopped;
    std::string printed;
  };
  const Case cases[] = {
      {"Esc, then Tak", [](term::HeadlessBackend& s) { s.key(term::K_ESC).key('t'); }, true, "\r\n"},
      {"Esc, then Nie", [](term::HeadlessBackend& s) { s.key(term::K_ESC).key('n'); }, false,
       invoicePrinted()},
      {"no paper for page 2",
       [](term::HeadlessBackend& s) {
         s.untilScreenShows("Proszę założyć papier").key('k');
         s.untilScreenShows("Proszę założyć papier").key(term::K_ESC);
       },
       true, invoicePage1() + "\r\n"},
  };
  makeInvoice();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    installTarget();
    PRNCONFGET(5, rt::Value(std::string(c.name).starts_with("no paper") ? false : true));
    c.answer(*script_);
    rt::Scope caller;
    caller.declare("UCIECZKA", rt::Value(!c.stopped));
    caller.declare("STWYDR", rt::Value(false));
    W_FORM("\\FORMS\\faktura");
    EXPECT_EQ(rt::Variables::get("UCIECZKA").logical(), c.stopped);
    EXPECT_EQ(rt::Variables::get("STWYDR").logical(), c.stopped);
    EXPECT_EQ(printed_, c.printed);
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

// A form that opens its own tables: the key picks the record of the first (the top when not found),
// a relation brings the second's record, and every table is closed after the print.  Without a
// table to open the form prints its text alone.
TEST_F(FormTest, FormWithItsOwnTables) {
  makeTable("OPISY.DBF", {{"KOD", 'C', 4, 0}, {"OPIS", 'C', 20, 0}},
            {{rt::Value("A1"), rt::Value("Pierwszy")}, {rt::Value("B2"), rt::Value("Drugi")}});
  TableDefinition d;
  d.number = 60;
  d.alias = "OPISY";
  d.directory = "\\DATA\\";
  d.dbf = "OPISY.DBF";
  d.indexes = {{"OPISY.NTX", "KOD"}};
  d.fields = {{"KOD", 'C', 4, 0}, {"OPIS", 'C', 20, 0}};
  ASSERT_TRUE(DBFOPEN(d));  // its index is made
  workAreas().close(60);
  struct Case {
    const char* name;
    std::string firstTable;
    rt::Value key;
    std::string printed;
  };
  const Case cases[] = {
      {"key found", "\\DATA\\LI", rt::Value("B2"), "\r\nB2 Drugi\r\n"},
      {"key not found", "\\DATA\\LI", rt::Value("ZZ"), "\r\nA1 Pierw\r\n"},
      {"no tables", "", rt::Value("B2"), "\r\n?? ??\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openList({"A1", "B2"});
    installTarget();
    makeForm("\\FORMS\\{wlasne", 20, {{"?? ??", 1}},
             {{"F_ZMMAX", rt::Value("2")},
              {"F_ZM", rt::Value("KOD\x01OPISY->OPIS\x01")},
              {"F_PI", rt::Value("\x01@S5\x01")},
              {"F_WI", rt::Value("001001")},
              {"F_KO", rt::Value("001004")},
              {"F_ZB1", rt::Value(c.firstTable)},
              {"F_IND1", rt::Value("\\DATA\\LI")},
              {"F_ZB2", rt::Value("\\DATA\\OPISY")},
              {"F_IND2", rt::Value("\\DATA\\OPISY")},
              {"F_KREL1", rt::Value("KOD")},
              {"F_REL1", rt::Value("OPISY")},
              {"P_USE", rt::Value("T")}});
    W_FORM("\\FORMS\\wlasne", c.key);
    EXPECT_EQ(printed_, c.printed);
    EXPECT_FALSE(workAreas().used(50));
    EXPECT_FALSE(workAreas().used(51));
  }
}

// The filled lines of a form for a caller that prints them itself: every line, empty ones too, with
// the control codes as they stand; the line table stays open as FORM_IN.  Without its memory-variable
// file there are no lines and the user is told.
TEST_F(FormTest, LinesOfAFormForTheCaller) {
  makeForm("\\FORMS\\{naglowek", 8,
           {{"Nr:", 1}, {"", 2}, {"Kod:", 3, "001" + driverCode(11) + "006" + driverCode(6)}},
           {{"F_ZMMAX", rt::Value("2")},
            {"F_ZM", rt::Value("NAZWA\x01KOD\x01")},
            {"F_PI", rt::Value("\x01\x01")},
            {"F_WI", rt::Value("001003")},
            {"F_KO", rt::Value("005006")}});
  const rt::Value lines = GETDEFHEADER("\\FORMS\\naglowek");
  ASSERT_TRUE(lines.isArray());
  // The name is cut at the form's width before the codes go in.
  std::vector<std::string> texts;
  for (const rt::Value& line : lines.array()->items()) texts.emplace_back(line.textOr());
  EXPECT_EQ(texts,
            (std::vector<std::string>{"Nr: Nazw", "", driverCode(11) + "Kod: " + driverCode(6) + "A1"}));
  EXPECT_EQ(workAreas().alias(10), "FORM_IN");
  EXPECT_EQ(workAreas().selected(), 50);

  script_->untilScreenShows("Dalsze przetwarzanie niemożliwe.").key(term::K_ENTER);
  const rt::Value none = GETDEFHEADER("\\FORMS\\brak");
  ASSERT_TRUE(none.isArray());
  EXPECT_EQ(none.array()->size(), 0u);
  EXPECT_EQ(script_->pendingSteps(), 0u);
}

// Choosing a form: a single match is taken without a question and a long name comes back whole;
// with several the user picks from "Wybierz:"; none, or Esc, gives "".
TEST_F(FormTest, ChoosingAForm) {
  for (const char* file : {"FORMS/{faktura.dbf", "FORMS/{zamowienie_hurtowe.DBF", "FORMS/{faktura.mem"})
    put(file, "");
  struct Case {
    const char* name;
    std::string folder, mask;
    std::vector<int> keys;
    std::string chosen;
  };
  const Case cases[] = {
      {"one match", "\\FORMS\\", "{zam*.dbf", {}, "zamowienie_hurtowe"},
      {"folder without its backslash", "\\FORMS", "{FAK*.DBF", {}, "faktura"},
      {"several: the second picked",
       "\\FORMS\\",
       "{*.dbf",
       {term::K_DOWN, term::K_ENTER},
       "zamowienie_hurtowe"},
      {"several: the first offered first", "\\FORMS\\", "{*.dbf", {term::K_ENTER}, "faktura"},
      {"several: Esc", "\\FORMS\\", "{*.dbf", {term::K_ESC}, ""},
      {"none", "\\FORMS\\", "{brak*.dbf", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.keys.empty()) {
      script_->untilScreenShows("Wybierz:");
      for (const int k : c.keys) script_->key(k);
    }
    EXPECT_EQ(READFORM(c.folder, c.mask), c.chosen);
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
}

// Form files made to hurt: an expression calling a routine outside the pure ones is not run and
// prints its own text, written once a run to the error output; field lists shorter than the count
// and a count far too large; a missing or piped memory-variable file, a missing line table, and an
// own table whose index is missing print nothing and say why, as does a damaged memory-variable
// file.
TEST_F(FormTest, HostileFormFiles) {
  bool ran = false;
  define("ZAPISZ", [&ran](rt::Args&) {
    ran = true;
    return rt::Value("zapisane");
  });
  makeForm("\\FORMS\\{zly", 20, {{"Pole:", 1}},
           {{"F_ZMMAX", rt::Value("1")},
            {"F_ZM", rt::Value("ZAPISZ()\x01")},
            {"F_PI", rt::Value("\x01")},
            {"F_WI", rt::Value("001")},
            {"F_KO", rt::Value("007")}});
  makeForm("\\FORMS\\{krotki", 20, {{"Pola:", 1}},
           {{"F_ZMMAX", rt::Value("999999999")},
            {"F_ZM", rt::Value("KOD\x01NAZWA\x01KOD\x01")},
            {"F_WI", rt::Value("001")},
            {"F_KO", rt::Value("007013")}});
  makeForm("\\FORMS\\{bezkolumny", 20, {{"Pola:", 1}},
           {{"F_ZMMAX", rt::Value("2")},
            {"F_ZM", rt::Value("KOD\x01KOD\x01")},
            {"F_WI", rt::Value("001001")},
            {"F_KO", rt::Value("007")}});
  makeForm("\\FORMS\\{bezindeksu", 20, {{"Pole:", 1}},
           {{"F_ZMMAX", rt::Value("1")},
            {"F_ZM", rt::Value("KOD\x01")},
            {"F_WI", rt::Value("001")},
            {"F_KO", rt::Value("007")},
            {"F_ZB1", rt::Value("\\DATA\\LI")},
            {"F_IND1", rt::Value("\\DATA\\BRAK")},
            {"P_USE", rt::Value("T")}});
  writeVariables("\\FORMS\\{tylkomem.mem", invoiceVariables());
  ASSERT_EQ(mkfifo((dir_ + "/FORMS/{potok.mem").c_str(), 0600), 0);
  put("FORMS/{potok.dbf", "");
  put("FORMS/{uszkodzony.mem", "to nie jest zbiór zmiennych"_cp852);
  put("FORMS/{uszkodzony.dbf", "");
  struct Case {
    const char* name;
    std::string form;
    std::string printed;
    std::string message;  // on the message line
  };
  const Case cases[] = {
      {"a routine outside the pure ones", "zly", "\r\nPole: ZAPISZ()\r\n", ""},
      {"the same again", "zly", "\r\nPole: ZAPISZ()\r\n", ""},
      {"lines for fewer fields than the count: the others are on no line", "krotki", "\r\nPola: A1\r\n", ""},
      {"columns for fewer fields: the field goes to the first", "bezkolumny", "\r\nA1  : A1\r\n", ""},
      {"no memory-variable file", "brak", "", "Brak zbioru \\FORMS\\{brak.mem!"},
      {"a pipe for the memory-variable file", "potok", "", "Brak zbioru \\FORMS\\{potok.mem!"},
      {"a damaged memory-variable file", "uszkodzony", "", "Zbiór \\FORMS\\{uszkodzony.mem jest uszkodzony"},
      {"no line table", "tylkomem", "", "Brak zbioru \\FORMS\\{tylkomem.dbf!"},
      {"an own table without its index", "bezindeksu", "",
       "Brak zbioru \\DATA\\LI.DBF lub \\DATA\\BRAK.NTX."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openList({"A1", "B2"});
    installTarget();
    W_FORM("\\FORMS\\" + c.form);
    EXPECT_EQ(printed_, c.printed);
    if (!c.message.empty()) {
      EXPECT_EQ(rt::ALLTRIM(script_->rowText(24)), c.message);
    }
    EXPECT_FALSE(workAreas().used(10));
  }
  EXPECT_FALSE(ran);
  const std::string log = errorOutput();
  const size_t first = log.find("ZAPISZ()");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find("zly"), std::string::npos);
  EXPECT_EQ(log.find("ZAPISZ()", first + 1), std::string::npos) << log;  // once a run
}

// A raw printer gets its driver's codes: the start code, bold inserted where the form asks for the
// printer's code 11, the new-page code, and the end code with the new-line code after the last
// line; the form's text goes in code page 852, unconverted.
TEST_F(FormTest, RawPrinterGetsTheDriversCodes) {
  makeForm("\\FORMS\\{faktura", 30,
           {{"Zażółć:"_cp852, 1, "001" + driverCode(11)}, {"Koniec", 2, "001" + driverCode(6)}, {"Dalej", 3}},
           {{"F_ZMMAX", rt::Value("1")},
            {"F_ZM", rt::Value("KOD\x01")},
            {"F_PI", rt::Value("\x01")},
            {"F_WI", rt::Value("001")},
            {"F_KO", rt::Value("009")},
            {"F_LW", rt::Value(10)}});
  usePrinter("Igla", 1);
  W_FORM("\\FORMS\\faktura");
  // The printer's own start and end codes come from the document around them.
  EXPECT_EQ(server_.raw.bytes,
            "\x1b@\x1b@\r\n\x1b"
            "EZażółć: A1\r\nKoniec\x0c\r\nDalej\x1b"
            "0\r\n\x12\x1b"
            "0"_cp852);
  EXPECT_TRUE(server_.raw.closed);
  EXPECT_EQ(installedPrinter(), nullptr);
}

// How many pixels of a rectangle of the page are red, and how many dark (a letter drawn over the red).
std::pair<int, int> redAndDark(const testing::PaintedPage& p, double x0, double y0, double x1, double y1) {
  int red = 0, dark = 0;
  for (int y = int(y0) + 1; y < int(y1) - 1; ++y)
    for (int x = int(x0) + 1; x < int(x1) - 1; ++x) {
      const uint32_t c = p.at(x, y);
      if (c == 0xFF0000) ++red;
      if ((c >> 16) < 0x80 && ((c >> 8) & 0xFF) < 0x80 && (c & 0xFF) < 0x80) ++dark;
    }
  return {red, dark};
}

// On a page printer the fields stand where their columns put them, the page ends after the
// new-page code, and the bitmaps come under the text or over it on the page their line is on: a
// red one under "Faktura" shows the letters through it, one over "Kwota:" and one over "Strona" on
// page 2 hide them.  A bitmap row naming a missing file or a pipe draws nothing and holds nothing up.
TEST_F(FormTest, PagePrinterPlacesTextAndBitmaps) {
  makeForm("\\FORMS\\{faktura", 30, invoiceLines(), invoiceVariables(10));
  testing::BmpFile red;
  red.width = 1;
  red.height = 1;
  red.pixels = testing::bytesOf({0, 0, 0xFF, 0});
  put("FORMS/red.bmp", red.bytes());
  ASSERT_EQ(mkfifo((dir_ + "/FORMS/pipe.bmp").c_str(), 0600), 0);
  const std::string bitmaps = "\\FORMS\\[faktura.DBF";
  db::Table::create(bitmaps, {{"FLAGS", 'C', 1, 0},
                              {"PATHF", 'C', 80, 0},
                              {"LEFT", 'N', 5, 0},
                              {"TOP", 'N', 5, 0},
                              {"WIDTH_CH", 'N', 5, 0},
                              {"HEIGHT_CH", 'N', 5, 0},
                              {"WIDTH", 'N', 5, 0},
                              {"HEIGHT", 'N', 5, 0},
                              {"UNDER_TXT", 'L', 1, 0}});
  {
    auto t = db::Table::open(bitmaps, db::OpenOptions{false, false});
    struct Row {
      const char* file;
      int left, top, width;
      bool under;
    };
    // Bitmap row r covers the band of printer row r - 1, where (F_WYS being 1) form line r - 2 prints;
    // on page 2, whose first line is numbered 12, line 14 is the band of its first line.
    for (const Row& r : {Row{"\\FORMS\\red.bmp", 3, 3, 7, true}, Row{"\\FORMS\\red.bmp", 3, 5, 6, false},
                         Row{"\\FORMS\\red.bmp", 3, 14, 6, false}, Row{"\\FORMS\\brak.bmp", 3, 4, 6, false},
                         Row{"\\FORMS\\pipe.bmp", 3, 4, 6, false}}) {
      ASSERT_TRUE(t->appendBlank());
      t->put(1, rt::Value(r.file));
      t->put(2, rt::Value(r.left));
      t->put(3, rt::Value(r.top));
      t->put(4, rt::Value(r.width));
      t->put(5, rt::Value(1));
      t->put(8, rt::Value(r.under));
    }
    t->close();
  }
  usePrinter("Laser", 0);
  W_FORM("\\FORMS\\faktura");
  ASSERT_TRUE(server_.pdfBytes.starts_with("%PDF")) << server_.pdfBytes.substr(0, 20);
  EXPECT_EQ(server_.pdfTitle, "Formularze");
  const std::string pdf = dir_ + "/form.pdf";
  std::ofstream(pdf, std::ios::binary) << server_.pdfBytes;

  const std::vector<testing::PdfWord> words = testing::readPdfWords(pdf);
  const testing::PdfWord* invoice = testing::findPdfWord(words, "Faktura");
  const testing::PdfWord* code = testing::findPdfWord(words, "A1");
  const testing::PdfWord* name = testing::findPdfWord(words, "NAZWA");
  const testing::PdfWord* amount = testing::findPdfWord(words, "SPE1/4");
  const testing::PdfWord* last = testing::findPdfWord(words, "Koniec");
  const testing::PdfWord* next = testing::findPdfWord(words, "Strona");
  ASSERT_TRUE(invoice && code && name && amount && last && next);
  const double cell = 7.2;
  const double line = name->yMin - invoice->yMin;
  EXPECT_GT(line, 5);
  EXPECT_NEAR(invoice->xMin, 2 * cell, 0.5);  // the form's left margin
  EXPECT_NEAR(code->xMin, (2 + 12) * cell, 0.5);
  EXPECT_NEAR(name->xMin, (2 + 7) * cell, 0.5);
  EXPECT_NEAR(amount->xMin, (2 + 9) * cell, 0.5);
  EXPECT_NEAR(amount->yMin - invoice->yMin, 2 * line, 0.5);  // the empty "EMP" line took no line
  EXPECT_EQ(last->page, 1);
  EXPECT_EQ(next->page, 2);
  EXPECT_NEAR(next->yMin, invoice->yMin, 0.5);  // page 2 begins as page 1 did

  // At 72 dots to the inch a pixel is a point.
  const testing::PaintedPage page1 = testing::paintPdfPage(pdf, 1, 72),
                             page2 = testing::paintPdfPage(pdf, 2, 72);
  ASSERT_GT(page1.width, 0);
  ASSERT_GT(page2.width, 0);
  const auto band = [&](const testing::PaintedPage& p, int column, int row, int width) {
    return redAndDark(p, (column - 1) * cell, (row - 1) * line, (column - 1 + width) * cell, row * line);
  };
  const auto [underRed, underDark] = band(page1, 3, 3, 7);
  EXPECT_GT(underRed, 0);
  EXPECT_GT(underDark, 0);  // the letters of "Faktura" drawn over the picture
  const auto [overRed, overDark] = band(page1, 3, 5, 6);
  EXPECT_GT(overRed, 0);
  EXPECT_EQ(overDark, 0);  // "Kwota:" hidden under it
  const auto [nextRed, nextDark] = band(page2, 3, 3, 6);
  EXPECT_GT(nextRed, 0);
  EXPECT_EQ(nextDark, 0);
  // Nothing was drawn for the missing file and the pipe; the line 14 bitmap, drawn on page 1 too,
  // would have hidden "Faktura".
  EXPECT_EQ(band(page1, 3, 4, 6).first, 0);
}

}  // namespace
}  // namespace kvor
