// One group of three transfer records every e-banking writer is tested with, and a head-less terminal
// in which a writer is run by name, its file dialog answered and its file read back.
//
// The records are as the export hands them over (texts trimmed, runs of blanks made one): one payer,
// whose address is empty; Polish letters in names, addresses and titles; the separators and quotes of
// the delimited formats ("|", ",", ";", ":", '"') inside free texts; a title of 150 characters; an
// address of one word and one of many.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kvor/finance/bank_dictionary.h"
#include "kvor/screen/dialog_fixture.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/routines.h"
#include "term/keys.h"

namespace kvor::testing {

using namespace rt::cp852_literals;

// The payer's bank number (the account's first 6 characters) and its default export directory.
inline constexpr const char* kEbankPayerBank = "12 109";
inline constexpr const char* kEbankDirectory = "C:\\EXP\\";

inline std::string ebankTitle150() {
  std::string title =
      "Faktura VAT nr 12/2026; zapłata: \"energia\" | za m-c styczeń, kwota brutto - "
      "część pierwsza: rozliczenie zaliczek za okres zimowy, zgodnie z umową nr 7"_cp852;
  title.resize(150, 'x');
  return title;
}

inline rt::Value ebankRecord(const std::string& payeeBank, const std::string& payeeName,
                             const std::string& payeeAddress, const std::string& payeeAccount, double amount,
                             const std::string& title, const char* date) {
  return rt::Value(rt::Array::of({
      rt::Value("Bank Zachodni S.A. O/Wrocław"_cp852),
      rt::Value("Przedsiębiorstwo Handlowe \"Żuraw\", Sp. z o.o. | Oddział Śląsk"_cp852),
      rt::Value(""),
      rt::Value("12 1090 1014 0000 0712 1981 2874"),
      rt::Value(payeeBank),
      rt::Value(payeeName),
      rt::Value(payeeAddress),
      rt::Value(payeeAccount),
      rt::Value(amount, 2),
      rt::Value(title),
      rt::Value(rt::STOD(date)),
      rt::Value(),
  }));
}

// The group: three records of one payer.
inline rt::Value ebankTransfers() {
  return rt::Value(rt::Array::of({
      ebankRecord("PKO BP S.A. O/Łódź"_cp852,
                  "Zakład Energetyczny \"Łódź-Miasto\" | S.A.; Rejon: Bałuty"_cp852,
                  "ul. Świętej Teresy 4, 90-001 Łódź"_cp852, "61 1140 2004 0000 3002 0135 4455", 1234.56,
                  ebankTitle150(), "20260305"),
      ebankRecord("Bank Pekao S.A."_cp852, "Jan Kowalski", "Gdańsk"_cp852, "83 1240 1037 1111 0010 2345 6789",
                  2500.00, "płace za m-c luty 2026"_cp852, "20260306"),
      ebankRecord("ING Bank Śląski"_cp852,
                  "Spółdzielnia Mieszkaniowa Przyszłość Zarząd Osiedla Południe"_cp852,
                  "Al. Jana Pawła II 12/4 00-950 Warszawa"_cp852, "27 1050 1445 1000 0022 7647 0461", 0.07,
                  "Zwrot kaucji, \"depozyt\" nr 7: częściowy"_cp852, "20260307"),
  }));
}

// The account with its digits grouped by "-" as the older bank programs write it:
// 2-8-4-4-8 digits.
inline std::string dashedAccount(std::string_view account) {
  std::string digits;
  for (char c : account)
    if (c != ' ') digits += c;
  if (digits.size() != 26) return std::string(account);
  return digits.substr(0, 2) + "-" + digits.substr(2, 8) + "-" + digits.substr(10, 4) + "-" +
         digits.substr(14, 4) + "-" + digits.substr(18, 8);
}

// The group with every account written with "-" between its groups of digits.
inline rt::Value ebankDashedTransfers() {
  rt::Value group = ebankTransfers();
  for (rt::Value& record : group.array()->items()) {
    record.array()->at(4) = rt::Value(dashedAccount(record.array()->at(4).text()));
    record.array()->at(8) = rt::Value(dashedAccount(record.array()->at(8).text()));
  }
  return group;
}

class EbankTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    std::filesystem::create_directories(dir_ + "/EXP");
    ABANKINIT();
    ABANKPUT(rt::Value(kEbankPayerBank), rt::arrayOf({rt::Value("Multicash"), rt::Value(kEbankDirectory)}));
    ABANKPUT(rt::Value("12-109"), rt::arrayOf({rt::Value("Minibank-WBK"), rt::Value(kEbankDirectory)}));
  }
  void TearDown() override {
    // No STDBANK.CFG below the temporary root: the dictionary goes back to its placeholder.
    ABANKINIT();
    DialogTest::TearDown();
  }

  // Answers the file dialog with what it proposes: Enter on each of its fields.
  void acceptFileDialog(bool extensionShown = true) {
    script().untilScreenShows("Adres zbioru tekstowego").key(term::K_ENTER).key(term::K_ENTER);
    if (extensionShown) script().key(term::K_ENTER);
  }

  struct Run {
    bool result = false;
    double count = -1;
  };
  // Calls the writer by name as the export does: (group, counter by reference, extra arguments).
  Run runWriter(const std::string& routine, const rt::Value& group,
                const std::vector<rt::Value>& extra = {}) {
    rt::Value counter(99);
    rt::Args args;
    args.push(group);
    args.pushRef(counter);
    for (const rt::Value& v : extra) args.push(v);
    Run run;
    run.result = rt::callRoutine(routine, args).logicalOr(false);
    run.count = counter.numOr(-1);
    return run;
  }

  // A golden file of tests/kvor/finance/golden, byte for byte.
  static std::string golden(const std::string& name) {
    std::ifstream in(std::string(KVOR_EBANK_GOLDEN) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << "no golden file " << name;
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The file the dialog proposes on the virtual clock's first moment (1 January, 00:00:00).
  std::string exported(const std::string& extension) { return slurp("EXP/A0100000." + extension); }
  bool exportedExists(const std::string& extension) {
    return std::filesystem::exists(dir_ + "/EXP/A0100000." + extension);
  }
};

}  // namespace kvor::testing
