// The transfer export in a head-less terminal: groups of one payer handed to the writer of the payer's
// bank (test doubles standing in for two writers record what they get), the texts tidied in place and
// the closing count; the partner program's data file; its export directory read from a hostile
// WXPARAM.INI; the export file's name check.
#include "kvor/finance/transfer_export.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>

#include "kvor/archive/data_set_fixture.h"
#include "kvor/finance/bank_dictionary.h"
#include "kvor/finance/transfer_print.h"
#include "kvor/print/report_fixture.h"
#include "os/files.h"
#include "rt/routines.h"
#include "term/keys.h"
#include "transfer_fixture.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using testing::expectGolden;
using testing::record;
using testing::records;
using testing::Transfer;

// What a writer standing in for a real one was handed.
struct WriterCall {
  std::string writer;
  std::vector<std::string> payerAccounts;
  std::vector<rt::Value> variant;  // the arguments after the counter
};

class TransferExport : public testing::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    rt::setCentury(true);
    ASSERT_EQ(os::makeDirectory("\\QZ"), 0);
    ASSERT_EQ(os::makeDirectory("\\QZ\\INSTAL"), 0);
    ABANKINIT();
    forgetSlipSymbol();
    for (const char* writer : {"PRZELMTC", "PMINIBANK"}) standIn(writer);
  }
  void TearDown() override {
    for (const auto& [name, kept] : kept_) {
      if (kept)
        rt::defineRoutine(kept->name, kept->fn, kept->flags);
      else
        rt::removeRoutine(name);
    }
    forgetSlipSymbol();
    ABANKINIT();
    SETDRVRNEW(rt::Value(emptyDescriptor()));
    ReportTest::TearDown();
  }

  // The writer is replaced by a double that notes its call and counts every record of the group.
  void standIn(const std::string& writer) {
    const rt::Routine* old = rt::findRoutine(writer);
    kept_.emplace_back(writer, old ? std::optional<rt::Routine>(*old) : std::nullopt);
    rt::defineRoutine(writer, [this, writer](rt::Args& a) {
      WriterCall call{writer, {}, {}};
      for (const rt::Value& r : a[0].array()->items())
        call.payerAccounts.emplace_back(r.array()->get(4).text());
      for (size_t i = 2; i < a.count(); ++i) call.variant.push_back(a[i]);
      calls_.push_back(call);
      a.set(1, rt::Value(static_cast<int>(a[0].array()->size())));
      return rt::Value(true);
    });
  }

  std::vector<WriterCall> calls_;
  std::vector<std::pair<std::string, std::optional<rt::Routine>>> kept_;
};

TEST_F(TransferExport, EveryPayerIsAGroupOfItsOwnInEveryMode) {
  ABANKPUT(rt::Value("102010"), rt::arrayOf({rt::Value("Multicash"), rt::Value("")}));
  ABANKPUT(rt::Value("105014"), rt::arrayOf({rt::Value("Minibank-WBK"), rt::Value("")}));
  Transfer a, b, none;
  b.payerBank = "Bank Śląski";
  b.payerAccount = "10501445-55556666";
  none.payerAccount = "99999999-1";  // a bank without a standard: exported by nobody, counted 0
  for (int mode : {2, kCollectiveOrders}) {
    SCOPED_TRACE(mode);
    calls_.clear();
    const rt::Value list = records({a, b, a, none, b});
    script_->untilScreenShows("Poprawnie przepisano     4 przelewów.").key(term::K_ENTER);
    EXPECT_TRUE(PRZEKSPORT(list, mode, {}));
    ASSERT_EQ(calls_.size(), 2u);
    EXPECT_EQ(calls_[0].writer, "PRZELMTC");
    EXPECT_EQ(calls_[0].payerAccounts, std::vector<std::string>(2, "10201055-00001234-5678"));
    EXPECT_EQ(calls_[1].writer, "PMINIBANK");
    EXPECT_EQ(calls_[1].payerAccounts, std::vector<std::string>(2, "10501445-55556666"));
    EXPECT_TRUE(calls_[0].variant.empty());
  }
}

// The standard's variant arguments go to their positions; the partner program's writer alone gets
// the print mode and the attachment layout.
TEST_F(TransferExport, TheStandardsVariantArgumentsReachTheWriter) {
  ABANKPUT(rt::Value("102010"), rt::arrayOf({rt::Value("MC-bez PL"), rt::Value("")}));
  script_->untilScreenShows("Poprawnie przepisano     1 przelewów.").key(term::K_ENTER);
  PRZEKSPORT(records({Transfer{}}), 2, rt::Value(7));
  ASSERT_EQ(calls_.size(), 1u);
  ASSERT_EQ(calls_[0].variant.size(), 3u);
  EXPECT_EQ(calls_[0].variant[0].logical(), false);
  EXPECT_EQ(calls_[0].variant[1].logical(), false);
  EXPECT_EQ(calls_[0].variant[2].logical(), true);

  calls_.clear();
  ABANKPUT(rt::Value("102010"), rt::arrayOf({rt::Value("MultiCash\"PL\""), rt::Value("")}));
  script_->untilScreenShows("Poprawnie przepisano     1 przelewów.").key(term::K_ENTER);
  PRZEKSPORT(records({Transfer{}}), 2, {});
  ASSERT_EQ(calls_.size(), 1u);
  ASSERT_EQ(calls_[0].variant.size(), 4u);
  EXPECT_TRUE(calls_[0].variant[0].isNil());
  EXPECT_EQ(calls_[0].variant[3].logical(), true);
}

TEST_F(TransferExport, TextsAreTidiedInPlaceAmountAndDateAreNot) {
  ABANKPUT(rt::Value("102010"), rt::arrayOf({rt::Value("Multicash"), rt::Value("")}));
  Transfer t;
  t.payee = "  Hurtownia   Żak  ";
  t.title = "Faktura    12/2024 ";
  const rt::Value list = records({t});
  rt::Array& r = *list.array()->get(1).array();
  r.at(12) = rt::Value(5);
  script_->untilScreenShows("Poprawnie przepisano     1 przelewów.").key(term::K_ENTER);
  PRZEKSPORT(list, 2, {});
  EXPECT_EQ(r.get(6).text(), "Hurtownia Żak"_cp852);
  EXPECT_EQ(r.get(10).text(), "Faktura 12/2024");
  EXPECT_EQ(r.get(12).text(), "");
  EXPECT_EQ(r.get(9).num(), 1234.56);
  EXPECT_TRUE(r.get(11).isDate());
}

// The data file: "count", then for each form its identity keys and the value keys in element order,
// dates as DD-MM-YYYY.  Mode 1 writes the one summary form of the list and then offers its attachment.
TEST_F(TransferExport, ThePartnerProgramsDataFile) {
  SETFPRZ4(rt::Value("BPW2_1"));
  Transfer second;
  second.payee = "Sklep Anna";
  second.payeeAddress = "";
  second.amount = 15;
  second.date = "20241231";
  EXPECT_EQ(WOXWRITETO(records({Transfer{}, second}), "\\FORMS.DTA", 2, {}), 2);
  expectGolden(slurp("FORMS.DTA"), "wox-two-forms.dta");
  EXPECT_EQ(rt::sets().dateFormat, "yyyy.mm.dd");

  std::vector<Transfer> five(5);
  script_->untilScreenShows("Ekran").key(term::K_ESC);  // the attachment's destination menu
  EXPECT_EQ(
      WOXWRITETO(records({five[0], five[1], five[2], five[3], five[4]}), "\\SUMA.DTA", kCollectiveOrders, {}),
      1);
  const std::string one = slurp("SUMA.DTA");
  EXPECT_NE(one.find("\tcount = 1\r\n"), std::string::npos) << one;
  EXPECT_NE(one.find("\tP1 = Liczba przelewów:    5\r\n"_cp852), std::string::npos) << one;
  EXPECT_NE(one.find("\tP7 =       6172.80\r\n"), std::string::npos) << one;
  EXPECT_EQ(one.find("[form_2]"), std::string::npos) << one;
}

// Without a slip symbol the format dialog comes first and starts at four slips a page.
TEST_F(TransferExport, TheSlipFormatIsAskedOnce) {
  EXPECT_EQ(SETFPRZ4(rt::Value("BPW9")), "");
  EXPECT_EQ(SETFPRZ4(), "");
  script_->untilScreenShows("Format wydruku przelewów: [4 odcinki na stronie]").key(term::K_ESC);
  script_->untilScreenShows("Zrezygnowano z ustawienia formatu przelewów.").key(term::K_ENTER);
  EXPECT_EQ(WOXWRITETO(records({Transfer{}}), "\\A.DTA", 2, {}), 1);
  EXPECT_NE(slurp("A.DTA").find("\tsymbol = BPW4_1\r\n"), std::string::npos);
  EXPECT_EQ(SETFPRZ4(rt::Value("BPW_1")), "BPW4_1");
  EXPECT_EQ(WOXWRITETO(records({Transfer{}}), "\\A.DTA", 2, {}), 1);
  EXPECT_NE(slurp("A.DTA").find("\tsymbol = BPW_1\r\n"), std::string::npos);
  // A file that cannot be made writes nothing.
  EXPECT_EQ(WOXWRITETO(records({Transfer{}}), "\\NIE\\MA\\A.DTA", 2, {}), 0);
}

// WXPARAM.INI of the department directory, whatever its letter case; the section of the data set.
TEST_F(TransferExport, TheExportDirectoryFromAHostileParameterFile) {
  testing::useDataSet(3, "Dział", 12, "Zbiór", {});
  SETDRVRTAKE()->at(23) = rt::Value("\\DZIAL");
  ASSERT_EQ(os::makeDirectory("\\DZIAL"), 0);
  EXPECT_TRUE(GETDTAPATH().isNil());  // no file
  const std::string good = "[PARAMS_12_Generator formularzy]\r\nDirKvor=D:\\WOX\\DANE\r\n";
  struct Case {
    const char* name;
    std::string file, content;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"the key", "DZIAL/WXPARAM.INI", good, "D:\\WOX\\DANE"},
      {"any letter case", "DZIAL/wxparam.ini", good, "D:\\WOX\\DANE"},
      {"another data set's section", "DZIAL/WXPARAM.INI",
       "[PARAMS_1_Generator formularzy]\r\nDirKvor=D:\\INNY\r\n", ""},
      {"garbage", "DZIAL/WXPARAM.INI", std::string("\x01") + static_cast<char>(0xFF) + "[[=\r\n\x1a", ""},
      {"a NUL in the value", "DZIAL/WXPARAM.INI",
       "[PARAMS_12_Generator formularzy]\r\nDirKvor=D:\\W" + std::string(1, '\0') + "X\r\n", ""},
      {"huge", "DZIAL/WXPARAM.INI", good + std::string(2 << 20, 'x'), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir_ + "/DZIAL/WXPARAM.INI");
    std::filesystem::remove(dir_ + "/DZIAL/wxparam.ini");
    put(c.file, c.content);
    const rt::Value path = GETDTAPATH();
    if (c.expected) {
      ASSERT_TRUE(path.isText());
      EXPECT_EQ(path.text(), *c.expected);
    } else {
      EXPECT_TRUE(path.isNil());
    }
  }
  std::filesystem::remove(dir_ + "/DZIAL/WXPARAM.INI");
  ASSERT_EQ(mkfifo((dir_ + "/DZIAL/WXPARAM.INI").c_str(), 0600), 0);
  EXPECT_TRUE(GETDTAPATH().isNil());
}

TEST_F(TransferExport, TheExportFilesNameCheck) {
  put("STARY.DTA", "x");
  struct Case {
    const char* name;
    std::string field;
    std::vector<int> keys;
    const char* shown;
    bool passes;
  };
  const Case cases[] = {
      {"a new name gets the extension", "NOWY", {}, nullptr, true},
      {"empty", "", {term::K_ENTER}, "Nazwa tabeli musi być wypełniona.", false},
      {"a wildcard", "A*.DTA", {term::K_ENTER}, "Błędna nazwa tabeli:", false},
      {"cannot be made",
       "\\NIE\\MA\\X.DTA",
       {term::K_ENTER},
       "nie istnieje i nie można jej utworzyć.",
       false},
      {"existing, kept", "STARY.DTA", {term::K_RIGHT, term::K_ENTER}, "istnieje.", false},
      {"existing, erased", "STARY.DTA", {term::K_ENTER}, "istnieje.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.shown) {
      auto& step = script_->untilScreenShows(c.shown);
      for (int k : c.keys) step.key(k);
    }
    std::string name = c.field;
    EXPECT_EQ(CHECKFILE(name), c.passes);
    EXPECT_EQ(script_->pendingSteps(), 0u);
  }
  EXPECT_FALSE(os::exists("STARY.DTA"));
}

// Esc on the file dialog writes nothing and leaves the counter alone.
TEST_F(TransferExport, EscOnTheFileDialog) {
  SETFPRZ4(rt::Value("BPW_1"));
  rt::Value counter(7);
  script_->untilScreenShows("Nazwa zbioru:").key(term::K_ESC);
  script_->untilScreenShows("Rezygnacja z eksportu").key(term::K_ENTER);
  EXPECT_TRUE(WOXEKSPORT(records({Transfer{}}), counter, 2, {}));
  EXPECT_EQ(counter.num(), 7);
}

}  // namespace
}  // namespace kvor
