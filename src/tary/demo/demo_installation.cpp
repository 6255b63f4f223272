/*
 * Builds a complete sample installation on disk by writing its directories, tables, parameter
 * files, printer list and change register in one run. layOutDemo is the single entry point: it
 * picks the host folder as root, then calls the builder functions one after another, and the
 * directories must come first because everything later is written below them. Nearly all rows go
 * through makeTable, which takes a table number, a directory and rows given as field name and
 * value pairs. The sample data is linked by plain values repeated between builders, such as set
 * numbers, group codes and exchange rates, so a change in one list usually needs the same change
 * in another. A failing step throws, and layOutDemo turns that into the returned text.
 */
#include "tary/demo/demo_installation.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <utility>
#include <vector>

#include "db/table.h"
#include "kvor/base/typed_text.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/change_register.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/printer_record.h"
#include "kvor/start/password_hash.h"
#include "kvor/start/shell_registry.h"
#include "os/directory.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "os/path_mapper.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/error.h"
#include "rt/utf8_literal.h"
#include "rt/variables.h"

using namespace rt::cp852_literals;
using namespace rt::utf8_literals;

namespace tary {

namespace {

// Holds the tables common to both data sets (1, 3 and 20 to 24); price and stock tables go to the
// directories named in the header.
constexpr const char *kInstal = "\\QZ\\INSTAL\\";

using Row = std::vector<std::pair<const char *, rt::Value>>;

// The message ends up as layOutDemo's return value, which is UTF-8, so callers build it from _utf8
// literals and not from _cp852 ones.
[[noreturn]] void fail(const std::string &what) { throw std::runtime_error(what); }

// Table text is in code page 852, so a literal with Polish letters needs the _cp852 suffix before
// it is passed here; plain ASCII can go in as it is.
rt::Value text(const char *s) { return rt::Value(s); }
// The second argument is the number of decimals that travels with the value, so num(4.3, 4) is a
// rate with four places and num(8) a whole number.
rt::Value num(double v, int dec = 0) { return rt::Value(v, dec); }

// Creates the table as the suite's other programs do, with the fields it must
// already have, then opens it through the catalogue, which adds the module's
// fields and builds the indexes, and appends the rows.
void makeTable(int number, const char *directory, const std::vector<db::FieldDesc> &mustExist,
               const std::vector<Row> &rows) {
  // A number the catalogue does not know stops here, before anything is written for that table.
  std::optional<kvor::TableDefinition> def = kvor::KVORFILE(number);
  if (!def) fail("katalog zbiorów nie zna zbioru nr "_utf8 + std::to_string(number));
  // The directory has to be settled in the definition first, because dbfPathOf derives the file
  // path from it.
  kvor::KVORPREPARE(*def, {}, nullptr, std::string(directory));
  const std::string dbf = kvor::dbfPathOf(*def);
  // With an empty list nothing is created here and the table is left to KVOROPEN. Table 71, for
  // example, gets only SWW and STANAKT at this point, while its rows also fill NAZWA and CENAD,
  // which must have been added by the time the rows are written.
  if (!mustExist.empty()) db::Table::create(dbf, mustExist);
  if (!kvor::KVOROPEN(number, {}, "AEP", nullptr, std::string(directory)))
    fail("nie można otworzyć "_utf8 + dbf);
  // The table just opened is the current work area. The reference is good only until KVORCLOSE
  // below.
  db::Table &t = kvor::workAreas().current();
  // Each row becomes one record. Fields a row does not name stay as appendBlank left them, so rows
  // of one table may list different fields, as the ZLN currency row does by leaving out DATA.
  for (const Row &row : rows) {
    if (!t.appendBlank()) fail("nie można dopisać rekordu do "_utf8 + dbf);
    for (const auto &[name, value] : row) {
      int i = t.fieldIndex(name);
      // A field name missing from the table ends the whole layout instead of silently losing the
      // value.
      if (i < 0) fail(dbf + " has no field " + name);
      t.put(i, value);
    }
    t.commit();
  }
  // This is skipped when a step above fails; layOutDemo then closes whatever is still open.
  kvor::KVORCLOSE(rt::Value(number));
}

void makeDirectories() {
  // Parents stand before their children in the list. DOS error 80 means the name already exists,
  // which is accepted so that an existing directory does not stop the layout.
  for (const char *dir : {"\\QZ", "\\QZ\\INSTAL", "\\QZ\\TARVIK", "\\QZ\\TARVIKH", "\\QZ\\GM"})
    if (int code = os::makeDirectory(dir); code != 0 && code != 80)
      fail(std::string("cannot make ") + dir + " (DOS " + std::to_string(code) + ")");
}

void users() {
  // Every department and data set: the all-marker of the multi-choice
  // selection.
  const std::string all = std::string("\x01\xF6\x02");
  // The password is stored only as a checksum computed from the password together with the user
  // number. The number given to H_CHKSUM must therefore be the same text as NR_UZYTK, leading
  // blank included: \" 0\" for the first user and \" 1\" for the second.
  makeTable(3, kInstal, {},
            {{{"NR_UZYTK", text(" 0")},
              {"IDENT", text("ADMIN")},
              {"NAZWISKO", text("Administrator")},
              {"HASLO", num(static_cast<double>(kvor::H_CHKSUM("", " 0")))},
              {"UPR", rt::Value(std::string(25, '0'))},
              {"SETS", rt::Value(all)},
              {"GROUPS", rt::Value(all)},
              {"WYDRUK", rt::Value(std::string(26, '1'))},
              {"AKTYWNY", rt::Value(true)},
              {"NRMOD", num(8)}},
             // A clerk with a password and level 5 in every module: the price list, not its
             // administration.
             {{"NR_UZYTK", text(" 1")},
              {"IDENT", text(kDemoClerk)},
              {"NAZWISKO", text("Kasia Cennikowa")},
              {"HASLO", num(static_cast<double>(kvor::H_CHKSUM(kDemoClerkPassword, " 1")))},
              {"UPR", rt::Value(std::string(25, '5'))},
              // The retail price list only: she starts without the data-set dialog.
              {"SETS", text("1")},
              {"GROUPS", rt::Value(all)},
              {"WYDRUK", rt::Value(std::string(26, '1'))},
              {"AKTYWNY", rt::Value(true)},
              {"NRMOD", num(0)}}});
}

void dataSetRegistry() {
  // SETGROUP is the key the data sets in table 20 refer to, so both must spell CENTRALA alike.
  makeTable(23, kInstal, {},
            {{{"SETGROUP", text("CENTRALA")},
              {"NAME", text("Centrala")},
              {"PREFIX", text("C")},
              {"GROUP", num(1)},
              {"PATH", text("\\QZ\\")},
              {"NAZWA1", text("Firma Demonstracyjna")},
              {"NAZWA2", text("Sp. z o.o.")},
              {"KOD_POCZ", text("00-001")},
              {"MIASTO", text("Warszawa")},
              {"ULICA", text("ul. Przykładowa 1"_cp852)},
              {"NAZWAF1", text("Firma Demonstracyjna Sp. z o.o.")},
              {"WALUTA", text("ZLN")}}});
  // SET numbers 1 and 2 are used again by the set and class pairs below and, as text, in the
  // clerk's SETS field.
  makeTable(20, kInstal, {},
            {{{"SET", num(1)},
              {"NAME", text("Cennik demonstracyjny")},
              {"SYSTEMS", text("8 9")},
              {"SYMBOL", text("DEMO")},
              {"SETGROUP", text("CENTRALA")}},
             {{"SET", num(2)},
              {"NAME", text("Cennik hurtowy")},
              {"SYSTEMS", text("8 9")},
              {"SYMBOL", text("HURT")},
              {"SETGROUP", text("CENTRALA")}}});
  struct Class {
    int number;
    const char *name;
    const char *code;
    const char *path;
  };
  // The entries must stay in number order without gaps from 1, because the loop over setClasses
  // finds a class at index number - 1.
  const Class classes[] = {{1, "Tarvik", "00_CEN", kDemoPriceDir},
                           {2, "Magazyn - Kody", "08_KPR", kDemoStockDir},
                           {3, "Produkty", "05_BA1", kDemoStockDir},
                           {4, "Informacje walutowe", "05_WAL", kDemoStockDir},
                           {5, "Tarvik - hurt", "00_CEN", kDemoWholesaleDir}};
  std::vector<Row> classRows, itemRows;
  for (const Class &c : classes)
    classRows.push_back(
        {{"CLASS", num(c.number)}, {"NAME", text(c.name)}, {"TYPE", text(c.code)}, {"PATH", text(c.path)}});
  // Both sets share the stock and currency classes; each has its own price list.
  const std::pair<int, int> setClasses[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 2}, {2, 3}, {2, 4}};
  // The pair {2, 5} becomes SET 2, CLASS 5 and takes its TYPE from classes[4], \"00_CEN\", the
  // class whose path is the wholesale directory. Set 1 reaches the same type through class 1 and
  // the retail directory.
  for (const auto &[set, number] : setClasses)
    itemRows.push_back({{"SET", num(set)}, {"CLASS", num(number)}, {"TYPE", text(classes[number - 1].code)}});
  makeTable(22, kInstal, {}, classRows);
  makeTable(21, kInstal, {}, itemRows);
  // This table and the next start without rows; helpTexts later opens table 1 again and appends
  // its entries.
  makeTable(24, kInstal, {}, {});
  makeTable(1, kInstal, {}, {});
}

// One product feeds both a price-list row and a stock card, so the two agree on name, purchase
// price and retail price.
struct Product {
  const char *index;
  const char *name;
  const char *group;
  const char *currency;
  double foreignPrice;
  double rate;
  double purchase;
  double retail;
  double weight;  // kilograms: the transport code's rate is per kilogram
};
// Nothing computes the purchase price, so it has to be kept equal to foreign price times rate by
// hand: 45.00 x 4.30 = 193.50 and 9.80 x 3.95 = 38.71. Products in ZLN have foreign price 0 and
// rate 1. The rates repeat those in codesAndCurrencies, and each group code needs its row in table
// 172.
const Product kProducts[] = {
    {"A001", "Wiertarka udarowa 600W", "A0", "EUR", 45.00, 4.3000, 193.50, 299.00, 2.100},
    {"A002", "Szlifierka kątowa 125mm"_cp852, "A0", "EUR", 32.50, 4.3000, 139.75, 219.00, 1.900},
    {"B001", "Młotek stolarski 500g"_cp852, "B0", "ZLN", 0.00, 1.0000, 18.40, 29.90, 0.600},
    {"B002", "Zestaw wkrętów 200 szt."_cp852, "B0", "ZLN", 0.00, 1.0000, 12.10, 19.90, 0.450},
    {"C001", "Latarka LED akumulatorowa", "C0", "USD", 9.80, 3.9500, 38.71, 59.00, 0.350}};

// The product index width of the demo's card file and price list.
constexpr int kIndexWidth = 13;

void priceTables() {
  const std::vector<db::FieldDesc> priceBase = {
      {"SWW", 'C', kIndexWidth, 0}, {"NAZWA", 'C', 40, 0}, {"NAZWA1", 'C', 40, 0},   {"RODZT", 'C', 10, 0},
      {"WALUTA", 'C', 3, 0},        {"CENNIK", 'C', 4, 0}, {"CENNIKPOZ", 'C', 4, 0}, {"K_CLO", 'C', 2, 0},
      {"K_GPO", 'C', 2, 0},         {"K_TRA", 'C', 2, 0},  {"K_INN", 'C', 2, 0},     {"K_MAH", 'C', 2, 0},
      {"K_MAD", 'C', 2, 0},         {"K_POB", 'C', 2, 0}};
  std::vector<Row> prices, cards;
  // Positions run on through the whole list and do not restart with each group: B001, the first
  // product of B0, gets \"0003\".
  int position = 0;
  for (const Product &p : kProducts) {
    char pos[8];
    std::snprintf(pos, sizeof pos, "%04d", ++position);
    // The K_ fields hold the last two characters of the codes in table 75, without the kind
    // letter: \"23\" in K_VAT belongs to V23. A rate of exactly 1 marks a domestic product, which
    // gets blank customs and import tax codes, so A001 has \"01\" in K_CLO and B001 nothing.
    prices.push_back({{"SWW", text(p.index)},
                      {"NAZWA", text(p.name)},
                      {"WALUTA", text(p.currency)},
                      {"CENNIK", text(p.group)},
                      {"CENNIKPOZ", text(pos)},
                      {"K_CLO", text(p.rate == 1 ? "" : "01")},
                      {"K_GPO", text(p.rate == 1 ? "" : "01")},
                      {"K_TRA", text("01")},
                      {"K_INN", text("01")},
                      {"WAGA", num(p.weight, 3)},
                      {"K_MAD", text("01")},
                      {"K_MAH", text("01")},
                      {"K_VAT", text("23")},
                      {"CENA_WAL", num(p.foreignPrice, 2)},
                      {"KURS", num(p.rate, 8)},
                      {"CENAZA", num(p.purchase, 2)},
                      {"CENAD", num(p.retail, 2)},
                      {"JEDNMIARY", text("szt.")}});
    // The card's currency is ZLN even for products bought abroad, because both prices are already
    // converted: A001 carries 193.50, not 45.00.
    cards.push_back({{"SWW", text(p.index)},
                     {"STANAKT", num(10, 3)},
                     {"NAZWA", text(p.name)},
                     {"TOWAR", text("T")},
                     {"WALUTA", text("ZLN")},
                     {"CENAZA", num(p.purchase, 2)},
                     {"CENAD", num(p.retail, 2)},
                     {"K_VAT", text("23")},
                     {"JEDNMIARY", text("szt.")},
                     {"AKTYWNY", rt::Value(true)}});
  }
  // Both price lists start with the same rows; only the directory differs.
  for (const char *dir : {kDemoPriceDir, kDemoWholesaleDir}) {
    makeTable(170, dir, priceBase, prices);
    // GRUPA is four characters wide, like CENNIK in the price list that refers to it.
    makeTable(172, dir, {{"GRUPA", 'C', 4, 0}, {"NAZWA", 'C', 40, 0}},
              {{{"GRUPA", text("A0")}, {"NAZWA", text("Elektronarzędzia"_cp852)}},
               {{"GRUPA", text("B0")}, {"NAZWA", text("Narzędzia ręczne"_cp852)}},
               {{"GRUPA", text("C0")}, {"NAZWA", text("Oświetlenie"_cp852)}}});
  }
  // The price transfer builds the field selections from an extended structure
  // listing.
  const std::vector<db::FieldDesc> selection = {{"FIELD_NAME", 'C', 10, 0}, {"FIELD_TYPE", 'C', 1, 0},
                                                {"FIELD_LEN", 'N', 3, 0},   {"FIELD_DEC", 'N', 3, 0},
                                                {"NAZWA_POLA", 'C', 30, 0}, {"POLE_WYJ", 'C', 10, 0},
                                                {"WYR", 'C', 30, 0}};
  // Both tables stay empty here and exist only with their structure, once per price directory.
  for (const char *dir : {kDemoPriceDir, kDemoWholesaleDir}) {
    makeTable(173, dir, selection, {});
    makeTable(174, dir, selection, {});
  }
  // A product the warehouse keeps and the price list does not list yet.
  cards.push_back({{"SWW", text("D001")},
                   {"STANAKT", num(4, 3)},
                   {"NAZWA", text("Poziomica aluminiowa 60cm")},
                   {"TOWAR", text("T")},
                   {"WALUTA", text("ZLN")},
                   {"CENAZA", num(24.60, 2)},
                   {"CENAD", num(39.90, 2)},
                   {"K_VAT", text("23")},
                   {"JEDNMIARY", text("szt.")},
                   {"AKTYWNY", rt::Value(true)}});
  // The one stock table serves both price lists. It is written after D001 is added, so it has six
  // cards against five price rows.
  makeTable(71, kDemoStockDir, {{"SWW", 'C', kIndexWidth, 0}, {"STANAKT", 'N', 12, 3}}, cards);
}

// The card file's parameters the price transfers read: the names, kinds and currencies of its four
// sale prices and the default material account of new cards.
void cardParameters() {
  // The variables live only as long as this scope, so the file must be saved before the function
  // ends.
  rt::Scope scope;
  const char *names[] = {"zakupu", "hurtowa", "hurt.br.", "detaliczna"};
  // For k = 3 this declares MKCCENA3 as \"hurt.br.\", MKCPOBC3 as \"T\" and MKCWAL3 as \"ZLN\".
  for (int k = 1; k <= 4; ++k) {
    const std::string n = std::to_string(k);
    scope.declare("MKCCENA" + n, text(names[k - 1]));
    scope.declare("MKCPOBC" + n, text(k >= 3 ? "T" : "N"));
    scope.declare("MKCWAL" + n, text("ZLN"));
  }
  scope.declare("MKCKONMAT", text("330"));
  const std::string path = std::string(kDemoStockDir) + "KCMEM.MEM";
  // The mask selects variables by name, so a new parameter reaches the file only if its name
  // begins with MKC.
  if (int code = os::saveMemFile(path, "MKC*"); code != 0)
    fail("nie można zapisać "_utf8 + path + " (DOS " + std::to_string(code) + ")");
}

// A few entries of the suite's help table: the module's menus and the login's identifier field.
// The menu text splices in the key help of the current screen; its blank-looking line is a no-break
// space, so that the window counts it among the text's first lines.
void helpTexts() {
  auto entry = [](const char *key, int system, const char *hint, const std::string &longText) {
    return Row{
        {"POLE", text(key)}, {"SYSTEM", num(system)}, {"LINIA", text(hint)}, {"TEKST", rt::Value(longText)}};
  };
  // The field list is empty, so the table made earlier by dataSetRegistry is opened, not created
  // anew.
  makeTable(1, kInstal, {},
            {entry("_TARVIK", 8, "Wybierz pozycję strzałkami i naciśnij Enter"_cp852,
                   "   Menu modułu cen: strzałki wybierają pozycję, Enter ją uruchamia,\r\n"_cp852
                   "   Esc wraca do poprzedniego menu.\r\n"_cp852
                   "\u00A0\r\n"
                   "$KLAWISZEFUNKCYJNE"_cp852),
             entry("_PASSIDENT", 0, "Podaj identyfikator użytkownika"_cp852,
                   "   Identyfikator nadaje administrator programu.\r\n"_cp852
                   "   Przykładowa instalacja zna użytkowników ADMIN i KASIA."_cp852)});
}

void codesAndCurrencies() {
  struct Code {
    const char *code;
    const char *description;
    double percent;
  };
  // The first letter is the code's kind, the same letter that the global change of codes uses for
  // its fields: C for K_CLO, V for K_VAT, H for K_MAH.
  const Code codes[] = {{"C01", "Cło 10%"_cp852, 10},    {"G01", "Podatek importowy", 5},
                        {"T01", "Transport", 2.5},       {"I01", "Inne koszty", 1},
                        {"V23", "VAT 23%", 23},          {"V08", "VAT 8%", 8},
                        {"H01", "Prowizja hurtowa", 15}, {"D01", "Prowizja detaliczna", 30}};
  std::vector<Row> codeRows;
  for (const Code &c : codes)
    // The default code is the one of 23 percent, as the field's initial value
    // marks it.
    codeRows.push_back({{"KOD", text(c.code)},
                        {"OPIS", text(c.description)},
                        {"PROCENT", num(c.percent, 2)},
                        {"DOMYSLNY", rt::Value(c.percent == 23)}});
  // Only KOD and OPIS are created up front; PROCENT and DOMYSLNY must come from the catalogue's
  // definition. The exact comparison with 23 makes V23 the single default.
  makeTable(75, kDemoStockDir, {{"KOD", 'C', 3, 0}, {"OPIS", 'C', 30, 0}}, codeRows);

  // Read once, so the currency table and the rate table carry the same day even if the run passes
  // midnight.
  const rt::Date today = rt::DATE();
  makeTable(15, kDemoStockDir, {},
            {{{"WALUTA", text("ZLN")},
              {"NAZWA", text("Złoty"_cp852)},
              {"KURS", num(1, 4)},
              {"TYP_WAL", text("S")},
              {"JEDNOSTKA", num(1)}},
             {{"WALUTA", text("EUR")},
              {"NAZWA", text("Euro")},
              {"KURS", num(4.3, 4)},
              {"DATA", rt::Value(today)},
              {"TYP_WAL", text("P")},
              {"JEDNOSTKA", num(1)}},
             {{"WALUTA", text("USD")},
              {"NAZWA", text("Dolar amerykański"_cp852)},
              {"KURS", num(3.95, 4)},
              {"DATA", rt::Value(today)},
              {"TYP_WAL", text("P")},
              {"JEDNOSTKA", num(1)}}});
  // KURS_SRED is the middle of the buying and selling rates, (4.28 + 4.32) / 2 = 4.30, and equals
  // KURS in table 15.
  makeTable(16, kDemoStockDir, {},
            {{{"WALUTA", text("EUR")},
              {"DATA", rt::Value(today)},
              {"KURS_ZAKUP", num(4.28, 4)},
              {"KURS_SPRZE", num(4.32, 4)},
              {"KURS_SRED", num(4.3, 4)},
              {"JEDNOSTKA", num(1)}},
             {{"WALUTA", text("USD")},
              {"DATA", rt::Value(today)},
              {"KURS_ZAKUP", num(3.93, 4)},
              {"KURS_SPRZE", num(3.97, 4)},
              {"KURS_SRED", num(3.95, 4)},
              {"JEDNOSTKA", num(1)}}});
}

// The module parameters with the start hook's defaults; the wholesale set's price list is not a retail
// one.
void parameterFile(const char *directory, bool retail) {
  // MEMCZYD alone depends on the arguments; the other values are the same for both price lists.
  // Each call has its own scope, so the second file does not inherit variables from the first.
  rt::Scope scope;
  scope.declare("MEMILWAL", num(30));
  scope.declare("MEMILKOD", num(300));
  scope.declare("MEMKART", rt::Value(false));
  scope.declare("MEMDLNAZ", num(60));
  scope.declare("MEMMARG", num(3));
  scope.declare("MEMCZYD", rt::Value(retail));
  scope.declare("MEMCZYP", rt::Value(true));
  scope.declare("MEMDATA", rt::Value(rt::Date{}));
  scope.declare("MEMWAL", text("ZLN"));
  scope.declare("MEM2WAL", rt::Value(false));
  // The directory must end in a backslash, since the file name is simply appended to it.
  std::string path = std::string(directory) + "TARYMEM.MEM";
  if (int code = os::saveMemFile(path, "MEM*"); code != 0)
    fail("nie można zapisać "_utf8 + path + " (DOS " + std::to_string(code) + ")");
}

// One page printer, the default, so that the start finds a printer list whatever print server the
// machine has; printing to it needs a print server that knows the name.
// The suite's change register, so that the demo's appends, updates and deletions are recorded.
void changeRegister() {
  if (!kvor::createChangeRegisterTable())
    fail("nie można utworzyć rejestru zmian "_utf8 + std::string(kvor::kChangeRegisterDbf));
}

void printers() {
  rt::Value record = kvor::newPrinterRecord();
  // The same name goes into elements 1 and 11; the remaining elements keep what newPrinterRecord
  // gave them.
  record.array()->at(1) = record.array()->at(11) = rt::Value("Drukarka");
  // The list is an array of records even for one printer, and A2S turns it into the text stored
  // under the key.
  if (!kvor::REGADDKEY("PRINTERS", kvor::A2S(rt::arrayOf({record}))))
    fail("nie można zapisać listy drukarek"_utf8);
}

}  // namespace

std::string layOutDemo(const std::string &hostDir) {
  std::error_code ec;
  // The error_code form reports a failure without throwing, which matters because this call stands
  // outside the guarded block.
  std::filesystem::create_directories(hostDir, ec);
  if (ec) return "nie można utworzyć folderu "_utf8 + hostDir + ": " + ec.message();
  // Every \"\\QZ\" path is resolved against this root, so it is set before the check below. It
  // stays set when the folder is refused.
  os::setRoot(hostDir);
  // This one file decides whether the folder counts as an installation; other contents are not
  // looked at.
  if (os::exists("\\QZ\\INSTAL\\UZYTK.DBF")) return "w folderze " + hostDir + " jest już instalacja"_utf8;
  std::string error;
  // Two kinds of failure are gathered here: fail's exceptions are caught inside the block, while
  // runtime errors of the rt library come back as the returned reference.
  rt::ErrorRef e = rt::guarded([&] {
    try {
      makeDirectories();
      users();
      dataSetRegistry();
      priceTables();
      cardParameters();
      codesAndCurrencies();
      helpTexts();
      parameterFile(kDemoPriceDir, true);
      parameterFile(kDemoWholesaleDir, false);
      printers();
      changeRegister();
    } catch (const std::runtime_error &failure) {
      // The remaining builders are skipped, and what was already written stays on disk.
      error = failure.what();
    }
  });
  // Runs after success and failure alike, because a makeTable that failed half way leaves its
  // table open.
  kvor::workAreas().closeAllExcept({});
  // The runtime's description is in code page 852 and is converted to match the UTF-8 result. With
  // neither kind of failure the text is still empty, which means success.
  if (e) error = rt::cp852ToUtf8(e->description) + " " + e->filename;
  return error;
}

}  // namespace tary
