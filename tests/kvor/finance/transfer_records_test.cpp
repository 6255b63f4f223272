// The transfer record and its helpers: the account number found in free text (also as the customers'
// account field the opener adds), amounts for transfer documents and the rights to a cash register or
// bank account.
#include "kvor/finance/transfer_records.h"

#include <gtest/gtest.h>

#include "kvor/base/current_user.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/data_fixture.h"
#include "kvor/data/data_routines.h"
#include "kvor/finance/bank_dictionary.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

// SEEKACCOUNT answers a pair: the longest run of digits and hyphens, and the text around it with
// the run replaced by one blank. That blank adds to those already beside the run, hence three in
// the first case. When no run is found both parts are empty, even for "bez konta", so the second
// part is then not the original text.
TEST(TransferRecords, AccountNumberFoundInText) {
  const std::string account20 = "1020-1055-1234-56789";
  const std::string ending = "Bank PKO BP O/5 Warszawa " + std::string(35, '.') + "12345678901234567890";
  // 25 characters of bank name, 35 dots and 20 digits. The number ends on the last position, so 19
  // digits are taken and the final 0 stays in the remaining text, behind the inserted blank.
  ASSERT_EQ(ending.size(), 80u);
  struct Case {
    std::string text;
    const char* account;
    std::string around;
  } cases[] = {
      {"Bank PKO O/5 " + account20 + " tel 123 x", "1020-1055-1234-56789", "Bank PKO O/5   tel 123 x"},
      // The last character is never scanned, even when it ends the account.
      {ending, "1234567890123456789", ending.substr(0, 60) + " 0"},
      {"12-34 56-78 x", "12-34", "  56-78 x"},  // the first of equally long runs
      {"", "", ""},
      {"bez konta", "", ""},
      {"a - b", "", ""},
      {"5", "", ""},
  };
  for (const Case& c : cases) {
    rt::Value found = SEEKACCOUNT(c.text);
    ASSERT_TRUE(found.isArray());
    EXPECT_EQ(found.array()->get(1).text(), c.account) << c.text;
    EXPECT_EQ(found.array()->get(2).text(), c.around) << c.text;
  }
}

TEST(TransferRecords, AmountsForTransferDocuments) {
  // With the last argument true, point and comma change places: 1234.5 in "999,999.99" gives "
  // 1.234,50". The result keeps the picture's width with blanks in front; the prefix "@Z " adds
  // nothing to it, so "@Z 99999" gives five characters.
  EXPECT_EQ(TRANSFDEC(rt::Value(1234.5, 2), "9999999999.99", true), "      1234,50");
  EXPECT_EQ(TRANSFDEC(rt::Value(1234.5, 2), "9999999999.99", false), "      1234.50");
  EXPECT_EQ(TRANSFDEC(rt::Value(1234.5, 2), "999,999.99", true), "  1.234,50");
  EXPECT_EQ(TRANSFDEC(rt::Value(1234.5, 2), "999,999.99", false), "  1,234.50");
  EXPECT_EQ(TRANSFDEC(rt::Value(7, 0), "@Z 99999", true), "    7");
}

TEST(TransferRecords, RecordBuiltFromTheLines) {
  auto lines = [](std::initializer_list<const char*> items) {
    rt::ArrayRef a = rt::Array::make();
    for (const char* s : items) a->add(rt::Value(rt::PADR(s, 30)));
    return rt::Value(a);
  };
  rt::Value nameC = lines({"Firma", "Sp. z o.o.", "", "", "ul. Polna 1", "Kraków"_cp852});
  rt::Value bankC = lines({"PKO BP", "O/5", "1020-1055", "-1234"});
  rt::Value nameD = lines({"Jan", "Kowalski", "", "", "", ""});
  rt::Value bankD = lines({"ING", "", "1050", ""});
  rt::ArrayRef title = rt::Array::make();
  for (const char* s : {"Faktura 12  ", "", "za towar", "", "", "", "", ""}) title->add(rt::Value(s));
  rt::Value record = ARRTOPRZ(nameC, bankC, nameD, bankD, rt::Value(15.5, 2), rt::Value(title),
                              rt::Value(rt::Date{2455000}));
  const rt::Array& r = *record.array();
  ASSERT_EQ(r.size(), 12u);
  // The first four name lines become the name (120 characters) and the last two the address (60);
  // the four bank lines split into two of bank name and two of account number. The C arguments
  // fill elements 1 to 4, the D arguments 5 to 8. Blank lines keep their 30 characters.
  EXPECT_EQ(r.get(1).text(), rt::PADR("PKO BP", 30) + rt::PADR("O/5", 30));
  EXPECT_EQ(r.get(2).text(), rt::PADR("Firma", 30) + rt::PADR("Sp. z o.o.", 30) + std::string(60, ' '));
  EXPECT_EQ(r.get(3).text(), rt::PADR("ul. Polna 1", 30) + rt::PADR("Kraków"_cp852, 30));
  EXPECT_EQ(r.get(4).text(), rt::PADR("1020-1055", 30) + rt::PADR("-1234", 30));
  EXPECT_EQ(r.get(5).text(), rt::PADR("ING", 60));
  EXPECT_EQ(r.get(6).text(), rt::PADR("Jan", 30) + rt::PADR("Kowalski", 90));
  EXPECT_EQ(r.get(7).text(), std::string(60, ' '));
  EXPECT_EQ(r.get(8).text(), rt::PADR("1050", 60));
  EXPECT_EQ(r.get(9).num(), 15.5);
  // Unlike the names, the title comes out as if each of the eight lines were trimmed and followed
  // by one blank: two blanks before "za towar" because the second line is empty, and six at the
  // end, its own and those of the five empty lines.
  EXPECT_EQ(r.get(10).text(), "Faktura 12  za towar      ");
  EXPECT_EQ(r.get(11).date().day, 2455000);
  EXPECT_TRUE(r.get(12).isNil());
}

// Base for tests that need table files and a current user. The user's record outlives the test
// object, so SetUp keeps the one it finds and TearDown puts it back; user() installs a fresh
// record and leaves the kept one alone.
class TransferTables : public testing::DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    registerDataRoutines();
    registerBankRoutines();
    saved_ = H_SETGET();
    USER_SYSTEM(rt::Value(3));
  }
  void TearDown() override {
    H_SETGET(rt::Value(saved_));
    USER_SYSTEM(rt::Value(0));
    DataTest::TearDown();
  }
  static bool open(int number) { return KVOROPEN(number, {}, "AEP", nullptr, std::string("\\DATA\\")); }
  // The rights string has 25 levels, all '6' except the third, which matches the system number 3
  // set in SetUp. The user number is two characters, right-aligned, as in " 5".
  static void user(const char* number, char level) {
    rt::ArrayRef record = noUserRecord();
    record->at(1) = rt::Value(number);
    record->at(2) = rt::Value("ANNA");
    std::string rights(25, '6');
    rights[2] = level;  // module 3
    record->at(5) = rt::Value(rights);
    H_SETGET(rt::Value(record));
  }
  rt::ArrayRef saved_;
};

// Two registers and two bank accounts; the second bank account is closed.
TEST_F(TransferTables, RightsToACashRegisterOrBankAccount) {
  // UZYTK lists the admitted users. B1 holds a bare "7" and still admits user " 7", so the leading
  // blank does not decide the match. B2 names user 5 but is inactive, and being named does not
  // open it.
  makeTable("KASY.DBF",
            {{"KASA", 'C', 3, 0}, {"CZYBANK", 'L', 1, 0}, {"AKTYWNY", 'L', 1, 0}, {"UZYTK", 'C', 20, 0}},
            {{rt::Value("01"), rt::Value(false), rt::Value(true), rt::Value(" 5 7")},
             {rt::Value("B1"), rt::Value(true), rt::Value(true), rt::Value("7")},
             {rt::Value("B2"), rt::Value(true), rt::Value(false), rt::Value("5")},
             {rt::Value("02"), rt::Value(false), rt::Value(true), rt::Value("")}});
  ASSERT_TRUE(open(58));
  struct Case {
    const char* user;
    char level;
    const char* code;
    bool allowed;
    const char* message;
  } cases[] = {
      {" 0", '6', "01", true, ""},
      {" 0", '6', "02", true, ""},
      {" 5", '1', "01", true, ""},  // named in UZYTK
      {" 5", '1', "B1", false, "Brak uprawnień do kasy"_cp852},
      {" 5", '0', "B1", true, ""},  // level 0
      {" 7", '1', "B1", true, ""},
      {" 5", '1', "B2", false, "Nieaktywna kasa lub rachunek bankowy"},
      {" 0", '6', "B2", false, "Nieaktywna kasa lub rachunek bankowy"},
      {" 0", '6', "03", false, "Brak kasy w kartotece"},
      {" 0", '6', "", false, "Brak kasy w kartotece"},
  };
  for (const Case& c : cases) {
    user(c.user, c.level);
    std::string message;
    EXPECT_EQ(ALLOWKAMOD(rt::Value(c.code), message), c.allowed) << c.user << " " << c.code;
    if (!c.allowed) {
      EXPECT_EQ(message, c.message) << c.user << " " << c.code;
    }
  }
}

// A customers table from before the account field: the opener adds NRRACHBANK, filled from KONTO.
TEST_F(TransferTables, AddedAccountFieldTakesTheNumberFromTheAccountText) {
  // NRRACHBANK is not among these columns, so opening table 33 has to add it. KONTO in the first
  // row has the runs 5, 10201055-12345678 and 123; the longest is stored. An empty KONTO leaves
  // the new field blank.
  makeTable("KLIENCI.DBF",
            {{"KLIENT", 'C', 15, 0}, {"NAZWA1", 'C', 40, 0}, {"MIASTO", 'C', 20, 0}, {"KONTO", 'C', 80, 0}},
            {{rt::Value("ABC"), rt::Value("Firma"), rt::Value("Opole"),
              rt::Value("PKO BP O/5 10201055-12345678 tel 123")},
             {rt::Value("DEF"), rt::Value("Sklep"), rt::Value("Opole"), rt::Value("")}});
  ASSERT_TRUE(open(33));
  db::Table& t = workAreas().current();
  ASSERT_GE(t.fieldIndex("NRRACHBANK"), 0);
  t.goTo(1);
  EXPECT_EQ(rt::TRIM(t.get(t.fieldIndex("NRRACHBANK")).text()), "10201055-12345678");
  t.goTo(2);
  EXPECT_EQ(rt::TRIM(t.get(t.fieldIndex("NRRACHBANK")).text()), "");
}

}  // namespace
}  // namespace kvor
