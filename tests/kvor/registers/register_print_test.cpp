// The register print on the head-less screen: the table of a form's shown fields in a print file,
// its preview in the viewer, and the printing blocks run into a temporary print file of their own.
#include "kvor/registers/register_print.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/module_identity.h"
#include "kvor/print/device_output.h"
#include "kvor/print/print_loop.h"
#include "kvor/print/printer_handoff.h"
#include "kvor/print/printer_record.h"
#include "register_fixture.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

class RegisterPrint : public testing::RegisterTest {
 protected:
  void SetUp() override {
    RegisterTest::SetUp();
    registerPrintLoopRoutines();
    SETDEVICE("SCREEN");
    PRNCONFSG(newPrinterRecord());
    WINCHNG2FILE();
    PRNCONFGET(1, rt::Value("REJ.PRN"));
    keptTitle_ = GCFGNSSS();
    GCFGNSSS(rt::Value("Cennik"));
    rt::ArrayRef descriptor = emptyDescriptor();
    descriptor->at(7) = rt::Value("Firma Testowa");
    SETDRVRNEW(rt::Value(descriptor));
  }
  void TearDown() override {
    GCFGNSSS(keptTitle_);
    SETDRVRNEW(rt::Value(emptyDescriptor()));
    setPrintTarget(nullptr);
    SETDEVICE("SCREEN");
    WINCHNG2PRN();
    restorePrinterHandOff();
    RegisterTest::TearDown();
  }

  // A form field: value, value block, no write block, label, picture, row 0, column, field name.
  static rt::Value field(const rt::Value& value, const rt::Value& block, const std::string& label,
                         const rt::Value& picture, int column, const std::string& name) {
    return rt::arrayOf({value, block, rt::Value(), rt::Value(label), picture, rt::Value(0), rt::Value(column),
                        name.empty() ? rt::Value() : rt::Value(name)});
  }
  static rt::Value fieldOfTable(size_t index) {
    return rt::Value(rt::makeBlock([index](rt::Args&) { return workAreas().current().get(index); }));
  }
  // The price table's form fields as the form holds them on record A01.
  static rt::Value priceFields() {
    return rt::arrayOf({
        field(rt::Value("A01   "), fieldOfTable(0), "Kod", {}, 1, "SWW"),
        field(rt::Value("Nazwa A01     "), fieldOfTable(1), "", {}, 10, "NAZWA"),
        field(rt::Value(1.5, 2), fieldOfTable(2), "Cena", rt::Value("9999.99"), 30, "CENA"),
        // A computed column without label or name: no caption.
        field(rt::Value(std::string(20, ' ')), rt::Value(rt::makeBlock([](rt::Args& a) {
                return rt::Value(rt::PADR("<" + rt::TRIM(workAreas().current().get(0).text()) + ">", 20) +
                                 (a[0].isArray() ? "" : "?"));
              })),
              "", {}, 50, ""),
        // Not shown: no column; a number without a picture.
        field(rt::Value("ukryte"), fieldOfTable(1), "Ukryte", {}, 0, ""),
        field(rt::Value(7, 0), fieldOfTable(2), "Liczba", {}, 40, ""),
    });
  }
  static rt::Value prefix(const std::string& text) {
    return rt::Value(rt::makeBlock([text](rt::Args&) { return rt::Value(text); }));
  }
  // The temporary print files left in the folder.
  std::vector<std::string> temporaryFiles() {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_))
      if (e.path().filename().string().starts_with("$")) names.push_back(e.path().filename().string());
    return names;
  }

  rt::Value keptTitle_;
};

TEST_F(RegisterPrint, PrintsTheShownFieldsOfTheRecordsInScope) {
  // Pages of 14 lines; the records whose code begins with "B0".  Columns as wide as the values the
  // form holds: 6, 14, 7 through the picture, 20; the lines 50 wide with the blanks between.
  PRNCONFGET(3, rt::Value(14));
  printRegister(priceFields(), prefix("B0"), false);
  const auto row = [](int n) {
    const std::string code = "B0" + std::to_string(n);
    return code + "    Nazwa " + code + "      " + rt::STR(n * 1.5, 7, 2) + " " +
           rt::PADR("<" + code + ">", 20);
  };
  const std::string rule(50, '-'), captions = rt::PADR("Kod    NAZWA          Cena", 50);
  std::string golden = "DATA 00.01.01            Cennik             Str. 1\r\n" + rule + "\r\n" +
                       "|Wydruk ewide|           Firma Testowa           |\r\n" +
                       "|            |                                   |\r\n" +
                       "|            |                                   |\r\n" + rule + "\r\n" + captions +
                       "\r\n";
  for (int n = 1; n <= 7; ++n) golden += row(n) + "\r\n";
  golden += "\f\rDATA 00.01.01            Cennik             Str. 2\r\n" + rule + "\r\n" + captions + "\r\n";
  for (int n = 8; n <= 9; ++n) golden += row(n) + "\r\n";
  for (int n = 0; n < 8; ++n) golden += "\r\n";
  golden += "KONIEC WYDRUKU, DATA 00.01.01 GODZ:00:00:00\r\n";
  EXPECT_EQ(slurp("REJ.PRN"), golden);
}

TEST_F(RegisterPrint, AConditionScopeAndALongerValueMakeTheColumns) {
  // A scope block giving a logical is the condition: the records priced above 20.
  PRNCONFGET(3, rt::Value(66));
  rt::Value fields = priceFields();
  fields.array()->at(1).array()->at(1) = rt::Value("A01");
  const rt::Value dear =
      rt::Value(rt::makeBlock([](rt::Args&) { return rt::Value(workAreas().current().get(2).num() > 20); }));
  printRegister(fields, dear, false);
  const std::string printed = slurp("REJ.PRN");
  EXPECT_NE(printed.find("\r\nB14 Nazwa B14        21.00 <B14>"), std::string::npos) << printed;
  EXPECT_NE(printed.find("\r\nB15 Nazwa B15        22.50 <B15>"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("B13"), std::string::npos) << printed;
}

TEST_F(RegisterPrint, APreviewOfRecordsShowsTheViewerAndErasesItsFile) {
  script_->untilScreenShows("Przeglądanie zbioru: $ps0.prn")
      .untilScreenShows("│A01    Nazwa A01")
      .key(term::K_ESC);
  printRegister(priceFields(), prefix("A01"), true);
  EXPECT_EQ(script_->pendingSteps(), 0u);
  EXPECT_TRUE(temporaryFiles().empty());
  EXPECT_EQ(PRNCONFGET(1).textOr(), "REJ.PRN");
  EXPECT_EQ(slurp("REJ.PRN"), "");
}

TEST_F(RegisterPrint, APreviewOfNoRecordShowsNothing) {
  printRegister(priceFields(), prefix("Z"), true);
  EXPECT_FALSE(script_->shows("Przeglądanie"));
  EXPECT_TRUE(temporaryFiles().empty());
  EXPECT_EQ(PRNCONFGET(1).textOr(), "REJ.PRN");
}

// A block that prints a line into the print target and tells which file that was.
rt::Value printingBlock(std::vector<std::string>& targets, int result, std::function<void()> inside = {}) {
  return rt::Value(rt::makeBlock([&targets, result, inside](rt::Args&) {
    targets.push_back(std::string(PRNCONFGET(1).textOr()));
    if (inside) inside();
    return rt::Value(result);
  }));
}

TEST_F(RegisterPrint, TwoPreviewsAtOnceHaveFilesOfTheirOwn) {
  // While one preview's blocks run, a second one starts in the same folder in the same second.
  std::vector<std::string> targets;
  int inner = 0;
  const rt::Value second = printingBlock(targets, 0);
  const rt::Value first = printingBlock(targets, 0, [&] { inner = CALLPRINT(second, true); });
  EXPECT_EQ(CALLPRINT(first, true), 0);
  EXPECT_EQ(inner, 0);
  ASSERT_EQ(targets.size(), 2u);
  EXPECT_EQ(targets[0], "$PS0.PRN");
  EXPECT_EQ(targets[1], "$PS1.PRN");
  EXPECT_TRUE(temporaryFiles().empty());
  EXPECT_EQ(PRNCONFGET(1).textOr(), "REJ.PRN");
}

TEST_F(RegisterPrint, ATakenNameWaitsForTheSecondsToGiveAFreeOne) {
  put("$ps0.prn", "cudzy");
  put("$ps1.prn", "cudzy");
  std::vector<std::string> targets;
  EXPECT_EQ(CALLPRINT(printingBlock(targets, 0), true), 0);
  EXPECT_EQ(targets, std::vector<std::string>{"$PS2.PRN"});
  // The files of the other runs are theirs.
  EXPECT_EQ(slurp("$ps0.prn"), "cudzy");
  EXPECT_EQ(slurp("$ps1.prn"), "cudzy");
  EXPECT_EQ(temporaryFiles().size(), 2u);
}

TEST_F(RegisterPrint, APreviewThatCannotBeItsOwnTargetPrintsNothing) {
  std::vector<std::string> asked;
  printerHandOff().selectTarget = [&asked](const std::string& name, bool) {
    asked.push_back(name);
    return false;
  };
  std::vector<std::string> targets;
  EXPECT_EQ(CALLPRINT(printingBlock(targets, 3), true), -1);
  EXPECT_TRUE(targets.empty());
  EXPECT_EQ(asked, std::vector<std::string>{"$ps0.prn"});
  EXPECT_TRUE(temporaryFiles().empty());
  EXPECT_EQ(PRNCONFGET(1).textOr(), "REJ.PRN");
}

TEST_F(RegisterPrint, BlocksRunInOrderUntilOneAsksToStop) {
  struct Case {
    const char* name;
    bool stopInSecond;
    int sum;
    size_t ran;
  };
  const Case cases[] = {{"all three summed", false, 7, 3}, {"the second stops the third", true, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> targets;
    const rt::Value blocks =
        rt::arrayOf({printingBlock(targets, 1),
                     printingBlock(targets, 2,
                                   [&c] {
                                     if (c.stopInSecond) rt::Variables::assign("UCIECZKA", rt::Value(true));
                                   }),
                     printingBlock(targets, 4)});
    EXPECT_EQ(CALLPRINT(blocks, false), c.sum);
    EXPECT_EQ(targets.size(), c.ran);
    // Without preview the print goes where it was going.
    EXPECT_EQ(targets.front(), "REJ.PRN");
  }
  EXPECT_FALSE(rt::Variables::exists("UCIECZKA"));
}

}  // namespace
}  // namespace kvor
