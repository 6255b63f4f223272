// The bank dictionary's editor in a head-less terminal: adding, replacing after the question,
// changing and removing banks, and what Enter and Esc leave in STDBANK.CFG.
#include "kvor/finance/bank_editor.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kvor/finance/bank_dictionary.h"
#include "kvor/screen/dialog_fixture.h"
#include "os/fault.h"
#include "term/keys.h"

namespace kvor {
namespace {

class BankEditor : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    std::filesystem::create_directories(dir_ + "/QZ/INSTAL");
  }
  std::string file() { return slurp("QZ/INSTAL/STDBANK.CFG"); }
};

TEST_F(BankEditor, AddsABankAndWritesTheDictionaryOnEnter) {
  script().untilScreenShows("Standardy konwersji").key(term::K_INS);
  script().untilScreenShows("Przypisanie standardu").text("102010").key(term::K_ENTER);
  script().key(term::K_SPACE).untilScreenShows("SoloCorporate").key(term::K_DOWN).key(term::K_ENTER);
  script().key(term::K_DOWN).text("C:\\EKSPORT").key(term::K_ENTER).key(term::K_ENTER);  // OK
  script().untilScreenShows("102010").key(term::K_ENTER);
  ABANKEWID();
  EXPECT_EQ(file(), "A1 A2 C6 102010A2 C9 MulticashC64 C:\\EKSPORT" + std::string(54, ' '));
}

// Esc writes nothing, though the change stays in memory until the dictionary is loaded again; a
// failed write says so.
TEST_F(BankEditor, EscWritesNothingAndAFailedWriteIsTold) {
  put("QZ/INSTAL/STDBANK.CFG", "A1 A2 C6 102010A2 C4 BETAC0 ");
  script().untilScreenShows("102010").key(term::K_DEL).key(term::K_ESC);
  ABANKEWID();
  EXPECT_EQ(file(), "A1 A2 C6 102010A2 C4 BETAC0 ");
  EXPECT_TRUE(ABANKSCAN(rt::Value("102010")).isNil());

  script().untilScreenShows("102010").key(term::K_DEL).key(term::K_ENTER);
  script().untilScreenShows("Nie powiodło się zapisanie aktualnych").key(term::K_ENTER);
  os::setFaultHook(
      [](os::FaultPoint point, const std::string&) { return point == os::FaultPoint::Write ? 39 : 0; });
  ABANKEWID();
  os::setFaultHook({});
  EXPECT_EQ(file(), "A1 A2 C6 102010A2 C4 BETAC0 ");
}

}  // namespace
}  // namespace kvor
