// The bank dictionary in STDBANK.CFG: the bytes written for the placeholder and for banks, the earlier
// layout converted, files that cannot be a dictionary, the writer found by prefix, and a failed write.
#include "kvor/finance/bank_dictionary.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "os/fault.h"
#include "os/temp_root.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

// Takes the bank dictionary through its round trip: ABANKINIT loads it from STDBANK.CFG into
// memory, ABANKPUT and ABANKREMOVE change it there, and ABANKWRITE puts it back into the file,
// whose bytes are then compared. The dictionary in memory is shared by the tests, so a load comes
// before the first lookup or change in each of them. A dictionary without banks is written as
// these placeholder bytes.
const std::string kPlaceholderBytes = "A1 A2 C6 Bez   A2 C9 konwersjiC0 ";

class BankDictionary : public os::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    std::filesystem::create_directories(dir_ + "/QZ/INSTAL");
  }
  // Writes the dictionary in memory over the file and returns the file's bytes, so a caller that
  // needs the file's earlier content must put it back.
  std::string written() {
    EXPECT_TRUE(ABANKWRITE());
    return slurp("QZ/INSTAL/STDBANK.CFG");
  }
  // The value stored under a bank's key: the standard first, then the export directory. An empty
  // directory is written as "C0 ".
  static rt::Value bank(const char* standard, const std::string& directory = "") {
    return rt::arrayOf({rt::Value(standard), rt::Value(directory)});
  }
};

TEST_F(BankDictionary, PlaceholderAndThreeBanksWrittenByteForByte) {
  ABANKINIT();
  EXPECT_EQ(written(), kPlaceholderBytes);

  // 14 characters and 50 blanks make the 64 bytes announced by "C64" below. The blanks are kept
  // both in the file and in the lookup.
  const std::string exportDir = "C:\\EKSPORT\\MTC" + std::string(50, ' ');
  EXPECT_TRUE(ABANKPUT(rt::Value("102010"), bank("Multicash", exportDir)).isNil());
  ABANKPUT(rt::Value("105000"), bank("INTEGRUM"));
  // The count before a text is in CP852 bytes, where "ł" takes one, hence C11 for this name.
  ABANKPUT(rt::Value("124000"), bank("PKOBP-płace"_cp852));
  EXPECT_EQ(written(), "A3 A2 C6 102010A2 C9 MulticashC64 " + exportDir +
                           "A2 C6 105000A2 C8 INTEGRUMC0 A2 C6 124000A2 C11 " + "PKOBP-płace"_cp852 + "C0 ");

  // Replacing keeps the bank's place and hands back the old pair.
  rt::Value old = ABANKPUT(rt::Value("105000"), bank("KB24"));
  ASSERT_TRUE(old.isArray());
  // The old entry is the key followed by its pair, and get counts from 1: element 2 is the pair,
  // and its element 1 the standard.
  EXPECT_EQ(old.array()->get(2).array()->get(1).text(), "INTEGRUM");
  EXPECT_EQ(ABANKSCAN(rt::Value("105000")).text(), "KB24");
  EXPECT_EQ(ABANKPATHSCAN(rt::Value("102010")).text(), exportDir);

  // Removing every bank brings the placeholder back; a new bank drops it again.
  for (const char* key : {"102010", "105000", "124000"}) EXPECT_TRUE(ABANKREMOVE(rt::Value(key)).isArray());
  EXPECT_EQ(written(), kPlaceholderBytes);
  ABANKPUT(rt::Value("116000"), bank("BETA"));
  EXPECT_EQ(written(), "A1 A2 C6 116000A2 C4 BETAC0 ");

  // What was written is what loads.
  ABANKREMOVE(rt::Value("116000"));
  // The removal was made in memory only, so the load brings the bank back from the file.
  ABANKINIT();
  EXPECT_EQ(ABANKSCAN(rt::Value("116000")).text(), "BETA");
}

TEST_F(BankDictionary, EarlierLayoutIsConverted) {
  // Here the key is followed directly by the standard's text. Loading turns that text into a pair
  // with an empty directory, and the next write uses the newer layout.
  put("QZ/INSTAL/STDBANK.CFG", "A2 A2 C6 102010C9 MulticashA2 C6 105000C8 INTEGRUM");
  ABANKINIT();
  EXPECT_EQ(ABANKSCAN(rt::Value("102010")).text(), "Multicash");
  EXPECT_EQ(ABANKPATHSCAN(rt::Value("105000")).text(), "");
  EXPECT_EQ(written(), "A2 A2 C6 102010A2 C9 MulticashC0 A2 C6 105000A2 C8 INTEGRUMC0 ");
}

TEST_F(BankDictionary, FileInAnyLetterCaseIsFound) {
  std::filesystem::remove_all(dir_ + "/QZ");
  put("qz/Instal/stdbank.cfg", "A1 A2 C6 102010A2 C4 BETAC0 ");
  ABANKINIT();
  EXPECT_EQ(ABANKSCAN(rt::Value("102010")).text(), "BETA");
  // Written back into the same file, not beside it.
  ABANKREMOVE(rt::Value("102010"));
  EXPECT_TRUE(ABANKWRITE());
  EXPECT_EQ(slurp("qz/Instal/stdbank.cfg"), kPlaceholderBytes);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/QZ"));
}

TEST_F(BankDictionary, WhatCannotBeADictionaryGivesThePlaceholder) {
  struct Case {
    const char* name;
    std::string content;
  } cases[] = {
      {"not typed text", "garbage\r\n"},
      {"a text, not an array", "C6 102010"},
      {"cut short", "A2 A2 C6 102010A2 C9 Multi"},
      {"elements that are no pairs", "A2 N1 5C3 abc"},
      {"a count far past the data", "A999999999 A2 C6 102010C4 BETA"},
      {"huge", "A1 A2 C6 102010C4 BETA" + std::string(kBankFileLimit, ' ')},
  };
  // Every case starts from a good dictionary, so the placeholder afterwards can only come from the
  // rejected content. In "cut short", C9 promises nine bytes and five follow; in "huge", the
  // beginning would load, but the added blanks take the size past kBankFileLimit.
  for (const Case& c : cases) {
    // A dictionary loaded before must not survive a bad file.
    put("QZ/INSTAL/STDBANK.CFG", "A1 A2 C6 999999C4 BETA");
    ABANKINIT();
    ASSERT_EQ(ABANKSCAN(rt::Value("999999")).textOr(), "BETA");
    put("QZ/INSTAL/STDBANK.CFG", c.content);
    ABANKINIT();
    EXPECT_EQ(written(), kPlaceholderBytes) << c.name;
  }
  std::filesystem::remove(dir_ + "/QZ/INSTAL/STDBANK.CFG");
  ABANKINIT();
  EXPECT_EQ(written(), kPlaceholderBytes) << "missing";
  // The check above has just written the file again, and mkfifo fails on a name that exists.
  std::filesystem::remove(dir_ + "/QZ/INSTAL/STDBANK.CFG");
  ASSERT_EQ(mkfifo((dir_ + "/QZ/INSTAL/STDBANK.CFG").c_str(), 0600), 0);
  ABANKINIT();  // a FIFO is never opened, so this does not wait for a writer
  EXPECT_EQ(ABANKSCAN(rt::Value(kNoBankKey)).textOr(), "konwersji") << "FIFO";
}

TEST_F(BankDictionary, WriterIsTheFirstStandardTheNameBegins) {
  put("QZ/INSTAL/STDBANK.CFG",
      "A5 A2 C6 105000C8 INTEGRUMA2 C6 105001C15 INTEGRUM-bez PLA2 C6 109000C10 DefCOM2000"
      "A2 C6 110000C7 UNKNOWNA2 C6 111000C0 ");
  ABANKINIT();
  // Gives the row's position counted from 1, or 0 for no writer. The subtraction holds only while
  // ABANKBLSCAN returns a pointer into the exportStandards() table itself.
  auto writerOf = [](const char* bank) {
    const ExportStandard* s = ABANKBLSCAN(rt::Value(bank));
    return s ? static_cast<int>(s - exportStandards().data()) + 1 : 0;
  };
  // The bank's standard has to be the beginning of a row's name, and the first such row wins.
  // "INTEGRUM" stops at row 23, while the longer "INTEGRUM-bez PL" goes on to row 24.
  EXPECT_EQ(writerOf("105000"), 23);
  EXPECT_EQ(writerOf("105001"), 24);
  EXPECT_EQ(writerOf("109000"), 17);  // the row's name holds a trailing blank
  EXPECT_EQ(writerOf("110000"), 0);
  EXPECT_EQ(writerOf("111000"), 0);  // an empty standard names none
  EXPECT_EQ(writerOf("999999"), 0);
  EXPECT_EQ(exportStandards()[22].writer, "INTEGRUM");
  ASSERT_EQ(exportStandards()[22].extra.size(), 1u);
  EXPECT_FALSE(exportStandards()[22].extra[0].second.logical());

  std::vector<std::string> names = APODPCNV();
  ASSERT_EQ(names.size(), 29u);
  EXPECT_EQ(names[0], "Zorba");
  EXPECT_EQ(names[2], "MultiCash\"PL\"");
  EXPECT_EQ(names[16], "DefCOM2000 ");
  EXPECT_EQ(names[28], "Wox Druk");
}

TEST_F(BankDictionary, TransfersOfAKnownPayerBankCanBeExported) {
  ABANKINIT();
  ABANKPUT(rt::Value("102010"), bank("Multicash"));
  auto transfers = [](std::initializer_list<const char*> payerAccounts) {
    rt::ArrayRef list = rt::Array::make();
    for (const char* account : payerAccounts) {
      rt::ArrayRef record = rt::Array::make(12);
      record->at(4) = rt::Value(account);
      list->add(rt::Value(record));
    }
    return rt::Value(list);
  };
  // The account's first characters are compared with the bank keys: "10201055-1234" begins with
  // 102010, and one such payer is enough. "1020" is shorter than the key and does not match.
  EXPECT_TRUE(ISCONVER(transfers({"11111111", "10201055-1234"})));
  EXPECT_FALSE(ISCONVER(transfers({"11111111", "1020"})));
  ABANKREMOVE(rt::Value("102010"));
  EXPECT_FALSE(ISCONVER(transfers({"Bez   konwersji"})));  // the placeholder is no bank
}

TEST_F(BankDictionary, FailedWriteKeepsTheOldFile) {
  put("QZ/INSTAL/STDBANK.CFG", "A1 A2 C6 102010A2 C4 BETAC0 ");
  ABANKINIT();
  ABANKPUT(rt::Value("105000"), bank("KB24"));
  os::setFaultHook(
      [](os::FaultPoint point, const std::string&) { return point == os::FaultPoint::Write ? 39 : 0; });
  bool ok = ABANKWRITE();
  // The hook must be gone before anything else is written, or the following tests' writes would
  // fail too.
  os::setFaultHook({});
  EXPECT_FALSE(ok);
  EXPECT_EQ(slurp("QZ/INSTAL/STDBANK.CFG"), "A1 A2 C6 102010A2 C4 BETAC0 ");
}

}  // namespace
}  // namespace kvor
