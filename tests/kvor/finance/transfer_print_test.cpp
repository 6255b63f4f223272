// Transfer orders printed into print files: the box form's four copies as the printer's widest line
// arranges them, with and without the address and the amount-in-words lines; collective orders with
// their attachment list; and an order on a predefined form the user has.
#include "kvor/finance/transfer_print.h"

#include <gtest/gtest.h>

#include "db/table.h"
#include "kvor/archive/data_set_fixture.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/print/predefined_forms.h"
#include "kvor/print/printer_record.h"
#include "kvor/print/report_fixture.h"
#include "os/files.h"
#include "rt/memfile.h"
#include "rt/sets.h"
#include "transfer_fixture.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using testing::expectGolden;
using testing::record;
using testing::records;
using testing::Transfer;

// 150 characters: title lines 1 and 2 wrap the whole, line 3 holds characters 123 to 150.
const std::string kLongTitle =
    "Zapłata za fakturę VAT 12/2024 z dnia 15.03.2024 za dostawę towarów handlowych zgodnie z zamówieniem "
    "7/2024 oraz umową 3/2023 KONIEC-TYTUŁU-1234567890";

class TransferPrint : public testing::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    rt::setCentury(true);
    setPrintTarget(nullptr);
    PRNCONFGET(1, rt::Value("PRZELEW.PRN"));
    PRNCONFGET(3, rt::Value(72));
    PRNCONFGET(22, rt::Value(1));
  }
  void TearDown() override {
    SETDRVRNEW(rt::Value(emptyDescriptor()));
    ReportTest::TearDown();
  }
  std::string printed() { return slurp("PRZELEW.PRN"); }
};

TEST_F(TransferPrint, TheBoxFormFollowsThePrinterWidth) {
  Transfer t;
  t.title = kLongTitle;
  ASSERT_EQ(rt::utf8ToCp852(kLongTitle).size(), 150u);
  struct Case {
    int width;
    bool address, words;
    const char* golden;
  };
  const Case cases[] = {
      {120, true, true, "box-120.prn"},
      {240, false, true, "box-240-no-address.prn"},
      {260, true, false, "box-260-no-words.prn"},
      {129, false, false, "box-129-bare.prn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    std::filesystem::remove(dir_ + "/PRZELEW.PRN");
    PRNCONFGET(4, rt::Value(c.width));
    TransferPrintOptions options;
    options.address = c.address;
    options.words = c.words;
    EXPECT_EQ(PRZDRUK(records({t}), options), 1);
    expectGolden(printed(), c.golden);
  }
}

// Five transfers of one payer to one payee bank: one order for their total, then the list.
TEST_F(TransferPrint, FiveTransfersInModeOneMakeOneOrderWithItsAttachment) {
  PRNCONFGET(4, rt::Value(120));
  std::vector<Transfer> five(5);
  const char* payees[] = {"Jan Kowalski", "Anna Nowak", "Piotr Wiśniewski", "Ewa Zając", "Adam Mały"};
  for (size_t i = 0; i < five.size(); ++i) {
    five[i].payee = payees[i];
    five[i].payeeAccount = "1050123400000" + std::to_string(i + 1);
    five[i].amount = 100.25 * double(i + 1);
    five[i].title = "Wynagrodzenie 03/2024";
  }
  rt::ArrayRef list = rt::Array::make();
  for (const Transfer& t : five) list->add(record(t));
  TransferPrintOptions options;
  options.mode = kCollectiveOrders;
  options.comma = true;
  EXPECT_EQ(PRZDRUK(rt::Value(list), options), 1);
  const std::string out = printed();
  expectGolden(out, "collective-120.prn");
  EXPECT_NE(out.find("Liczba przelewów:    5"_cp852), std::string::npos);
  EXPECT_NE(out.find("Razem:"), std::string::npos);
  // The caller's list is left as it was: five records, no summary in front.
  EXPECT_EQ(list->size(), 5u);
}

// A predefined form "{przelew" in the forms' directory of the data set: its fields read the scoped
// variables of the record being printed.
TEST_F(TransferPrint, AnOrderOnThePredefinedForm) {
  ASSERT_EQ(os::makeDirectory("\\FORMS"), 0);
  testing::useDataSet(1, "Dział", 1, "Zbiór", {{"ZR_FZA", "\\FORMS\\", 1, "Formularze"}});
  db::Table::create("\\FORMS\\{przelew.dbf",
                    {{"LINIA", 'C', 70, 0}, {"NRLINII", 'N', 4, 0}, {"ZNAKI", 'C', 42, 0}});
  {
    auto t = db::Table::open("\\FORMS\\{przelew.dbf", db::OpenOptions{false, false});
    int n = 0;
    for (const char* line : {"Odbiorca:", "cd.:", "Kwota:", "Tytul:", "cd.:", "Data:"}) {
      ASSERT_TRUE(t->appendBlank());
      t->put(0, rt::Value(line));
      t->put(1, rt::Value(++n));
    }
    t->close();
  }
  {
    rt::Scope scope;
    scope.declare("F_ZMMAX", rt::Value("6"));
    scope.declare("F_ZM", rt::Value("NAZWAO\x01NAZWAOCD\x01KWOTA\x01TYTULEM\x01TYTULEMCD\x01"
                                    "DATAPRZ\x01"));
    scope.declare("F_PI", rt::Value("\x01\x01@Z 999999.99\x01\x01\x01\x01"));
    scope.declare("F_WI", rt::Value("001002003004005006"));
    scope.declare("F_KO", rt::Value("011006008008006007"));
    std::string bytes = rt::encodeMem("F_*");
    ASSERT_EQ(os::writeFile("\\FORMS\\{przelew.mem", bytes), 0);
  }
  PRNCONFGET(4, rt::Value(80));
  Transfer t;
  t.payee = "Przedsiębiorstwo Handlowo-Usługowe Żak i Wspólnicy Spółka";
  t.payeeAddress = "Kraków";
  t.title = kLongTitle;
  TransferPrintOptions options;
  EXPECT_EQ(PRZDRUK(records({t}), options), 1);
  std::vector<std::string> lines;
  const std::string out = printed();
  for (size_t at = 0, end; (end = out.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(rt::cp852ToUtf8(out.substr(at, end - at)));
  ASSERT_GE(lines.size(), 6u) << out;
  // The payee's name and address cut at the last blank before position 54.
  EXPECT_EQ(lines[0], "Odbiorca: Przedsiębiorstwo Handlowo-Usługowe Żak i Wspólnicy");
  EXPECT_EQ(lines[1], "cd.:  Spółka Kraków");
  EXPECT_EQ(lines[2], "Kwota:   1234.56");
  const std::string title = rt::utf8ToCp852(kLongTitle);
  EXPECT_EQ(lines[3], "Tytul: " + rt::cp852ToUtf8(title.substr(0, 53)));
  EXPECT_EQ(lines[4], "cd.: " + rt::cp852ToUtf8(title.substr(53, 53)));
  EXPECT_EQ(lines[5], "Data: 2024.03.15");
}

TEST(TransferText, LongTextIntoLines) {
  const rt::ArrayRef lines = LONG2SHORT("jeden dwa trzy cztery", 10, 3);
  ASSERT_EQ(lines->size(), 3u);
  EXPECT_EQ(lines->get(1).text(), "jeden dwa ");
  EXPECT_EQ(lines->get(2).text(), "trzy      ");
  EXPECT_EQ(lines->get(3).text(), "cztery    ");
  EXPECT_EQ(LONG2SHORT("a", 5, 2)->get(2).text(), "     ");
}

}  // namespace
}  // namespace kvor
