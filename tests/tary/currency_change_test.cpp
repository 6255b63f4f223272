// The base-currency change over a small price list with its codes and currencies: a change done
// through its dialogs, one refused whole by a range test, one killed half-way and settled by the next
// start, and the report's lines.
#include "tary/currency_change.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/start/module_files.h"
#include "os/directory.h"
#include "os/fault.h"
#include "os/files.h"
#include "rt/memfile.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "support/child_holder.h"
#include "support/child_wait.h"
#include "tary/calculation_fixture.h"
#include "tary/parameters.h"
#include "term/keys.h"

namespace tary {
namespace {

using term::K_DOWN;
using term::K_ENTER;
using term::K_ESC;
using term::K_PGDN;
using term::K_SPACE;

constexpr int kTables[] = {15, 75, 170};

std::string dbfOf(int number) {
  std::optional<kvor::TableDefinition> def = kvor::KVORFILE(number);
  kvor::KVORPREPARE(*def);
  return kvor::dbfPathOf(*def);
}

class CurrencyChange : public testing::CalculationTest {
 protected:
  // A price list in new złoty: prices, costs, rates and rounding levels in every field the change
  // converts, the two złoty units and two foreign currencies, transport and other codes.
  void SetUp() override {
    CalculationTest::SetUp();
    rt::Variables::assign("MEMILWAL", rt::Value(30));
    makeTables({priced("A1", 0.01, 4), priced("B1", 155, 1), priced("C1", 99999.99, 4.5)},
               {{"USD", 4.0}, {"EUR", 4.5}, {"ZLS", 0.0001}, {"ZLN", 1}});
  }
  void TearDown() override {
    os::setFaultHook({});
    CalculationTest::TearDown();
  }

  static testing::Row priced(const char* index, double price, double rate) {
    testing::Row row = product(index, "USD", price, rate);
    for (const char* field : {"CENAZA", "CENAHB", "CENAH", "CENADB", "CENAD", "CENA_ZL", "CLO", "GPO", "INNE",
                              "TRANSPORT", "CENA_SUG"})
      row.push_back({field, rt::Value(price, 2)});
    row.push_back({"ZAO", rt::Value(price > 99 ? 0.5 : 0.1, 2)});
    return row;
  }
  void makeTables(const std::vector<testing::Row>& products,
                  const std::vector<std::pair<const char*, double>>& currencies,
                  const std::vector<std::pair<const char*, double>>& codes = {
                      {"T02", 2}, {"T10", 12.5}, {"C10", 10}, {"V23", 23}}) {
    make(170, testing::priceListTextFields(6), products);
    std::vector<testing::Row> codeRows, currencyRows;
    for (const auto& [code, value] : codes)
      codeRows.push_back({{"KOD", rt::Value(code)}, {"PROCENT", rt::Value(value, 2)}});
    for (const auto& [code, rate] : currencies)
      currencyRows.push_back({{"WALUTA", rt::Value(code)},
                              {"NAZWA", rt::Value(std::string("Waluta ") + code)},
                              {"KURS", rt::Value(rate, 4)}});
    make(75, {{"KOD", 'C', 3, 0}, {"OPIS", 'C', 30, 0}}, codeRows);
    make(15, {}, currencyRows);
  }

  // The tables with their indexes, for a set made anew.
  static void eraseTables() {
    kvor::ERASECHECKED();
    const std::pair<int, std::vector<const char*>> tables[] = {
        {15, {"WALUTY.NTX"}}, {75, {"KODYPR.NTX"}}, {170, {"CE.NTX", "CEN.NTX", "CEC.NTX"}}};
    for (const auto& [number, indexes] : tables) {
      const std::string dbf = dbfOf(number);
      ASSERT_EQ(os::eraseFile(dbf), 0);
      const std::string dir = dbf.substr(0, dbf.rfind('\\') + 1);
      for (const char* index : indexes) os::eraseFile(dir + index);
    }
  }

  // Every table file and the parameter file as bytes.
  static std::map<std::string, std::string> files() {
    std::map<std::string, std::string> bytes;
    for (int number : kTables) bytes[dbfOf(number)] = os::readFile(dbfOf(number), 1u << 30).value;
    bytes["mem"] = os::readFile(kvor::PATHMEM("00_CEN"), 1u << 30).value;
    return bytes;
  }

  // Every number of the three tables by table, record and field, as the files hold them.
  static std::map<std::string, double> amounts() {
    std::map<std::string, double> all;
    for (int number : kTables) {
      auto t = db::Table::open(dbfOf(number));
      for (uint32_t r = 1; r <= t->recCount(); ++r) {
        t->goTo(r);
        for (size_t i = 0; i < t->layout().fields().size(); ++i)
          if (t->layout().fields()[i].type == 'N')
            all[std::to_string(number) + "/" + std::to_string(r) + "/" + t->layout().fields()[i].name] =
                t->get(int(i)).numOr();
      }
    }
    return all;
  }

  static std::string savedBase() {
    std::string base;
    for (const auto& [name, value] : rt::decodeMem(os::readFile(kvor::PATHMEM("00_CEN"), 1u << 30).value))
      if (name == "MEMWAL") base = std::string(value.textOr());
    return base;
  }

  static double amount(int table, const char* key, const char* field) {
    auto t = db::Table::open(dbfOf(table));
    const int keyField = t->fieldIndex(table == 170 ? "SWW" : table == 75 ? "KOD" : "WALUTA");
    for (uint32_t r = 1; r <= t->recCount(); ++r) {
      t->goTo(r);
      if (rt::ALLTRIM(t->get(keyField).textOr()) == key) return t->get(t->fieldIndex(field)).numOr();
    }
    ADD_FAILURE() << "no record " << key << " in table " << table;
    return -1;
  }

  // The tables as the change holds them.
  static void openExclusively() {
    ASSERT_TRUE(kvor::KVOROPEN(15, {}, "XE"));
    ASSERT_TRUE(kvor::KVOROPEN(75, {}, "XE"));
    ASSERT_TRUE(kvor::KVOROPEN(170, {}, "XNE"));
  }
  static void closeTables() {
    for (int number : kTables) kvor::KVORCLOSE(rt::Value(number));
  }

  // The dialogs from the currency choice to the end of the report, choosing ZLS (or ZLN) and
  // unticking the steps at the given positions (0 rates ... 3 data).
  void scriptChange(bool toOld, const std::vector<int>& untick = {}) {
    script().untilScreenShows("Wybierz walutę podstawową");
    // The marked button is the current base; the other is a Down away either way.
    script().key(toOld ? K_SPACE : K_DOWN);
    if (!toOld) script().key(K_SPACE);
    script().key(K_PGDN).untilScreenShows("Wybierz etapy przeliczeń");
    for (int step = 0; step < 4; ++step) {
      if (std::find(untick.begin(), untick.end(), step) != untick.end()) script().key(K_SPACE);
      if (step < 3) script().key(K_DOWN);
    }
    script().key(K_PGDN);
  }
};

TEST_F(CurrencyChange, ConvertsEveryTickedAmountAndSavesTheNewBase) {
  ASSERT_EQ(os::writeFile(kvor::PATHMEM("00_CEN"), rt::encodeMem("MEM*")), 0);
  scriptChange(true);
  script()
      .untilScreenShows("Raport z przeliczenia znajdzie")
      .key(K_ENTER)
      .untilScreenShows("Obsługa zbiorów")
      .key(K_ESC);
  ZMIANAWAL();
  const std::string screen = script().dump();
  for (const char* line :
       {"Przeliczenie kursów walut cennika  wykonane", "Przeliczenie stawek za transport wykonane",
        "Przeliczenie zaokrągleń oraz danych cennika wykonane",
        "Zapisano nową walutę podstawową cennika (Złoty stary)"})
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  struct Expected {
    const char* name;
    int table;
    const char* key;
    const char* field;
    double value;
  };
  const Expected cases[] = {
      {"a price of a grosz becomes a hundred", 170, "A1", "CENAD", 100},
      {"every data field is converted", 170, "B1", "CENA_SUG", 1550000},
      {"the item's rate", 170, "A1", "KURS", 40000},
      {"the rounding level", 170, "B1", "ZAO", 5000},
      {"a foreign rate", 15, "USD", "KURS", 40000},
      {"the old złoty is the base", 15, "ZLS", "KURS", 1},
      {"the new złoty has its fixed rate", 15, "ZLN", "KURS", 10000},
      {"a transport rate", 75, "T10", "PROCENT", 125000},
      {"other codes stay", 75, "C10", "PROCENT", 10},
      {"a price just below the limit", 170, "C1", "CENAD", 999999900},
  };
  for (const Expected& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DOUBLE_EQ(amount(c.table, c.key, c.field), c.value);
  }
  EXPECT_EQ(savedBase(), "ZLS");
  EXPECT_EQ(rt::Variables::get("MEMWAL").text(), "ZLS");
  EXPECT_EQ(rt::Variables::get("PICCENA").text(), "999,999,999");
  EXPECT_FALSE(os::exists(currencyJournalPath()));
  EXPECT_FALSE(kvor::workAreas().used(170));

  // And back: 155 old złoty are 0.0155 new ones, kept at two decimals.
  scriptChange(false);
  script()
      .untilScreenShows("Raport z przeliczenia znajdzie")
      .key(K_ENTER)
      .untilScreenShows("Obsługa zbiorów")
      .key(K_ESC);
  ZMIANAWAL();
  EXPECT_DOUBLE_EQ(amount(170, "B1", "CENAD"), 155);
  EXPECT_DOUBLE_EQ(amount(170, "A1", "CENAD"), 0.01);
  EXPECT_DOUBLE_EQ(amount(15, "ZLS", "KURS"), 0.0001);
  EXPECT_DOUBLE_EQ(amount(15, "ZLN", "KURS"), 1);
  EXPECT_EQ(savedBase(), "ZLN");
}

TEST_F(CurrencyChange, ConvertedAmountsAreRoundedAtTheirFieldsDecimals) {
  struct Case {
    const char* name;
    double price;
    const char* from;
    const char* to;
    double expected;
  };
  const Case cases[] = {
      {"155 old złoty are two new grosze", 155, "ZLS", "ZLN", 0.02},
      {"149 old złoty are one new grosz", 149, "ZLS", "ZLN", 0.01},
      {"a negative amount rounds away from zero", -155, "ZLS", "ZLN", -0.02},
      {"a grosz is a hundred old złoty", 0.01, "ZLN", "ZLS", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eraseTables();
    makeTables({priced("A1", c.price, 1)}, {{"ZLS", 1}, {"ZLN", 10000}});
    rt::Variables::assign("MEMWAL", rt::Value(c.from));
    openExclusively();
    EXPECT_TRUE(convertBaseCurrency(ConversionSteps{}, c.from, c.to));
    closeTables();
    EXPECT_DOUBLE_EQ(amount(170, "A1", "CENAD"), c.expected);
    EXPECT_DOUBLE_EQ(amount(170, "A1", "CENAZA"), c.expected);
    EXPECT_EQ(savedBase(), c.to);
  }
}

TEST_F(CurrencyChange, UntickedStepsKeepTheirAmountsAndAreReportedSkipped) {
  scriptChange(true, {0, 1, 2, 3});
  script()
      .untilScreenShows("Raport z przeliczenia znajdzie")
      .key(K_ENTER)
      .untilScreenShows("Obsługa zbiorów")
      .key(K_ESC);
  ZMIANAWAL();
  const std::string screen = script().dump();
  for (const char* line :
       {"Przeliczenie kursów walut cennika pominięte", "Przeliczenie stawek za transport pominięte",
        "Przeliczenie pominięte", "Zapisano nową walutę podstawową cennika (Złoty stary)"})
    EXPECT_NE(screen.find(line), std::string::npos) << line << "\n" << screen;
  EXPECT_DOUBLE_EQ(amount(170, "A1", "CENAD"), 0.01);
  EXPECT_DOUBLE_EQ(amount(15, "USD", "KURS"), 4);
  EXPECT_EQ(savedBase(), "ZLS");
}

TEST_F(CurrencyChange, WithoutTransportCodesOrAReportFileTheChangeIsStillDoneAndReported) {
  eraseTables();
  makeTables({priced("A1", 0.01, 1)}, {{"ZLS", 0.0001}, {"ZLN", 1}}, {{"C10", 10}});
  // A folder where the report file would go: the file cannot be made.
  ASSERT_EQ(os::makeDirectory("CEDENOM.prn"), 0);
  ASSERT_EQ(os::writeFile(kvor::PATHMEM("00_CEN"), rt::encodeMem("MEM*")), 0);
  scriptChange(true);
  script()
      .untilScreenShows("Błąd dostępu do zbioru: CEDENOM.prn")
      .key(K_ENTER)
      .untilScreenShows("Raport z denominacji nie został zapisany do zbioru.")
      .key(K_ENTER)
      .untilScreenShows("Drukarki...")
      .key(K_ESC);
  ZMIANAWAL();
  const std::string screen = script().dump();
  EXPECT_NE(screen.find("Brak stawek za transport          "), std::string::npos) << screen;
  EXPECT_DOUBLE_EQ(amount(170, "A1", "CENAD"), 100);
  EXPECT_DOUBLE_EQ(amount(75, "C10", "PROCENT"), 10);
  EXPECT_EQ(savedBase(), "ZLS");
}

// Esc in either dialog, or the same currency chosen again: nothing opened stays open, nothing is
// written, and the base currency with its pictures is the one from before.
TEST_F(CurrencyChange, LeftBeforeTheStepsRunChangesNothing) {
  struct Case {
    const char* name;
    std::function<void()> answer;
  };
  const Case cases[] = {
      {"Esc at the currency", [&] { script().untilScreenShows("Wybierz walutę podstawową").key(K_ESC); }},
      {"the same currency again",
       [&] {
         script()
             .untilScreenShows("Wybierz walutę podstawową")
             .key(K_PGDN)
             .untilScreenShows("Wybrana waluta - Waluta ZLN")
             .untilScreenShows("(Nie zmieniono waluty)")
             .key(K_ENTER);
       }},
      {"Esc at the steps",
       [&] {
         script()
             .untilScreenShows("Wybierz walutę podstawową")
             .key(K_SPACE)
             .key(K_PGDN)
             .untilScreenShows("Wybrana waluta - Waluta ZLS")
             .key(K_ESC)
             .untilScreenShows("Rezygnacja z przeliczeń")
             .key(K_ENTER);
       }},
  };
  ASSERT_EQ(os::writeFile(kvor::PATHMEM("00_CEN"), rt::encodeMem("MEM*")), 0);
  const auto before = files();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.answer();
    ZMIANAWAL();
    EXPECT_EQ(files(), before);
    EXPECT_EQ(rt::Variables::get("MEMWAL").text(), "ZLN");
    EXPECT_EQ(rt::Variables::get("PICCENA").text(), "@E 9999,999.99");
    for (int number : kTables) EXPECT_FALSE(kvor::workAreas().used(number)) << number;
  }
}

TEST_F(CurrencyChange, OneAmountOutOfRangeRefusesTheWholeChange) {
  struct Case {
    const char* name;
    std::vector<testing::Row> products;
    std::vector<std::pair<const char*, double>> currencies;
    std::vector<std::pair<const char*, double>> codes;
    const char* message;
    std::vector<int> untick = {};
    // The check's line left in the window; none when no price-list step is ticked.
    const char* checking = "Kontrola zaokrągleń oraz danych cennika ...";
  };
  testing::Row negativeCost = priced("N1", 1, 1);
  negativeCost.push_back({"CENAZA", rt::Value(-100000.0, 2)});
  testing::Row negativeRounding = priced("N2", 1, 1);
  negativeRounding.push_back({"ZAO", rt::Value(-200.0, 2)});
  const std::vector<std::pair<const char*, double>> zloty = {{"ZLS", 0.0001}, {"ZLN", 1}};
  const Case cases[] = {
      {"a sale price of 100,000",
       {priced("A1", 1, 1), priced("B1", 100000, 1)},
       zloty,
       {{"T02", 2}},
       "Przekroczenie zakresu pola CENA ZAKUPU"},
      {"a negative cost as large",
       {negativeCost},
       zloty,
       {{"T02", 2}},
       "Przekroczenie zakresu pola CENA ZAKUPU"},
      {"a negative rounding level its field cannot hold",
       {negativeRounding},
       zloty,
       {{"T02", 2}},
       "Przekroczenie zakresu pola ZAOKRĄGLENIE"},
      {"an item's rate of 100",
       {priced("A1", 1, 100)},
       zloty,
       {{"T02", 2}},
       "Przekroczenie zakresu pola KURS"},
      {"a currency rate its field cannot hold",
       {priced("A1", 1, 1)},
       {{"ZLS", 0.0001}, {"XXX", 150}},
       {{"T02", 2}},
       "Przekroczenie zakresu pola KURS w rejestrze walut"},
      {"a currency rate its field cannot hold, the rates alone ticked",
       {priced("A1", 1, 1)},
       {{"ZLS", 0.0001}, {"XXX", 150}},
       {{"T02", 2}},
       "Przekroczenie zakresu pola KURS w rejestrze walut",
       {1, 2, 3},
       nullptr},
      {"a transport rate its field cannot hold",
       {priced("A1", 1, 1)},
       zloty,
       {{"T02", 150}},
       "Przekroczenie zakresu pola STAWKA ZA TRANSPORT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eraseTables();
    makeTables(c.products, c.currencies, c.codes);
    ASSERT_EQ(os::writeFile(kvor::PATHMEM("00_CEN"), rt::encodeMem("MEM*")), 0);
    const auto before = files();
    scriptChange(true, c.untick);
    script().untilScreenShows(c.message).key(K_ENTER);
    ZMIANAWAL();
    const std::string screen = script().dump();
    if (c.checking)
      EXPECT_NE(screen.find(c.checking), std::string::npos) << screen;
    else
      EXPECT_EQ(screen.find("Kontrola"), std::string::npos) << screen;
    EXPECT_EQ(files(), before);
    EXPECT_EQ(rt::Variables::get("MEMWAL").text(), "ZLN");
    EXPECT_EQ(rt::Variables::get("PICCENA").text(), "@E 9999,999.99");
    EXPECT_FALSE(os::exists(currencyJournalPath()));
  }
}

TEST_F(CurrencyChange, TablesHeldElsewhereRefuseTheChange) {
  const std::string path = dbfOf(75);
  // Another workstation with the percentage codes open, until the test ends.
  kvor_test::Holder holder([&] {
    static std::unique_ptr<db::Table> held;
    held = db::Table::open(path);
    return held != nullptr;
  });
  ASSERT_TRUE(holder.taken());
  ASSERT_EQ(os::writeFile(kvor::PATHMEM("00_CEN"), rt::encodeMem("MEM*")), 0);
  const auto before = files();
  scriptChange(true);
  // The exclusive open waits for the table as every one does, then says why it failed.
  script()
      .untilScreenShows("Proszę czekać na dostęp do zbioru")
      .untilScreenShows("Zbiór w użyciu z innego stanowiska")
      .key(K_ENTER);
  script().untilScreenShows("Przeliczenia nie są możliwe").key(K_ENTER);
  ZMIANAWAL();
  EXPECT_EQ(files(), before);
  EXPECT_EQ(rt::Variables::get("MEMWAL").text(), "ZLN");
}

// A change killed at a chosen write; the next start's settlement must leave every table wholly in
// the old currency or wholly in the new one, as the parameter file says.
TEST_F(CurrencyChange, AChangeKilledHalfWayIsSettledByTheNextStart) {
  ASSERT_EQ(os::writeFile(kvor::PATHMEM("00_CEN"), rt::encodeMem("MEM*")), 0);
  const auto original = files();
  const auto oldAmounts = amounts();
  // A change run to its end in a child gives the new amounts.
  auto runChild = [&](std::function<int(os::FaultPoint, const std::string&)> hook) {
    pid_t pid = fork();
    if (pid == 0) {
      openExclusively();
      os::setFaultHook(std::move(hook));
      ConversionSteps all;
      _exit(convertBaseCurrency(all, "ZLN", "ZLS") ? 0 : 1);
    }
    return kvor_test::waitChild(pid);
  };
  ASSERT_EQ(runChild({}), 0);
  const auto newAmounts = amounts();
  const std::string newParameters = files()["mem"];
  ASSERT_NE(newAmounts, oldAmounts);
  auto restore = [&] {
    for (const auto& [path, bytes] : original)
      ASSERT_EQ(os::writeFile(path == "mem" ? kvor::PATHMEM("00_CEN") : path, bytes), 0);
  };

  // The hook counts the calls on the file; the kill comes at the chosen one.
  struct Case {
    const char* name;
    const char* file;
    os::FaultPoint point;
    int at;
    bool renameDone;  // the kill came just after the parameter file's rename
    bool settledNew;
  };
  const Case cases[] = {
      {"while the journal is written", "TARYWAL", os::FaultPoint::Write, 1, false, false},
      {"at the first rate written", "WALUTY.DBF", os::FaultPoint::Write, 1, false, false},
      {"between the codes and the price list", "CE.DBF", os::FaultPoint::Write, 1, false, false},
      {"in the middle of the price list", "CE.DBF", os::FaultPoint::Write, 3, false, false},
      {"before the parameter file is replaced", "MEM.MEM", os::FaultPoint::Rename, 1, false, false},
      {"after the parameter file is replaced, before the journal goes", "MEM.MEM", os::FaultPoint::Rename, 1,
       true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restore();
    int seen = 0;
    const int exit = runChild([&](os::FaultPoint point, const std::string& host) {
      if (point == c.point && host.find(c.file) != std::string::npos && ++seen == c.at)
        kill(getpid(), SIGKILL);
      return 0;
    });
    ASSERT_EQ(exit, -1) << "the child was not killed there";
    EXPECT_EQ(os::exists(currencyJournalPath()), std::string(c.file) != "TARYWAL");
    // The rename is the last step before the journal goes; no hook follows it, so its completion
    // is played here.
    if (c.renameDone) {
      ASSERT_EQ(os::writeFile(kvor::PATHMEM("00_CEN"), newParameters), 0);
    }
    ASSERT_TRUE(finishCurrencyChange());
    EXPECT_EQ(amounts(), c.settledNew ? newAmounts : oldAmounts);
    EXPECT_EQ(savedBase(), c.settledNew ? "ZLS" : "ZLN");
    EXPECT_FALSE(os::exists(currencyJournalPath()));
  }
}

// Writes into the price list fail, both on the way and on the way back: the price list may hold
// amounts of both currencies, and the journal stays.
TEST_F(CurrencyChange, AChangeThatCannotBeUndoneBlocksTheNextUntilTheStartSettlesIt) {
  ASSERT_EQ(os::writeFile(kvor::PATHMEM("00_CEN"), rt::encodeMem("MEM*")), 0);
  const auto original = amounts();
  const std::string parameters = files()["mem"];
  // The third write fails (a write fault) after two amounts were converted, and the first write of
  // the way back; the table's close writes again.
  int writes = 0;
  os::setFaultHook([&writes](os::FaultPoint point, const std::string& host) {
    if (point != os::FaultPoint::Write || !host.ends_with("CE.DBF")) return 0;
    ++writes;
    return writes == 3 || writes == 4 ? 29 : 0;
  });
  scriptChange(true);
  script().untilScreenShows("Zmiana waluty podstawowej cennika nie powiodła się");
  script().untilScreenShows("Rozliczy ją następne uruchomienie modułu.").key(K_ENTER);
  ZMIANAWAL();
  os::setFaultHook({});
  EXPECT_EQ(rt::Variables::get("MEMWAL").text(), "ZLN");
  EXPECT_EQ(files()["mem"], parameters);
  ASSERT_TRUE(os::exists(currencyJournalPath()));
  const std::string journal = os::readFile(currencyJournalPath(), 1u << 30).value;
  const auto half = amounts();
  ASSERT_NE(half, original);

  // A second change in the same run starts nothing: no dialog, no table, the journal as it was.
  script()
      .untilScreenShows("Ostatnia zmiana waluty podstawowej cennika nie jest rozliczona.")
      .untilScreenShows("Rozliczy ją następne uruchomienie modułu.")
      .key(K_ENTER);
  ZMIANAWAL();
  EXPECT_EQ(amounts(), half);
  EXPECT_EQ(os::readFile(currencyJournalPath(), 1u << 30).value, journal);

  // The next start puts every amount back in the old currency.
  ASSERT_TRUE(finishCurrencyChange());
  EXPECT_EQ(amounts(), original);
  EXPECT_FALSE(os::exists(currencyJournalPath()));
}

TEST_F(CurrencyChange, ADamagedJournalIsKeptAndStopsTheStart) {
  const char* journals[] = {"", "TARYWAL 1\r\nOLD ZLN\r\nNEW ZLS\r\nV 170 1 NAZWA 2 5\r\nEND\r\n",
                            "TARYWAL 1\r\nOLD ZLN\r\nNEW ZLS\r\nV 170 1 CENAD 2 5\r\n",
                            "TARYWAL 1\r\nOLD ZLN\r\nNEW ZLS\r\nV 170 1 CENAD 99 nan\r\nEND\r\n",
                            // read well, but a value no price field can hold
                            "TARYWAL 1\r\nOLD ZLN\r\nNEW ZLS\r\nV 170 1 CENAD 2 1e300\r\nEND\r\n"};
  for (const char* text : journals) {
    SCOPED_TRACE(text);
    ASSERT_EQ(os::writeFile(currencyJournalPath(), text), 0);
    const auto before = files();
    script().untilScreenShows("jest uszkodzony").key(K_ENTER);
    EXPECT_FALSE(finishCurrencyChange());
    EXPECT_EQ(files(), before);
    EXPECT_TRUE(os::exists(currencyJournalPath()));
  }
}

TEST_F(CurrencyChange, ReportBodyHasEveryOutcomeLineAfterTwoEmptyLines) {
  db::Table::create("TMPREP.DBF", {{"TXT", 'C', 80, 0}});
  ASSERT_TRUE(kvor::workAreas().use(9, "TMPREP.DBF", "TMP", db::OpenOptions{false, false}));
  EXPECT_TRUE(MYINSERT({"pierwsza", "druga"}).logicalOr());
  db::Table& t = *kvor::workAreas().tableIn(9);
  std::vector<std::string> lines;
  for (uint32_t r = 1; r <= t.recCount(); ++r) {
    t.goTo(r);
    lines.push_back(rt::ALLTRIM(t.get(0).textOr()));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"", "", "pierwsza", "", "druga", ""}));
  const rt::Value head = rt::Variables::get("TMPHEAD");
  ASSERT_TRUE(head.isArray());
  EXPECT_EQ(head.array()->get(1).textOr(), "Raport z przeliczenia danych cennika");
  kvor::workAreas().close(9);
}

}  // namespace
}  // namespace tary
