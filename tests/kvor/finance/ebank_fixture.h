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

#include "ebank_records.h"
#include "kvor/finance/bank_dictionary.h"
#include "kvor/screen/dialog_fixture.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/routines.h"
#include "term/keys.h"

namespace kvor::testing {

using namespace rt::cp852_literals;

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
