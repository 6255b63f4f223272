// The frame of the e-banking writers: the file dialog and an existing file, line writing in the bank
// programs' code pages and its failure, the account splitter, the text helpers and the control sum.
#include "kvor/finance/ebank_frame.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cmath>
#include <filesystem>

#include "kvor/finance/ebank_fixture.h"
#include "os/fault.h"
#include "os/virtual_clock.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/strings.h"
#include "rt/utf8_literal.h"

namespace kvor {
namespace {

using namespace rt::cp852_literals;
using namespace rt::utf8_literals;

// The text in another code page, converted by the system's own converter rather than ours.
std::string fromUtf8(const std::string& utf8, const char* codePage) {
  iconv_t cd = iconv_open(codePage, "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << codePage;
  std::string in = utf8, out(utf8.size() * 4, '\0');
  char* src = in.data();
  char* dst = out.data();
  size_t srcLeft = in.size(), dstLeft = out.size();
  EXPECT_NE(iconv(cd, &src, &srcLeft, &dst, &dstLeft), static_cast<size_t>(-1)) << codePage;
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
}

// However the blanks group the digits, the parts are the same.
TEST(EbankAccountSplitter, CutsTheDigitsWhateverTheGrouping) {
  const char* groupings[] = {
      "12 1090 1014 0000 0712 1981 2874", "12109010140000071219812874",
      "1210 9010 1400 0007 1219 8128 74", "12 10901014 0000071219812874",
      " 12  1090101400000712 19812874 ",
  };
  for (const char* account : groupings) {
    SCOPED_TRACE(account);
    std::string flag = "x";
    const std::array<std::string, 5> parts = DZIELKONTO(account, flag);
    EXPECT_EQ(parts, (std::array<std::string, 5>{"10901014", "12", "000007121981", "2874", ""}));
    EXPECT_EQ(flag, "PL");
  }
  std::string flag;
  EXPECT_EQ(DZIELKONTO("1234", flag), (std::array<std::string, 5>{"34", "12", "", "", ""}));
}

TEST(EbankTextHelpers, RemoveOrEscapeSeparatorsAndQuotes) {
  const std::string text = "a \"b\", c";
  EXPECT_EQ(BEZ("a|b||c", '|'), "abc");
  EXPECT_EQ(USZYKAS(text), "a b, c");
  EXPECT_EQ(USZYKAS(text, "'"), "a 'b', c");
  EXPECT_EQ(USZY2(text), "a \"\"b\"\", c");
  EXPECT_EQ(USZYPRZEC(text), "a \"b\"\",\" c");
  EXPECT_EQ(KASPRZEC(text), "a \"b\" c");
  EXPECT_EQ(TYTNETB(text), "a \"\"b\"\"\",\" c");
  EXPECT_EQ(TYTNETA(text, "*"), "a *b* c");
}

TEST(EbankTextHelpers, AddressWordsAndWrappedLines) {
  struct Case {
    const char* address;
    const char* front;
    const char* tail;
  };
  const Case cases[] = {
      {"", "", ""},
      {"Gdańsk", "", "Gdańsk"},
      {"90-001 Łódź", "", "90-001 Łódź"},
      {"ul. Świętej  Teresy 4, 90-001 Łódź", "ul. Świętej Teresy 4,", "90-001 Łódź"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(addressFront(c.address), c.front);
    EXPECT_EQ(addressTail(c.address), c.tail);
  }
  // The blank a line breaks at stays on it, so "ala ma" would not fit 6.
  EXPECT_EQ(wrappedLine("ala ma kota", 6, 1), "ala   ");
  EXPECT_EQ(wrappedLine("ala ma kota", 7, 1, true), "ala ma");
  EXPECT_EQ(wrappedLine("ala ma kota", 7, 2), "kota   ");
  EXPECT_EQ(wrappedLine("ala ma kota", 7, 2, true), "kota");
  EXPECT_EQ(wrappedLine("ala ma kota", 7, 3), "       ");
  EXPECT_EQ(wrappedLine("ala ma kota", 7, 3, true), "");
}

TEST(EbankControlSum, SumsTheCharacterCodesWeightedByPowersOfTwo) {
  rt::resetSettings();
  struct Case {
    const char* name;
    std::vector<rt::Value> values;
    int64_t sum;
  };
  std::vector<rt::Value> forty(40, rt::Value("A"));
  const Case cases[] = {
      {"a number and a text", {rt::Value(1), rt::Value("A")}, 358},
      // 1234.56 rounds to "1235": (49 + 50 + 51 + 53) x 2.
      {"a number with decimals", {rt::Value(1234.56, 2)}, 406},
      {"logicals", {rt::Value(true), rt::Value(false)}, 49 * 2 + 48 * 4},
      // "05.03.26" in the default date format, then nothing for nil.
      {"a date and nil", {rt::Value(rt::STOD("20260305")), rt::Value()}, 396 * 2},
      // 65 x (2^41 - 2) = 142936511610750, divided by 10 until it has ten digits.
      {"a sum above ten digits", forty, 1429365116},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CKONTMI(c.values), c.sum);
  }
  // A list so long that the sum leaves the numbers does not hang the writer.
  EXPECT_EQ(CKONTMI(std::vector<rt::Value>(5000, rt::Value("A"))), 0);
}

class EbankFileDialog : public testing::EbankTest {
 protected:
  bool open(std::string& name, bool offerAppend, os::File& handle) {
    return OTWZBEL(handle, name, "PLI", testing::kEbankDirectory, true, offerAppend);
  }
};

TEST_F(EbankFileDialog, LinesAreConvertedToTheCodePageAndEndWithCrLf) {
  struct Case {
    int codePage;
    std::string bytes;
  };
  const std::string text = "Ząść"_cp852;
  const Case cases[] = {
      {0, text + "\r\n"},
      {1, fromUtf8("Ząść\r\n"_utf8, "WINDOWS-1250")},
      {4, "Zasc\r\n"},
      {5, fromUtf8("Ząść\r\n"_utf8, "ISO-8859-2")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.codePage);
    os::Result<os::File> file = os::File::create("C:\\EXP\\Z.TXT");
    ASSERT_TRUE(file.ok());
    EXPECT_TRUE(ZAPLIN(file.value, text, c.codePage));
    ASSERT_EQ(file.value.close(), 0);
    EXPECT_EQ(slurp("EXP/Z.TXT"), c.bytes);
  }
}

// 5 March, 14:27:39 proposes C0514273; a name given by the writer is cut to 8 characters.
TEST_F(EbankFileDialog, ProposesANameFromTheClockOrCutsTheGivenOne) {
  os::installClock(
      std::make_shared<os::VirtualClock>(rt::LocalDateTime{rt::STOD("20260305"), 14 * 3600 + 27 * 60 + 39}));
  std::string name;
  os::File handle;
  script().untilScreenShows("C0514273").key(term::K_ESC);
  EXPECT_FALSE(open(name, false, handle));
  EXPECT_FALSE(handle.isOpen());

  name = "PRZELEWY1";
  acceptFileDialog();
  ASSERT_TRUE(open(name, false, handle));
  EXPECT_EQ(name, "C:\\EXP\\PRZELEWY.PLI");
  EXPECT_TRUE(ZAPLIN(handle, "1"));
  ASSERT_EQ(handle.close(), 0);
  EXPECT_EQ(slurp("EXP/PRZELEWY.PLI"), "1\r\n");
}

// An existing file: "Kasowanie" starts it anew, "Dopisanie" (only when offered) writes behind the old
// lines, "Rezygnacja" leaves it alone.
TEST_F(EbankFileDialog, AnExistingFileIsErasedAppendedToOrLeftAlone) {
  put("EXP/A0100000.PLI", "stary\r\n");
  struct Case {
    const char* name;
    bool offerAppend;
    const char* button;
    bool opened;
    const char* content;
  };
  const Case cases[] = {
      {"Rezygnacja", true, "Rezygnacja", false, "stary\r\n"},
      {"Dopisanie", true, "Dopisanie", true, "stary\r\nnowy\r\n"},
      {"Kasowanie", false, "Kasowanie", true, "nowy\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put("EXP/A0100000.PLI", "stary\r\n");
    acceptFileDialog();
    script().untilScreenShows("Zbiór C:\\EXP\\A0100000.PLI istnieje").untilScreenShows("Kasowanie");
    // The buttons stand in a row: Kasowanie, [Dopisanie,] Rezygnacja.
    const int right = c.button == std::string("Kasowanie") ? 0 : c.button == std::string("Dopisanie") ? 1 : 2;
    for (int i = 0; i < right; ++i) script().key(term::K_RIGHT);
    script().key(term::K_ENTER);
    std::string name;
    os::File handle;
    ASSERT_EQ(open(name, c.offerAppend, handle), c.opened);
    if (c.opened) {
      EXPECT_TRUE(ZAPLIN(handle, "nowy"));
      ASSERT_EQ(handle.close(), 0);
    }
    EXPECT_EQ(slurp("EXP/A0100000.PLI"), c.content);
  }
}

TEST_F(EbankFileDialog, AppendingIsOfferedOnlyWhenAsked) {
  put("EXP/A0100000.PLI", "stary\r\n");
  acceptFileDialog();
  // Without appending the second button is "Rezygnacja".
  script().untilScreenShows("Zbiór C:\\EXP\\A0100000.PLI istnieje").key(term::K_RIGHT).key(term::K_ENTER);
  std::string name;
  os::File handle;
  EXPECT_FALSE(open(name, false, handle));
  EXPECT_EQ(slurp("EXP/A0100000.PLI"), "stary\r\n");
}

// A bank's folder longer than the folder field shows (up to the dictionary's 64 characters) scrolls
// in the field and reaches the file name whole.
TEST_F(EbankFileDialog, AFolderLongerThanTheFieldShowsIsKeptWhole) {
  // With "C:\\" before and "\\" after: 30, 33 and 64 characters.
  const char* const folders[] = {"EXP/PRZELEWY/BANK_MULTICAS", "EXP/PRZELEWY/BANK_MULTICASH/A",
                                 "EXP/PRZELEWY/BANK_MULTICASH/ODDZIAL_CENTRALA/ROK_2026/GRUDZI"};
  for (const char* folder : folders) {
    SCOPED_TRACE(folder);
    std::filesystem::create_directories(dir_ + "/" + folder);
    const std::string path = "C:\\" + rt::STRTRAN(folder, "/", "\\") + "\\";
    acceptFileDialog();
    std::string name = "PRZ";
    os::File handle;
    ASSERT_TRUE(OTWZBEL(handle, name, "PLI", path, true, false));
    ASSERT_EQ(handle.close(), 0);
    EXPECT_EQ(name, path + "PRZ.PLI");
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + folder + "/PRZ.PLI"));
  }
}

// A folder in the way of the file cannot be made a file.
TEST_F(EbankFileDialog, AFileThatCannotBeCreatedIsTold) {
  std::filesystem::create_directories(dir_ + "/EXP/A0100000.PLI");
  acceptFileDialog();
  script().untilScreenShows("istnieje").key(term::K_ENTER);
  script().untilScreenShows("Nie można utworzyć zbioru C:\\EXP\\A0100000.PLI").key(term::K_ENTER);
  std::string name;
  os::File handle;
  EXPECT_FALSE(open(name, true, handle));
  EXPECT_FALSE(handle.isOpen());
}

// A line that cannot be written is told with the system's reason; the lines before it stay.
TEST_F(EbankFileDialog, AFailedLineIsToldWithTheReason) {
  int writes = 0;
  acceptFileDialog();
  ExportFile file;
  ASSERT_TRUE(openExportFile(testing::ebankTransfers(), file, "PLI", false, 0));
  EXPECT_EQ(file.name, "C:\\EXP\\A0100000.PLI");
  os::setFaultHook([&writes](os::FaultPoint point, const std::string&) {
    return point == os::FaultPoint::Write && ++writes == 2 ? 39 : 0;
  });
  script().untilScreenShows("Błąd zapisu do zbioru C:\\EXP\\A0100000.PLI").key(term::K_ENTER);
  EXPECT_TRUE(writeLine(file, "pierwsza"));
  EXPECT_FALSE(writeLine(file, "druga"));
  os::setFaultHook({});
  EXPECT_TRUE(closeExportFile(file));
  EXPECT_TRUE(slurp("EXP/A0100000.PLI").starts_with("pierwsza\r\n"));
}

// Bytes written as they are: no conversion, no CR LF; a failure is told as a failed line.
TEST_F(EbankFileDialog, BytesGoAsTheyAre) {
  acceptFileDialog();
  ExportFile file;
  ASSERT_TRUE(openExportFile(testing::ebankTransfers(), file, "PLI", false, 1));
  EXPECT_TRUE(writeBytes(file, std::string("ą"_cp852) + "\x1A"));
  os::setFaultHook(
      [](os::FaultPoint point, const std::string&) { return point == os::FaultPoint::Write ? 29 : 0; });
  script().untilScreenShows("Błąd zapisu do zbioru C:\\EXP\\A0100000.PLI").key(term::K_ENTER);
  EXPECT_FALSE(writeBytes(file, "\x1A"));
  os::setFaultHook({});
  EXPECT_TRUE(closeExportFile(file));
  EXPECT_EQ(slurp("EXP/A0100000.PLI"), std::string("ą"_cp852) + "\x1A");
}

}  // namespace
}  // namespace kvor
