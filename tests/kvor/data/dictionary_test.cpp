// The whole data dictionary: every catalogue number that has a definition, its key and FOR texts
// compiled as stored texts are, its field names and widths, and the table opened by number in a
// temporary installation where every data class has a directory of its own, then read back by
// another program (python3-dbfread) with its fields in the defined order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>

#include "data_fixture.h"
#include "db/order_list.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/definition_rows.h"
#include "kvor/data/module_definitions.h"
#include "os/files.h"
#include "os/path_mapper.h"
#include "rt/expression.h"
#include "rt/strings.h"
#include "rt/text.h"

namespace kvor {
namespace {

using testing::DataTest;

// The fields the suite's other modules create with their tables, which keys, conditions and widths
// read but the definitions do not list, so the opener never creates them; their widths are ours.  A
// table that names no field at all gets one of our choice.
// clang-format off
const std::map<int, std::vector<FieldRow>> kMustExist = {
    {5, {{"TYP_ZB", "C 2"}, {"NAZWA_POLA", "C 10"}}},
    {6, {{"SYSTEM", "C 2"}, {"TYP_ZB", "C 2"}, {"NAZWA_ZB", "C 8"}, {"ZM_DIR", "C 10"}}},
    {7, {{"OPIS", "C 30"}}},
    {10, {{"LINIA", "C 80"}}},
    {11, {{"LINIA", "C 80"}}},
    {12, {{"LINIA", "C 80"}}},
    {26, {{"SWW", "C 6"}}},
    {33, {{"KLIENT", "C 15"}, {"MIASTO", "C 20"}}},
    {34, {{"KLIENT", "C 15"}, {"DATA", "D"}}},
    {35, {{"KLIENT", "C 15"}, {"DATA", "D"}}},
    {36, {{"DATAFAK", "D"}, {"KLIENT", "C 15"}, {"ODBIORCA", "C 25"}}},
    {37, {{"INDEKS", "C 6"}}},
    {39, {{"INDEKS", "C 6"}}},
    {40, {{"DATAZAK", "D"}, {"KLIENT", "C 15"}}},
    {41, {{"SWW", "C 6"}, {"KLIENT", "C 15"}, {"DATAZAK", "D"}}},
    {43, {{"INDEKS", "C 6"}}},
    {45, {{"SWW", "C 6"}}},
    {47, {{"INDEKS", "C 6"}}},
    {50, {{"BRANZA", "C 4"}}},
    {51, {{"KLIENT", "C 15"}, {"SWW", "C 6"}}},
    {59, {{"DATAODS", "D"}}},
    {60, {{"FAKTURA", "C 14"}, {"DATAZAP", "D"}}},
    {61, {{"KLIENT", "C 15"}, {"KIERUNEK", "C 1"}, {"FAKTURA", "C 14"}, {"RODZOBR", "C 10"}, {"DATADOK", "D"}}},
    {70, {{"STANAKT", "N 12,3"}}},
    {71, {{"SWW", "C 13"}, {"STANAKT", "N 12,3"}}},
    {72, {{"SWW", "C 6"}, {"STANAKT", "N 12,3"}}},
    {73, {{"WYR", "C 1"}, {"MAGAZYN", "C 3"}, {"SWW", "C 6"}, {"NRKOL", "C 6"}}},
    {74, {{"MAGAZYN", "C 3"}, {"SWW", "C 6"}}},
    {75, {{"KOD", "C 3"}, {"OPIS", "C 30"}}},
    {76, {{"WYR", "C 1"}, {"MAGAZYN", "C 3"}, {"RODZDOK", "C 2"}, {"PRZYROZ", "C 1"}, {"WYR1", "C 1"}, {"MAG1", "C 3"}, {"OPIS", "C 40"}}},
    {77, {{"WYR", "C 1"}, {"MAGAZYN", "C 3"}, {"RODZDOK", "C 2"}, {"PRZYROZ", "C 1"}, {"WYR1", "C 1"}, {"MAG1", "C 3"}, {"SWW", "C 6"}, {"DATAD", "D"}}},
    {78, {{"WYR", "C 1"}, {"MAGAZYN", "C 3"}, {"RODZDOK", "C 2"}, {"PRZYROZ", "C 1"}, {"WYR1", "C 1"}, {"MAG1", "C 3"}, {"OPIS", "C 40"}}},
    {79, {{"WYR", "C 1"}, {"MAGAZYN", "C 3"}, {"RODZDOK", "C 2"}, {"PRZYROZ", "C 1"}, {"WYR1", "C 1"}, {"MAG1", "C 3"}, {"SWW", "C 6"}, {"DATAD", "D"}}},
    {80, {{"WYR", "C 1"}, {"MAGAZYN", "C 3"}, {"RODZDOK", "C 2"}, {"PRZYROZ", "C 1"}, {"WSK", "C 1"}}},
    {81, {{"WYR", "C 1"}, {"MAGAZYN", "C 3"}, {"RODZDOK", "C 2"}, {"PRZYROZ", "C 1"}, {"WYR1", "C 1"}, {"MAG1", "C 3"}, {"OPIS", "C 40"}}},
    {82, {{"WYR", "C 1"}, {"MAGAZYN", "C 3"}, {"RODZDOK", "C 2"}, {"PRZYROZ", "C 1"}, {"WYR1", "C 1"}, {"MAG1", "C 3"}, {"SWW", "C 6"}, {"DATAD", "D"}}},
    {83, {{"KOD", "C 3"}, {"NAZWA", "C 40"}}},
    {84, {{"SWW", "C 6"}, {"WYR", "C 1"}, {"MAGAZYN", "C 3"}, {"KLIENT", "C 15"}}},
    {85, {{"NR_REMAN", "C 10"}, {"WYR", "C 1"}, {"MAGAZYN", "C 3"}, {"SWW", "C 6"}}},
    {86, {{"NR_REMAN", "C 10"}, {"WYR", "C 1"}, {"MAGAZYN", "C 3"}, {"SWW", "C 6"}}},
    {87, {{"OPIS", "C 30"}}},
    {88, {{"OPIS", "C 30"}}},
    {107, {{"OPIS", "C 30"}}},
    {108, {{"RODZDOK", "C 2"}, {"PRZYROZ", "C 1"}, {"KONTOPRZEC", "C 13"}}},
    {118, {{"KONTO", "C 13"}}},
    {119, {{"KONTO", "C 13"}, {"FAKTURA", "C 14"}, {"RRMM", "C 6"}, {"NRDOW", "C 10"}}},
    {121, {{"PATH", "C 60"}, {"KONTO", "C 13"}, {"NRDOW", "C 10"}, {"DZIENNIK", "C 3"}}},
    {122, {{"KONTO", "C 13"}, {"NAZWA", "C 40"}}},
    {123, {{"NRDOW", "C 10"}}},
    {124, {{"NRDOW", "C 10"}}},
    {125, {{"KONTO", "C 13"}}},
    {126, {{"KONTO", "C 13"}}},
    {128, {{"KONTO", "C 13"}}},
    {129, {{"NRDOW", "C 10"}, {"KONTO", "C 13"}}},
    {130, {{"MM", "C 2"}}},
    {131, {{"KONTO", "C 13"}, {"NAZWA", "C 40"}}},
    {132, {{"KONTO", "C 13"}}},
    {133, {{"KONTO", "C 13"}, {"MM", "C 2"}}},
    {134, {{"KONTO", "C 13"}, {"MM", "C 2"}}},
    {135, {{"KONTO", "C 13"}}},
    {136, {{"TYPE", "C 5"}, {"NAME", "C 40"}}},
    {137, {{"KONTO", "C 13"}, {"NRDOW", "C 10"}, {"NRPOZ", "N 10,0"}}},
    {138, {{"KONTO", "C 13"}}},
    {139, {{"OPIS", "C 30"}}},
    {140, {{"MNEMONIK", "C 10"}, {"STRONA", "N 3,0"}, {"WIERSZ", "N 3,0"}, {"KOLUMNA", "N 3,0"}}},
    {144, {{"NR", "C 4"}}},
    {145, {{"KONTO", "C 13"}, {"NAZWA", "C 40"}}},
    {146, {{"OPIS", "C 30"}}},
    {150, {{"NREWID", "C 6"}, {"IMIE", "C 15"}, {"DZIAL", "C 6"}, {"ZWOLN", "C 1"}, {"AKTYWNY", "C 1"}}},
    {151, {{"NREWID", "C 6"}, {"ROK", "N 4,0"}}},
    {152, {{"STU", "C 1"}, {"RRMM", "C 6"}, {"SLP", "C 2"}, {"STAN", "C 1"}}},
    {153, {{"NREWID", "C 6"}, {"TYPRACH", "C 10"}, {"DATARACH", "D"}, {"NRUMRACH", "C 10"}, {"STU", "C 1"}, {"RRMM", "C 6"}, {"SLP", "C 2"}}},
    {154, {{"RODZUM", "C 10"}, {"NREWID", "C 6"}, {"DATAZAK", "D"}, {"NRUMOWY", "C 10"}}},
    {155, {{"NREWID", "C 6"}, {"DATA1", "D"}}},
    {156, {{"NREWID", "C 6"}}},
    {157, {{"NREWID", "C 6"}, {"D_WYNZAS", "D"}}},
    {158, {{"NREWID", "C 6"}, {"DATAP", "D"}}},
    {159, {{"NREWID", "C 6"}, {"WSK", "C 1"}, {"RODZAJ", "C 1"}, {"TYP", "C 1"}, {"DATA", "D"}}},
    {160, {{"WSK", "C 1"}, {"RODZAJ", "C 1"}, {"TYP", "C 1"}}},
    {161, {{"NRRAP", "C 8"}, {"NREWID", "C 6"}, {"DATAW", "D"}, {"NRZLECN", "C 10"}, {"NRLISTY", "C 10"}, {"NRKAWY", "C 10"}}},
    {162, {{"NREWID", "C 6"}, {"IMIE", "C 10"}, {"DZIAL", "C 6"}}},
    {163, {{"NREWID", "C 6"}, {"STU", "C 1"}, {"RRMM", "C 6"}, {"SLP", "C 2"}, {"RMWYPL", "C 4"}}},
    {164, {{"TYPKO", "N 2,0"}, {"KOD", "C 3"}, {"DODAT", "C 10"}}},
    {165, {{"DZIEN", "D"}}},
    {166, {{"KOLEJN", "C 10"}}},
    {167, {{"KODUS", "C 10"}, {"MIASTO", "C 20"}}},
    {170, {{"SWW", "C 13"}, {"NAZWA", "C 40"}, {"CENNIK", "C 4"}, {"CENNIKPOZ", "C 4"}}},
    {172, {{"GRUPA", "C 4"}, {"NAZWA", "C 40"}}},
    {173, {{"FIELD_NAME", "C 10"}}},
    {174, {{"FIELD_NAME", "C 10"}}},
    {180, {{"NRZP", "C 8"}, {"KLIENT", "C 15"}}},
    {181, {{"SWW", "C 6"}}},
    {182, {{"KLIENT", "C 15"}}},
    {183, {{"SWW", "C 6"}, {"MAGW", "C 10"}}},
    {184, {{"KODGW", "C 10"}}},
    {185, {{"RODZDOK", "C 2"}, {"MAGAZYN", "C 3"}, {"SWW", "C 6"}}},
    {186, {{"KLIENT", "C 15"}}},
    {187, {{"NRNAP", "C 8"}, {"NRPOZ", "C 3"}}},
    {188, {{"RODZNAPR", "C 10"}}},
    {189, {{"SWW", "C 6"}}},
    {190, {{"SWW", "C 6"}, {"SWWE", "C 10"}}},
    {191, {{"DZIAL", "C 6"}}},
    {192, {{"KOD", "C 3"}, {"NAZWISKO", "C 30"}}},
    {193, {{"KOD", "C 3"}}},
    {195, {{"DATAP", "D"}, {"NRZLEC", "C 14"}, {"NRKAWY", "C 10"}, {"SYMBOL", "C 15"}}},
    {196, {{"NRRAP", "C 8"}, {"NRKAWY", "C 10"}, {"DATAR", "D"}, {"BLOKADA", "C 1"}}},
    {197, {{"NRRAP", "C 8"}, {"NRPOZ", "C 3"}}},
    {198, {{"NRRAP", "C 8"}, {"NRPOZ", "C 3"}}},
    {199, {{"NRRAP", "C 8"}, {"SYMBOL", "C 15"}, {"NRMAG", "C 10"}}},
    {201, {{"DATA", "D"}, {"TYPKOSZT", "C 10"}, {"GRUPA", "C 7"}}},
    {202, {{"TYPKOSZT", "C 10"}}},
    {203, {{"GRUPA", "C 7"}}},
    {204, {{"NRKALK", "C 7"}, {"DATAK", "D"}}},
    {205, {{"NRKALK", "C 7"}, {"SYMBOL", "C 15"}}},
    {206, {{"NRKALK", "C 7"}, {"SYMBOL", "C 15"}}},
    {207, {{"NRKALK", "C 7"}, {"SYMBOL", "C 15"}}},
    {208, {{"NRRAP", "C 8"}, {"SYMBOL", "C 15"}}},
    {209, {{"NRRAP", "C 8"}, {"SYMBOL", "C 15"}}},
    {215, {{"KOLEJN", "C 10"}}},
};
// clang-format on

std::vector<FieldRow> mustExist(int number) {
  // A number without an entry gives an empty list, and the test that opens the tables then leaves
  // the whole creation of the file to the opener.
  auto found = kMustExist.find(number);
  return found == kMustExist.end() ? std::vector<FieldRow>{} : found->second;
}

// The catalogue numbers that have a definition.
std::vector<int> definedNumbers() {
  std::vector<int> numbers;
  // A definition numbered above 250 would escape every test that walks this list, so the limit has
  // to grow with the catalogue.
  for (int n = 1; n <= 250; ++n)
    if (KVORFILE(n)) numbers.push_back(n);
  return numbers;
}

// A temporary installation: one data set holding every data class the definitions name, each in a
// directory \SETS\<class>\ of its own.
class DataDictionary : public DataTest {
 protected:
  // The order matters: the definitions are installed before definedNumbers() asks for them, and
  // the descriptor is handed over only when its hash of classes is complete.
  void SetUp() override {
    DataTest::SetUp();
    installModuleDefinitions();
    rt::ArrayRef descriptor = emptyDescriptor();
    rt::HashRef classes = rt::Hash::make();
    int classNumber = 0;
    for (int n : definedNumbers()) {
      std::optional<TableDefinition> d = KVORFILE(n);
      // Many definitions may name one class, so the first of them creates its directory and entry
      // and the others are passed over. Definitions without a class need no entry. The running
      // number therefore counts classes, not tables.
      if (!d->dataClass || classes->find(rt::Value(*d->dataClass))) continue;
      std::string dir = "\\SETS\\" + *d->dataClass + "\\";
      makeDirectories(dir);
      // The entry holds the directory, the running number and then the class name twice, the class
      // serving as its own label.
      classes->put(rt::Value(*d->dataClass), rt::arrayOf({dir, ++classNumber, *d->dataClass, *d->dataClass}));
    }
    descriptor->at(6) = rt::Value(classes);
    SETDRVRNEW(rt::Value(descriptor));
  }
  void TearDown() override {
    // The empty descriptor replaces this fixture's one before the base class cleans up, so that no
    // later test resolves a class to a directory of this installation.
    SETDRVRNEW(rt::Value(emptyDescriptor()));
    DataTest::TearDown();
  }

  // Creates each level of a path in turn, parents first: "\SETS\01_RA5\" gives "\SETS" and then
  // "\SETS\01_RA5". Whatever follows the last backslash is not created, so a directory has to be
  // passed with its closing backslash. The search starts at position 1, so "\" alone creates
  // nothing.
  static void makeDirectories(const std::string& dosPath) {
    for (size_t slash = dosPath.find('\\', 1); slash != std::string::npos;
         slash = dosPath.find('\\', slash + 1))
      os::makeDirectory(dosPath.substr(0, slash));
  }

  // Runs a Python script with the system interpreter; its standard output, or nothing when the
  // interpreter or dbfread is missing.
  std::optional<std::string> dbfread(const std::string& script) {
    // The import is tried first with its complaints discarded. Any status but 0 means that the
    // interpreter or the module cannot be used, which the caller can tell from a script that ran
    // and printed something wrong.
    if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0) return std::nullopt;
    std::string file = dir_ + "/read.py";
    // The unnamed stream is closed at the end of this statement, so the whole script is on disk
    // before Python is started.
    std::ofstream(file) << script;
    // Warnings are silenced because they would mix with the lines the caller parses. Errors are
    // sent to the same pipe on purpose: a traceback then turns up in the result and makes the
    // comparison fail visibly.
    FILE* p = popen(("/usr/bin/python3 -W ignore " + file + " 2>&1").c_str(), "r");
    std::string out;
    char buf[4096];
    // Reads until fread gives 0, appending by count because the buffer has no closing zero. The
    // pipe has to be emptied before pclose, which waits for the script to end.
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
  }
};

// Keys and conditions must pass the restricted mode, while initial values may use the wider
// program mode. A failure names the catalogue number, the index or field, the text and the
// compiler's own description.
TEST_F(DataDictionary, EveryStoredTextCompiles) {
  for (int n : definedNumbers()) {
    TableDefinition d = *KVORFILE(n);
    for (const IndexEntry& ix : d.indexes) {
      rt::ErrorRef error;
      EXPECT_TRUE(rt::compileExpression(ix.key, rt::ExprMode::Restricted, &error))
          << n << " " << ix.file << " " << ix.key << ": " << (error ? error->description : "");
      // An index without a condition has an empty text, and there is nothing in it to compile.
      if (!ix.forText.empty()) {
        EXPECT_TRUE(rt::compileExpression(ix.forText, rt::ExprMode::Restricted, &error))
            << n << " " << ix.file << " " << ix.forText << ": " << (error ? error->description : "");
      }
    }
    // Initial values are the program's own texts, compiled in program mode when a rewrite needs them.
    for (const FieldSpec& f : d.fields) {
      rt::ErrorRef error;
      EXPECT_TRUE(f.initText.empty() || rt::compileExpression(f.initText, rt::ExprMode::Program, &error))
          << n << " " << f.name << " " << f.initText << ": " << (error ? error->description : "");
    }
  }
}

TEST_F(DataDictionary, FieldNamesFitAndWidthsByNameReferToKnownFields) {
  for (int n : definedNumbers()) {
    TableDefinition d = *KVORFILE(n);
    // The set grows as the fields are walked, so a width may refer to a field that another module
    // creates or to one defined earlier in the same table, but not to a later one.
    std::set<std::string> known;
    for (const FieldRow& field : mustExist(n)) known.insert(field.name);
    for (const FieldSpec& f : d.fields) {
      // Ten characters are the most a DBF field descriptor holds for a name beside its closing
      // zero.
      EXPECT_LE(f.name.size(), 10u) << n << " " << f.name;
      // Both extents are looked at because a type such as "N as STANAKT" puts the name in each of
      // them, while "C width of FAKTURA" puts it in the length only.
      for (const Extent* e : {&f.len, &f.dec})
        EXPECT_TRUE(!e->byName() || known.count(e->fieldName))
            << n << " " << f.name << " takes " << e->fieldName;
      // Added after its own check, so a field that takes its width from itself is reported.
      known.insert(f.name);
    }
  }
}

// For each number the test lays down the fields other modules would have created, lets the opener
// complete the table and its indexes, compares the orders with the definition and closes the area.
// Only when all tables are finished does one Python run read every file back.
TEST_F(DataDictionary, EveryTableOpensByNumberAndReadsBackInItsOrder) {
  std::map<std::string, std::string> expected;  // host path of the DBF -> its field names
  for (int n : definedNumbers()) {
    TableDefinition d = *KVORFILE(n);
    // The preparation comes first because the directory dereferenced on the next line and the path
    // of the DBF depend on it.
    KVORPREPARE(d);
    // An empty directory is replaced by "\", for which nothing has to be created.
    makeDirectories(d.directory->empty() ? "\\" : *d.directory);
    std::string dbf = dbfPathOf(d);
    std::vector<std::string> names;
    std::vector<db::FieldDesc> mustHave;
    for (const FieldRow& row : mustExist(n)) {
      FieldSpec f = fieldFrom(row);
      // Plain values are enough here, since the types in kMustExist all give their widths as
      // numbers and none refers to another field.
      mustHave.push_back({f.name, f.type, f.len.value, f.dec.value});
      // These names lead the expected order, because the opener puts the fields it adds behind
      // those the table already has. A definition that lists one of them again does not move it.
      names.push_back(f.name);
    }
    // The check for an existing file matters where numbers share a table: 10, 11 and 12 all use
    // FORM.DBF, so the first creates it and the others open what is there. With no fields to lay
    // down, the opener creates the table itself.
    if (!mustHave.empty() && !os::exists(dbf)) db::Table::create(dbf, mustHave);
    // The table has its fields in capitals whatever case the definition writes them in.
    for (const FieldSpec& f : d.fields)
      if (std::find(names.begin(), names.end(), rt::upperAscii(f.name)) == names.end())
        names.push_back(rt::upperAscii(f.name));

    // A failure ends the test at once, since the lines below read the orders of the area this call
    // opens. The area has the number of the definition.
    ASSERT_TRUE(KVOROPEN(n, {}, "AEP")) << n << " " << dbf;
    db::OrderList& orders = workAreas().orders(d.number);
    // The counts must agree before the loop asks for orders by position.
    ASSERT_EQ(orders.count(), d.indexes.size()) << n;
    for (size_t i = 0; i < d.indexes.size(); ++i) {
      // Orders are counted from 1 and the definition's indexes from 0, hence the i + 1.
      EXPECT_EQ(orders.keyText(i + 1), d.indexes[i].key) << n;
      EXPECT_EQ(orders.forText(i + 1), d.indexes[i].forText) << n;
    }
    // Closed before the next number, which may name the same file, and before the Python script
    // reads it.
    KVORCLOSE(rt::Value(d.number));
    // Keyed by host path, so numbers that share a table leave one entry, the last one's. Each name
    // is joined with a space in front of it, and ALLTRIM takes off the first: " KONTO NAZWA"
    // becomes "KONTO NAZWA".
    expected[os::hostPath(dbf).value] =
        rt::ALLTRIM(std::accumulate(names.begin(), names.end(), std::string(),
                                    [](std::string a, const std::string& b) { return a + " " + b; }));
  }

  // The script prints one line for each table, the path, a bar and the field names separated by
  // spaces, so the interpreter is started once for all of them. A missing memo file is ignored
  // because only the names are wanted.
  std::string script = "import dbfread\n";
  for (const auto& [path, names] : expected)
    script += "print(r'" + path + "' + '|' + ' '.join(dbfread.DBF(r'" + path +
              "', ignore_missing_memofile=True).field_names))\n";
  std::optional<std::string> out = dbfread(script);
  // By now the opening and the orders have been checked for every number; without dbfread only the
  // reading back is skipped.
  if (!out) GTEST_SKIP() << "python3-dbfread is not installed (scripts/install-deps.sh installs it)";
  std::map<std::string, std::string> read;
  std::istringstream lines(*out);
  for (std::string line; std::getline(lines, line);) {
    size_t bar = line.find('|');
    // A line without a bar, such as part of a traceback, is stored under its own text and in
    // parentheses. It then appears as an extra entry.
    read[line.substr(0, bar)] = bar == std::string::npos ? "(" + line + ")" : line.substr(bar + 1);
  }
  // The sizes are compared before the loop, because read[path] adds an empty entry for a path the
  // script did not print. That empty text then fails against the expected names.
  EXPECT_EQ(read.size(), expected.size());
  for (const auto& [path, names] : expected) EXPECT_EQ(read[path], names) << path;
}

// Two numbers may name one table (the help texts with one and with four indexes, the form lines,
// the account plan under a second alias); no two different tables of one directory may share a
// file.  The algorithm table (141) and its template (142) both index into the file named after
// AZB; they are kept as the dictionary gives them.
TEST_F(DataDictionary, OnlyTheKnownTablesShareFilesInOneDirectory) {
  std::map<std::string, std::set<int>> byDbf;
  // An index is filed under the DBF paths that use it and, separately, under the catalogue
  // numbers. The paths decide whether sharing is reported: two numbers of one table count once.
  // The numbers only say who is involved.
  std::map<std::string, std::set<std::string>> tablesOfIndex;
  std::map<std::string, std::set<int>> numbersOfIndex;
  for (int n : definedNumbers()) {
    TableDefinition d = *KVORFILE(n);
    // Paths are compared after preparation, so equal file names in different directories do not
    // count as shared.
    KVORPREPARE(d);
    byDbf[dbfPathOf(d)].insert(n);
    for (const IndexEntry& ix : d.indexes) {
      tablesOfIndex[indexPathOf(d, ix)].insert(dbfPathOf(d));
      numbersOfIndex[indexPathOf(d, ix)].insert(n);
    }
  }
  std::map<std::string, std::set<int>> sharedTables, sharedIndexes;
  for (const auto& [path, numbers] : byDbf)
    if (numbers.size() > 1) sharedTables[path] = numbers;
  for (const auto& [path, tables] : tablesOfIndex)
    if (tables.size() > 1) sharedIndexes[path] = numbersOfIndex[path];
  // The whole map is compared, so a new sharing fails here, and so does one of these that
  // disappears.
  EXPECT_EQ(sharedTables, (std::map<std::string, std::set<int>>{{"\\QZ\\INSTAL\\KVORHELP.DBF", {1, 2}},
                                                                {".\\FORM.DBF", {10, 11, 12}},
                                                                {"\\SETS\\01_BA1\\KSO.DBF", {131, 145}}}));
  // AZB is not declared in this test, so both stems are the default. FILE.NTX then belongs to two
  // tables, FILE.ALG of 141 and ALG.WZO of 142, which makes it the one shared index.
  EXPECT_EQ(sharedIndexes, (std::map<std::string, std::set<int>>{{"\\SETS\\01_RA5\\FILE.NTX", {141, 142}}}));
}

// Numbers that an earlier family answers are never reached through the catalogue.
TEST_F(DataDictionary, OnlyTheFixedAssetFamilysHundredAndHundredOneAreHidden) {
  using Builder = std::optional<TableDefinition> (*)(int);
  // The families are listed in the order in which the catalogue asks them; the order decides which
  // of two answers wins. A new family has to be added here in the same place as in
  // definitionBuilderOrder().
  const std::pair<const char*, Builder> families[] = {{"KV_CENNIK", cennikDefinition},
                                                      {"KV_FAKTURY", fakturyDefinition},
                                                      {"KV_FINANSE", finanseDefinition},
                                                      {"KV_KADPLA", kadplaDefinition},
                                                      {"KV_KLIENCI", klienciDefinition},
                                                      {"KV_KOREKTY", korektyDefinition},
                                                      {"KV_MAGAZYN", magazynDefinition},
                                                      {"KV_OBROTY", obrotyDefinition},
                                                      {"KV_UMOWY", umowyDefinition},
                                                      {"KV_ZAPLATY", zaplatyDefinition},
                                                      {"KV_PRODUKCJA", produkcjaDefinition},
                                                      {"KV_KPR", kprDefinition},
                                                      {"KV_EPP", eppDefinition},
                                                      {"KV_ST", stDefinition},
                                                      {"KV_KSI", ksiDefinition}};
  // The loop below uses one position for both lists, so different lengths must stop the test
  // first.
  ASSERT_EQ(std::size(families), definitionBuilderOrder().size());
  std::map<int, std::vector<std::string>> hidden;
  for (int n = 1; n <= 250; ++n) {
    // Each family is asked directly, because KVORFILE gives back one definition and would not show
    // a second. The first family that answers sets the flag, and any later one for the same number
    // is noted as hidden.
    bool answered = false;
    for (size_t i = 0; i < std::size(families); ++i) {
      EXPECT_EQ(families[i].first, definitionBuilderOrder()[i]);
      if (!families[i].second(n)) continue;
      if (answered) hidden[n].push_back(families[i].first);
      answered = true;
    }
  }
  // For 100 and 101 an earlier family answers first, so KV_ST is what remains noted. A definition
  // given a number already in use would add its family here.
  EXPECT_EQ(hidden, (std::map<int, std::vector<std::string>>{{100, {"KV_ST"}}, {101, {"KV_ST"}}}));
}

}  // namespace
}  // namespace kvor
