// The system parameters and the base-currency change in the real program, in a real 80 x 25
// terminal (tmux), each on a fresh copy of the demo installation: the form saved and left by Esc, a
// change to the old złoty done with its report, the report exported to an XML file and a workbook,
// one refused whole by an amount out of range, and a change cut short settled by the next start.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "db/table.h"
#include "os/files.h"
#include "os/path_mapper.h"
#include "rt/codepage852.h"
#include "rt/memfile.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "support/python.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kPriceList = "\\QZ\\TARVIK\\CE.DBF";
constexpr const char* kCurrencies = "\\QZ\\GM\\WALUTY.DBF";
constexpr const char* kCodes = "\\QZ\\GM\\KODYPR.DBF";
constexpr const char* kParameters = "\\QZ\\TARVIK\\TARYMEM.MEM";
constexpr const char* kJournal = "\\QZ\\TARVIK\\TARYWAL.JRN";

// The price list's fields a change multiplies.
constexpr const char* kConverted[] = {"ZAO",     "CENAZA", "CENAHB", "CENAH", "CENADB",    "CENAD",   "KURS",
                                      "CENA_ZL", "CLO",    "GPO",    "INNE",  "TRANSPORT", "CENA_SUG"};

// A number field of every record, by the record's key (its first field, trimmed).
std::map<std::string, double> column(const char* table, const char* field) {
  std::map<std::string, double> values;
  auto t = db::Table::open(table, db::OpenOptions{true, true});
  if (!t) {
    ADD_FAILURE() << "cannot open " << table;
    return values;
  }
  for (uint32_t r = 1; r <= t->recCount(); ++r) {
    t->goTo(r);
    values[rt::ALLTRIM(t->get(0).textOr())] = t->get(t->fieldIndex(field)).numOr();
  }
  return values;
}

std::string hostBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string output(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[4096];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

// Each file's non-empty cells as "row text", a block per file; the print file's lines by the same
// numbers where it holds a report line (past its heading, before its closing line).
constexpr const char* kRowsScript = R"(
import sys, openpyxl, xml.etree.ElementTree as ET
ns = {'ss': 'urn:schemas-microsoft-com:office:spreadsheet'}
print('xml')
for i, row in enumerate(ET.parse(sys.argv[1]).getroot().iter('{%s}Row' % ns['ss']), 1):
  for data in row.iter('{%s}Data' % ns['ss']):
    if data.text: print(i, data.text)
print('xlsx')
for i, row in enumerate(openpyxl.load_workbook(sys.argv[2]).active.iter_rows(values_only=True), 1):
  for value in row:
    if value: print(i, value)
print('prn')
for i, line in enumerate(open(sys.argv[3], encoding='cp852', newline='').read().split('\r\n'), 1):
  if i > 6 and line.strip() and not line.startswith('KONIEC'): print(i, line.rstrip())
)";

// A variable of the price list's parameter file, as text (numbers as the file holds them).
std::string savedParameter(const char* name) {
  for (const auto& [n, value] : rt::decodeMem(os::readFile(kParameters, 1u << 30).value))
    if (n == name) return value.isNumber() ? std::to_string(int(value.num())) : rt::ALLTRIM(value.textOr());
  return {};
}

// The form's row of the most currencies with the value typed (right-aligned at column 44).
std::string mostCurrencies(const std::string& value) {
  return "Max ilość walut" + std::string(20, ' ') + value;
}

class TmuxCurrencyChange : public kvor_test::TmuxTest {
 protected:
  void SetUp() override {
    TmuxTest::SetUp();
    if (IsSkipped()) return;
    demo_ = (dir_ / "demo").string();
    ASSERT_EQ(std::system((std::string(KVOR_WTARY_DEMO) + " " + demo_).c_str()), 0);
    os::setRoot(demo_);
  }
  // The program on the demo, as the administrator in the retail data set, in the administration
  // menu.  The shell reports the exit code ("$" escaped from the shell that hands it to tmux).
  // `environment` goes before the program's command (variables as the shell takes them).
  void startInAdministration(const std::string& environment = "") {
    start("cd " + demo_ + " && " + environment + "KVOR_ROOT=" + demo_ + " TERM=xterm-256color " + KVOR_WTARY +
          " 2>/dev/null; echo EXIT=\\$?; sleep 60");
    ASSERT_TRUE(waitFor("Podaj identyfikator")) << screen();
    keys("ADMIN Enter");
    ASSERT_TRUE(waitFor("Wybierz zestaw danych")) << screen();
    keys("Enter");
    ASSERT_TRUE(waitFor("A Administracja")) << screen();
    keys("A");
    ASSERT_TRUE(waitFor("Administracja systemu")) << screen();
  }
  // From the administration menu out of the program, which must end with 0.
  void endProgram() {
    keys("Escape");
    ASSERT_TRUE(waitForGone("Administracja systemu")) << screen();
    keys("Escape");
    ASSERT_TRUE(waitFor("Koniec pracy modułu TARVIK ?")) << screen();
    keys("T");
    ASSERT_TRUE(waitFor("EXIT=0")) << screen();
  }
  // The parameter form opened from the administration menu; the most currencies shown.
  std::string openFormForMostCurrencies() {
    keys("1");
    EXPECT_TRUE(waitFor("Max ilość walut")) << screen();
    const std::string row = line(11);
    const size_t value = row.find_first_not_of(' ', row.find("walut") + 5);
    return row.substr(value, row.find(' ', value) - value);
  }
  // In the open form: the most currencies typed (the date field comes first), then the form left.
  void typeMostCurrencies(const std::string& value, const char* menuKeys, const char* shown = nullptr) {
    keys("Enter " + value + " Enter");
    ASSERT_TRUE(waitFor(mostCurrencies(value))) << screen();
    leaveForm(menuKeys, shown);
  }
  // The form left by Esc and its menu answered with the keys; the text the answer shows, if any, is
  // waited for before the administration menu comes back.
  void leaveForm(const char* menuKeys, const char* shown = nullptr) {
    keys("Escape");
    ASSERT_TRUE(waitFor("Zapis parametrów")) << screen();
    keys(menuKeys);
    if (shown) {
      ASSERT_TRUE(waitFor(shown)) << screen();
    }
    ASSERT_TRUE(waitFor("Administracja systemu")) << screen();
  }
  // "2 Zmiana waluty podstawowej" to the old złoty with every step ticked.
  void changeToOldZloty() {
    keys("2");
    ASSERT_TRUE(waitFor("Wybierz walutę podstawową cennika")) << screen();
    EXPECT_TRUE(waitFor("(■) ZLN Złoty")) << screen();
    EXPECT_TRUE(waitFor("( ) ZLS Złoty stary")) << screen();
    keys("Space");
    ASSERT_TRUE(waitFor("(■) ZLS")) << screen();
    keys("PgDn");
    ASSERT_TRUE(waitFor("Wybierz etapy przeliczeń")) << screen();
    EXPECT_TRUE(waitFor("Wybrana waluta - Złoty stary")) << screen();
    EXPECT_TRUE(waitFor("Dane cennika [X]")) << screen();
    keys("PgDn");
  }
  // The bytes of every table and parameter file of the data set and its shared registers.
  std::map<std::string, std::string> dataFiles() const {
    std::map<std::string, std::string> bytes;
    for (const char* folder : {"TARVIK", "TARVIKH", "GM"})
      for (const auto& entry : fs::directory_iterator(fs::path(demo_) / "QZ" / folder))
        bytes[entry.path().string()] = hostBytes(entry.path());
    return bytes;
  }

  std::string demo_;
};

TEST_F(TmuxCurrencyChange, ParametersAreSavedAndEscPutsTheSavedValueBack) {
  ASSERT_NO_FATAL_FAILURE(startInAdministration());
  EXPECT_EQ(openFormForMostCurrencies(), "30");
  ASSERT_NO_FATAL_FAILURE(typeMostCurrencies("45", "Down Down Enter", "Parametry zapisane!!"));
  EXPECT_EQ(savedParameter("MEMILWAL"), "45");

  EXPECT_EQ(openFormForMostCurrencies(), "45");
  ASSERT_NO_FATAL_FAILURE(typeMostCurrencies("50", "Escape"));
  EXPECT_EQ(openFormForMostCurrencies(), "45");
  ASSERT_NO_FATAL_FAILURE(leaveForm("Escape"));
  EXPECT_EQ(savedParameter("MEMILWAL"), "45");
  ASSERT_NO_FATAL_FAILURE(endProgram());
}

TEST_F(TmuxCurrencyChange, ChangeToTheOldZlotyConvertsTheDemoAndReportsIt) {
  std::map<std::string, std::map<std::string, double>> before;
  for (const char* field : kConverted) before[field] = column(kPriceList, field);
  const auto rates = column(kCurrencies, "KURS");
  const auto codes = column(kCodes, "PROCENT");
  ASSERT_NO_FATAL_FAILURE(startInAdministration());
  ASSERT_NO_FATAL_FAILURE(changeToOldZloty());
  ASSERT_TRUE(waitFor("Raport z przeliczenia znajdzie się w zbiorze CEDENOM.prn")) << screen();
  const char* outcomes[] = {"Przeliczenie kursów walut cennika  wykonane",
                            "Przeliczenie stawek za transport wykonane",
                            "Przeliczenie zaokrągleń oraz danych cennika wykonane",
                            "Zapisano nową walutę podstawową cennika (Złoty stary)"};
  for (const char* outcome : outcomes) EXPECT_NE(screen().find(outcome), std::string::npos) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Obsługa zbiorów")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitForGone("Obsługa zbiorów")) << screen();
  ASSERT_TRUE(waitFor("Administracja systemu")) << screen();
  ASSERT_NO_FATAL_FAILURE(endProgram());

  const std::string report = os::readFile("\\CEDENOM.prn", 1u << 30).value;
  EXPECT_NE(report.find("Raport z przeliczenia danych cennika"), std::string::npos) << report;
  for (const char* outcome : outcomes)
    EXPECT_NE(report.find(rt::utf8ToCp852(outcome)), std::string::npos) << outcome << "\n" << report;

  // Every amount of the price list ten thousand times what it was; the rates and transport rates
  // with it, the two złoty units at their fixed rates.
  for (const char* field : kConverted) {
    SCOPED_TRACE(field);
    const auto after = column(kPriceList, field);
    ASSERT_EQ(after.size(), before[field].size());
    for (const auto& [index, value] : before[field])
      EXPECT_NEAR(after.at(index), value * 10000, 1e-6) << index;
  }
  EXPECT_DOUBLE_EQ(column(kPriceList, "CENAD").at("A001"), 2990000);
  const auto newRates = column(kCurrencies, "KURS");
  EXPECT_DOUBLE_EQ(newRates.at("EUR"), rates.at("EUR") * 10000);
  EXPECT_DOUBLE_EQ(newRates.at("ZLN"), 10000);
  const auto newCodes = column(kCodes, "PROCENT");
  EXPECT_DOUBLE_EQ(newCodes.at("T01"), codes.at("T01") * 10000);
  EXPECT_DOUBLE_EQ(newCodes.at("C01"), codes.at("C01"));
  EXPECT_EQ(savedParameter("MEMWAL"), "ZLS");
}

TEST_F(TmuxCurrencyChange, OneAmountOutOfRangeRefusesTheWholeChange) {
  {
    // A retail price that ten thousand times over reaches the limit of a billion.
    auto prices = db::Table::open(kPriceList, db::OpenOptions{false, false});
    ASSERT_TRUE(prices);
    for (uint32_t r = 1; r <= prices->recCount(); ++r) {
      prices->goTo(r);
      if (rt::ALLTRIM(prices->get(prices->fieldIndex("SWW")).textOr()) == "B002")
        prices->put(prices->fieldIndex("CENAD"), rt::Value(100000.0, 2));
    }
    prices->close();
  }
  const auto before = dataFiles();
  ASSERT_NO_FATAL_FAILURE(startInAdministration());
  ASSERT_NO_FATAL_FAILURE(changeToOldZloty());
  ASSERT_TRUE(waitFor("Przekroczenie zakresu pola CENA DETALICZNA Z PODATKIEM")) << screen();
  EXPECT_NE(screen().find("Przeliczenie niemożliwe"), std::string::npos) << screen();
  keys("Enter");
  ASSERT_TRUE(waitForGone("Przekroczenie zakresu pola")) << screen();
  ASSERT_TRUE(waitFor("Administracja systemu")) << screen();
  EXPECT_EQ(screen().find("wykonane"), std::string::npos) << screen();
  // The base currency in effect is still the new złoty.
  keys("1");
  ASSERT_TRUE(waitFor("Waluta podstawowa cennika         Złoty nowy")) << screen();
  ASSERT_NO_FATAL_FAILURE(leaveForm("Escape"));
  ASSERT_NO_FATAL_FAILURE(endProgram());

  const auto after = dataFiles();
  for (const auto& [path, bytes] : before) EXPECT_TRUE(after.at(path) == bytes) << path;
  EXPECT_EQ(after.size(), before.size());
  EXPECT_FALSE(os::exists("\\CEDENOM.prn"));
}

// The change's report exported: through "Zbiór XML" to a file an XML parser accepts, and through
// "Excel" to an .xlsx workbook handed to the desktop's opener, each holding the report's lines in the
// rows the print file holds them.
TEST_F(TmuxCurrencyChange, ChangeReportGoesToAnXmlFileAndAWorkbook) {
  // The desktop's opener stands in a folder of its own on PATH: it notes what it was given.
  fs::create_directories(dir_ / "bin");
  std::ofstream opener(dir_ / "bin" / "xdg-open");
  opener << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << (dir_ / "opened.tmp").string() << "'\nmv '"
         << (dir_ / "opened.tmp").string() << "' '" << (dir_ / "opened.txt").string() << "'\n";
  opener.close();
  fs::permissions(dir_ / "bin" / "xdg-open", fs::perms::owner_all);

  const std::optional<std::string> python = kvor_test::pythonWith("openpyxl");
  ASSERT_TRUE(python) << "python3 with openpyxl is needed";
  ASSERT_NO_FATAL_FAILURE(startInAdministration("PATH=" + (dir_ / "bin").string() + ":\\$PATH "));
  ASSERT_NO_FATAL_FAILURE(changeToOldZloty());
  ASSERT_TRUE(waitFor("Raport z przeliczenia znajdzie się w zbiorze CEDENOM.prn")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Ekran  Drukarka  Zbiór XML  Excel")) << screen();

  // "Zbiór XML": the proposed name taken in the folder the program works in.
  keys("Right Right Enter");
  ASSERT_TRUE(waitFor("Wybór pliku XML")) << screen();
  ASSERT_TRUE(waitFor("Zapisz jako: TARY_raport")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Nazwa pliku: TARY_raport")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitForGone("Nazwa pliku")) << screen();
  ASSERT_TRUE(waitFor("Ekran  Drukarka  Zbiór XML  Excel")) << screen();

  // "Excel", shown at once: saved under the proposed name and handed to the opener.
  keys("Right Enter");
  ASSERT_TRUE(waitFor("Otworzyć MS Excel ?")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Zapisz jako: TARY_raport.xlsx")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitFor("Nazwa pliku: TARY_raport.xlsx")) << screen();
  keys("Enter");
  ASSERT_TRUE(waitForGone("Nazwa pliku")) << screen();
  ASSERT_TRUE(waitFor("Ekran  Drukarka  Zbiór XML  Excel")) << screen();
  keys("Escape");
  ASSERT_TRUE(waitFor("Administracja systemu")) << screen();
  ASSERT_NO_FATAL_FAILURE(endProgram());

  const fs::path xml = fs::path(demo_) / "TARY_raport.XML", book = fs::path(demo_) / "TARY_raport.xlsx";
  EXPECT_EQ(std::system(("xmllint --noout '" + xml.string() + "'").c_str()), 0);
  EXPECT_EQ(hostBytes(dir_ / "opened.txt"), book.string() + "\n");
  const std::string rows =
      output("'" + *python + "' -c \"$(cat <<'EOF'\n" + kRowsScript + "\nEOF\n)\" '" + xml.string() + "' '" +
             book.string() + "' '" + (fs::path(demo_) / "CEDENOM.PRN").string() + "'");
  const std::string lines =
      "9 Przeliczenie kursów walut cennika  wykonane\n"
      "11 Przeliczenie stawek za transport wykonane\n"
      "13 Przeliczenie zaokrągleń oraz danych cennika wykonane\n"
      "15 Zapisano nową walutę podstawową cennika (Złoty stary)\n";
  EXPECT_EQ(rows, "xml\n" + lines + "xlsx\n" + lines + "prn\n" + lines);
}

// A change killed after the price list was written and before the parameter file was: A001's
// retail price (the first record) already in old złoty, the journal holding its value from before.
// The next start puts it back, unless the parameter file already holds the new base, when the
// change was complete and only the journal goes.
TEST_F(TmuxCurrencyChange, TheNextStartSettlesAChangeCutShort) {
  struct Case {
    const char* name;
    const char* savedBase;
    double settled;
  };
  const Case cases[] = {{"the new base not saved: the old price back", "ZLN", 299},
                        {"the new base saved: the new price stays", "ZLS", 2990000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      auto prices = db::Table::open(kPriceList, db::OpenOptions{false, false});
      ASSERT_TRUE(prices);
      prices->goTo(1);
      ASSERT_DOUBLE_EQ(prices->get(prices->fieldIndex("CENAD")).numOr(), 299);
      prices->put(prices->fieldIndex("CENAD"), rt::Value(2990000.0, 2));
      prices->close();
    }
    ASSERT_EQ(os::writeFile(kJournal, "TARYWAL 1\r\nOLD ZLN\r\nNEW ZLS\r\nV 170 1 CENAD 2 299\r\nEND\r\n"),
              0);
    rt::restoreMem(rt::decodeMem(os::readFile(kParameters, 1u << 30).value), true, "MEM*");
    rt::Variables::assign("MEMWAL", rt::Value(c.savedBase));
    ASSERT_EQ(os::writeFile(kParameters, rt::encodeMem("MEM*")), 0);
    ASSERT_NO_FATAL_FAILURE(startInAdministration());
    ASSERT_NO_FATAL_FAILURE(endProgram());
    EXPECT_FALSE(os::exists(kJournal));
    EXPECT_DOUBLE_EQ(column(kPriceList, "CENAD").at("A001"), c.settled);
    // The next case starts from the old price again, in a terminal of its own, and is asked for
    // the data set again (a choice made today is otherwise taken without asking).
    auto prices = db::Table::open(kPriceList, db::OpenOptions{false, false});
    prices->goTo(1);
    prices->put(prices->fieldIndex("CENAD"), rt::Value(299.0, 2));
    prices->close();
    kvor_test::runCommand(tmux("kill-session -t t"));
    fs::remove(fs::path(demo_) / "LAST_008.CFG");
  }
}

}  // namespace
