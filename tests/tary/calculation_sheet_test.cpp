// The calculation menu on the head-less terminal over a small price list: recalculation and save,
// Esc without saving, the import of currency prices and the group recalculation with a record held by
// another process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "db/table.h"
#include "rt/codepage852.h"
#include "support/child_holder.h"
#include "tary/calculation.h"
#include "tary/calculation_fixture.h"
#include "tary/column_views.h"
#include "tary/group_operations.h"
#include "tary/price_import.h"
#include "term/keys.h"

namespace tary {
namespace {

using term::K_DOWN;
using term::K_ENTER;
using term::K_ESC;
using term::K_RIGHT;

class Sheet : public testing::CalculationTest {
 protected:
  void SetUp() override {
    CalculationTest::SetUp();
    openTables({product("A1", "USD", 100, 4, 1.5), product("A10", "EUR", 10, 4.5),
                product("B1", "ZLN", 50, 1), product("C1", "USD", 20, 4)});
    kvor::workAreas().current().goTop();
    // As the register shows its highlighted record.
    USTOBL();
    PISZOBL();
  }
  // Chooses the n-th item of the calculation menu from the one highlighted.
  term::HeadlessBackend& item(int steps) {
    script().untilScreenShows("1 Aktualizacja");
    for (int i = 0; i < steps; ++i) script().key(K_DOWN);
    return script().key(K_ENTER);
  }
};

TEST_F(Sheet, RecalculateAndSaveWritesTheFormulasPrices) {
  // The suggested costs form: a new currency price, the rest passed; the suggested costs become the
  // actual ones, the suggested price the sale price; saved.
  item(1).text("200").key(K_ENTER);
  for (int i = 0; i < 5; ++i) script().key(K_ENTER);
  item(4);
  item(1);
  item(2);
  FUN_OBL();
  // 200 × 4 = 800; duty 80, import tax 44, transport 3, other 24: 951; net 1188.75, gross 1462.16.
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_WAL").num(), 200);
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_ZL").num(), 800);
  EXPECT_DOUBLE_EQ(stored("A1", "CLO").num(), 80);
  EXPECT_DOUBLE_EQ(stored("A1", "GPO").num(), 44);
  EXPECT_DOUBLE_EQ(stored("A1", "TRANSPORT").num(), 3);
  EXPECT_DOUBLE_EQ(stored("A1", "INNE").num(), 24);
  EXPECT_DOUBLE_EQ(stored("A1", "CENAZA").num(), 951);
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_SUG").num(), 1462.16);
  EXPECT_DOUBLE_EQ(stored("A1", "CENAD").num(), 1462.16);
  EXPECT_DOUBLE_EQ(stored("A1", "CENADB").num(), 1188.75);
}

// A changed VAT code recalculates the net sale price from the gross one the sheet holds.
TEST_F(Sheet, AChangedVatCodeRecalculatesTheNetSalePrice) {
  item(3).key(K_ENTER).key(K_ENTER).key(K_ENTER).text("216").key(K_ENTER);
  item(0).key(K_ENTER).text("08").key(K_ENTER).key(K_ESC);
  item(5);
  FUN_OBL();
  EXPECT_EQ(stored("A1", "K_VAT").text(), "08");
  EXPECT_DOUBLE_EQ(stored("A1", "CENAD").num(), 216);
  EXPECT_DOUBLE_EQ(stored("A1", "CENADB").num(), 200);
}

// A value wider than its field is refused whole, and the message names it in readable letters.
TEST_F(Sheet, AValueTooWideForItsFieldIsRefusedInReadableWords) {
  const double before = stored("A1", "WAGA").num();
  rt::Variables::assign("R_WAGA", rt::Value(1234567.5, 3));  // "1234567.500" in a field of ten
  script().untilScreenShows("Wartość 1234567").untilScreenShows("nie mieści się w polu WAGA").key(K_ENTER);
  EXPECT_FALSE(ZAPISREK());
  EXPECT_DOUBLE_EQ(stored("A1", "WAGA").num(), before);
}

TEST_F(Sheet, EscWithoutSavingAsksAndWritesNothingOnRefusal) {
  item(5);  // suggested costs to actual
  script().untilScreenShows("1 Aktualizacja").key(K_ESC);
  script().untilScreenShows("Obliczenia nie zostały zapisane").key(K_RIGHT).key(K_ENTER);
  FUN_OBL();
  EXPECT_DOUBLE_EQ(stored("A1", "CLO").num(), 0);

  // The same with "Zapisanie" writes.
  item(5);
  script().untilScreenShows("1 Aktualizacja").key(K_ESC);
  script().untilScreenShows("Obliczenia nie zostały zapisane").key(K_ENTER);
  FUN_OBL();
  EXPECT_DOUBLE_EQ(stored("A1", "CLO").num(), 40);
  EXPECT_DOUBLE_EQ(stored("A1", "CENAZA").num(), 477);
}

TEST_F(Sheet, CommissionOfAHundredPercentIsRefusedOnTheSheet) {
  // The sale-price form: the commission code first.
  item(3).text("99").key(K_ENTER);
  script().untilScreenShows("Prowizja musi być mniejsza niż 100%").key(K_ENTER);
  script().text("00").key(K_ENTER).key(K_ESC);
  item(5);
  FUN_OBL();
  EXPECT_EQ(stored("A1", "K_MAD").text(), "00");
  // No commission: the suggested price is the total cost with VAT.
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_SUG").num(), 586.71);
}

TEST_F(Sheet, CommissionLetThroughTheFormIsNotSaved) {
  // The form lets the field go on the second Enter; the save then refuses, and nothing is written.
  item(3).text("99").key(K_ENTER);
  script().untilScreenShows("Prowizja musi być mniejsza niż 100%").key(K_ENTER);
  script().key(K_ENTER).key(K_ESC);
  item(5);
  script().untilScreenShows("Prowizja musi być mniejsza niż 100%").key(K_ENTER);
  script().untilScreenShows("1 Aktualizacja").key(K_ESC);
  script().untilScreenShows("Obliczenia nie zostały zapisane").key(K_ENTER);
  script().untilScreenShows("Prowizja musi być mniejsza niż 100%").key(K_ENTER);
  FUN_OBL();
  EXPECT_EQ(stored("A1", "K_MAD").text(), "20");
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_SUG").num(), 0);
  EXPECT_EQ(number("R_CENA_SUG"), 0);
}

TEST_F(Sheet, UnknownCurrencyOrCodeLetThroughTheFormIsNotSaved) {
  struct Case {
    int passed;  // fields of the suggested-costs form passed before the one typed
    const char* typed;
    const char* message;
    const char* field;
    const char* stays;
  };
  const Case cases[] = {{1, "GBP", "Brak waluty GBP", "WALUTA", "USD"},
                        {2, "77", "Brak kodu C77", "K_CLO", "10"},
                        {4, "99", "Brak kodu T99", "K_TRA", "02"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    item(1);
    for (int i = 0; i < c.passed; ++i) script().key(K_ENTER);
    script().text(c.typed).key(K_ENTER);
    // The second Enter lets the field go.
    script().untilScreenShows(c.message).key(K_ENTER);
    script().key(K_ENTER).key(K_ESC);
    item(7);  // from the second, "9 Zapisz do zbioru": refused, the menu stays
    script().untilScreenShows(c.message).key(K_ENTER);
    script().untilScreenShows("1 Aktualizacja").key(K_ESC);
    script().untilScreenShows("Obliczenia nie zostały zapisane").key(K_ENTER);
    script().untilScreenShows(c.message).key(K_ENTER);
    FUN_OBL();
    EXPECT_EQ(stored("A1", c.field).text(), c.stays);
    EXPECT_DOUBLE_EQ(stored("A1", "KURS").num(), 4);
    USTOBL();
  }
}

TEST_F(Sheet, ImportCountsEveryLineAndReloadsTheRecord) {
  put("CenaWal.csv",
      "A1;12,5\r\n"  // decimal comma
      "ZZ;3\r\n"     // unknown index
      "A;1.00\n"     // only A1 and A10 begin with it
      "C1;7.25\r\n"  // held by another workstation
      "B1\r\n"       // no price field
      "A10;abc\r\n"  // not a number
      "A10;8.40\n"
      "\r\n"
      "B1;1.00\r\n");  // after the blank line: not read
  kvor_test::Holder other = holdRecord(4);
  ASSERT_TRUE(other.taken());
  item(9).key(K_ENTER);
  script().untilScreenShows("Pominięte wiersze: 5");
  script().untilScreenShows("nieznany indeks: 2");
  script().untilScreenShows("rekord zajęty przez inne stanowisko: 1");
  script().untilScreenShows("cena nie jest liczbą: 1");
  script().untilScreenShows("mniej niż dwa pola: 1").key(K_ENTER);
  script().untilScreenShows("1 Aktualizacja").key(K_ESC);
  FUN_OBL();
  other.release();
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_WAL").num(), 12.5);
  EXPECT_DOUBLE_EQ(stored("A10", "CENA_WAL").num(), 8.4);
  EXPECT_DOUBLE_EQ(stored("B1", "CENA_WAL").num(), 50);
  EXPECT_DOUBLE_EQ(stored("C1", "CENA_WAL").num(), 20);
  // Back on A1, whose buffers hold the imported price: a later save keeps it.
  EXPECT_EQ(kvor::workAreas().tableIn(170)->recNo(), 1u);
  EXPECT_DOUBLE_EQ(number("R_CENA_WAL"), 12.5);
}

// A price list with a product whose index fills the whole field.
class Import : public testing::CalculationTest {
 protected:
  void SetUp() override {
    CalculationTest::SetUp();
    openTables({product("A1", "USD", 100, 4), product("ABCDEF", "EUR", 10, 4.5)});
    kvor::workAreas().current().goTop();
  }
};

TEST_F(Import, OnlyAPlainPriceForAWholeIndexIsWritten) {
  put("CenaWal.csv",
      "ABCDEFGH;9.99\n"  // longer than the index field: no product, not ABCDEF
      "A1;1 234,56\n"    // a thousands separator
      "A1;1.234,56\n"    // two separators
      "A1;-5\n"
      "A1;12a\n"
      "A1;1,5,\n"         // the field is "1,5,"
      ";5\n"              // no index
      "A1;12345678901\n"  // eleven whole digits, the field holds ten
      "A1;1.234\n"        // three decimals, the field holds two
      "ABCDEF;1234567890.50\n"
      "A1;  7,25  \n");
  ImportCounts c = importPrices("CenaWal.csv");
  EXPECT_EQ(c.read, 11);
  EXPECT_EQ(c.written, 2);
  EXPECT_EQ(c.unknownIndex, 1);
  EXPECT_EQ(c.notNumber, 4);
  EXPECT_EQ(c.negative, 1);
  EXPECT_EQ(c.emptyIndex, 1);
  EXPECT_EQ(c.tooWide, 2);
  EXPECT_EQ(c.skipped(), 9);
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_WAL").num(), 7.25);
  EXPECT_DOUBLE_EQ(stored("ABCDEF", "CENA_WAL").num(), 1234567890.5);
}

TEST_F(Import, TheCountsByReasonAreShown) {
  put("CenaWal.csv", "ABCDEFGH;9.99\nA1;1 234,56\nA1;-5\n;3\nA1;12.5\n");
  script().untilScreenShows("Nazwa zbioru").key(K_ENTER);
  script().untilScreenShows("Pominięte wiersze: 4");
  script().untilScreenShows("pusty indeks: 1");
  script().untilScreenShows("nieznany indeks: 1");
  script().untilScreenShows("cena nie jest liczbą: 1");
  script().untilScreenShows("cena ujemna: 1").key(K_ENTER);
  EXPECT_TRUE(POBPLI());
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_WAL").num(), 12.5);
  EXPECT_DOUBLE_EQ(stored("ABCDEF", "CENA_WAL").num(), 10);
}

TEST_F(Import, WhatIsNotARegularFileOfASaneSizeIsNotRead) {
  // A FIFO another process writes a line into and closes: a plain open and read would take it.
  const std::string fifo = dir_ + "/pipe.csv";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    const int fd = open(fifo.c_str(), O_WRONLY);
    _exit(fd >= 0 && write(fd, "A1;5\n", 5) == 5 ? 0 : 1);
  }
  // Larger than 64 MB, all but its first line a hole.
  put("large.csv", "A1;5\n\n");
  std::filesystem::resize_file(dir_ + "/large.csv", 64ull * 1024 * 1024 + 1);
  std::filesystem::create_directory(dir_ + "/CenaWal.csv");
  const std::pair<const char*, const char*> cases[] = {{"pipe.csv", "nie jest zwykłym plikiem"},
                                                       {"CenaWal.csv", "nie jest zwykłym plikiem"},
                                                       {"large.csv", "jest większy niż 64 MB"}};
  for (const auto& [name, why] : cases) {
    SCOPED_TRACE(name);
    rt::Value rows;
    int count = -1;
    std::string reason;
    EXPECT_FALSE(RDTXTFILE(name, rows, count, 300, false, &reason));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(reason, rt::utf8ToCp852(std::string("Zbiór ") + name + " " + why));
  }
  // The user reads why.
  script().untilScreenShows("Nazwa zbioru").key(K_ENTER);
  script().untilScreenShows("Zbiór CenaWal.csv nie jest zwykłym plikiem").key(K_ENTER);
  EXPECT_FALSE(POBPLI());
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
}

TEST_F(Sheet, ImportLinesAsRead) {
  put("lines.txt", "A1 ; 1,5 ;x;\r\nB1;\t\n   \nC1;2\n");
  rt::Value rows;
  int count = 0;
  ASSERT_TRUE(RDTXTFILE("lines.txt", rows, count, 300));
  ASSERT_EQ(count, 2);
  const rt::Array& first = *rows.array()->get(1).array();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(first.get(2).text(), "1,5");
  // A line ending in a TAB gets one empty field more.
  const rt::Array& second = *rows.array()->get(2).array();
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second.get(2).text(), "\t");
  EXPECT_EQ(second.get(3).text(), "");
  EXPECT_FALSE(RDTXTFILE("missing.txt", rows, count, 300));
}

TEST_F(Sheet, GroupRecalculationSkipsAHeldRecordAndCountsIt) {
  kvor_test::Holder other = holdRecord(2);
  ASSERT_TRUE(other.taken());
  rt::Variables::assign("FGRUPA", rt::Value("A"));
  GroupCounts counts = recalculateGroup();
  EXPECT_EQ(counts.changed, 1);
  EXPECT_EQ(counts.locked, 1);
  EXPECT_EQ(counts.left, 0);
  other.release();
  EXPECT_DOUBLE_EQ(stored("A1", "CENAZA").num(), 477);
  EXPECT_DOUBLE_EQ(stored("A1", "CENA_SUG").num(), 733.39);
  EXPECT_DOUBLE_EQ(stored("A10", "CENA_SUG").num(), 0);
  EXPECT_DOUBLE_EQ(stored("B1", "CENA_SUG").num(), 0);

  // Every group, and Esc waiting: nothing is recalculated and every record is counted as left.
  rt::Variables::assign("FGRUPA", rt::Value(""));
  script().key(K_ESC);
  script().untilScreenShows("Nieprzeliczone po przerwaniu (Esc): 4");
  PRZELICZGR();
  EXPECT_DOUBLE_EQ(stored("B1", "CENA_SUG").num(), 0);
}

}  // namespace
}  // namespace tary
