// The parameter form on the head-less terminal: what Esc, "Rezygnacja" and "Zapis parametrów" leave
// in memory and in TARYMEM.MEM, and the user without the right to it.
#include <gtest/gtest.h>

#include <string>

#include "kvor/base/current_user.h"
#include "kvor/start/module_files.h"
#include "kvor/start/module_parameters.h"
#include "os/files.h"
#include "rt/memfile.h"
#include "rt/variables.h"
#include "tary/calculation_fixture.h"
#include "tary/parameters.h"
#include "term/keys.h"

namespace tary {
namespace {

using term::K_DOWN;
using term::K_ENTER;
using term::K_ESC;

class ParameterForm : public testing::CalculationTest {
 protected:
  void SetUp() override {
    CalculationTest::SetUp();
    const std::pair<const char*, rt::Value> values[] = {
        {"MEMDATA", rt::Value(rt::Date{})}, {"MEMILWAL", rt::Value(30)},  {"MEMILKOD", rt::Value(300)},
        {"MEMDLNAZ", rt::Value(60)},        {"MEMMARG", rt::Value(3)},    {"MEM2WAL", rt::Value(false)},
        {"MKCPICIND", rt::Value("!!!!!!")}, {"MKCPICN", rt::Value("@!")}, {"MKCKONMAT", rt::Value("331")}};
    for (const auto& [name, value] : values) rt::Variables::assign(name, value);
    kvor::setModuleParameterNames({"MEMILWAL", "MEMILKOD", "MEMDLNAZ", "MEMMARG", "MEMCZYD", "MEMCZYP",
                                   "MEMDATA", "MEMWAL", "MEM2WAL"});
    make(71, {{"SWW", 'C', 13, 0}}, {});
    make(15, {}, {});
    ASSERT_EQ(os::writeFile(kvor::PATHMEM("00_CEN"), rt::encodeMem("MEM*")), 0);
    becomeUser("66666663");
  }
  static void becomeUser(const char* rights) {
    rt::ArrayRef r = kvor::noUserRecord();
    r->at(1) = rt::Value(" 5");
    r->at(5) = rt::Value(rights);
    kvor::H_SETGET(rt::Value(r));
    kvor::USER_SYSTEM(rt::Value(8));
  }
  static std::string parameterFile() { return os::readFile(kvor::PATHMEM("00_CEN")).value; }
  static double saved(const char* name) {
    for (const auto& [n, value] : rt::decodeMem(parameterFile()))
      if (n == name) return value.numOr();
    return -1;
  }
  // Types 45 as the most currencies and H for a wholesale list, then leaves the form by Esc.
  void typeIntoForm() {
    script().untilScreenShows("Max ilo").key(K_ENTER).text("45").key(K_ENTER).key(K_ENTER).text("H").key(
        K_ENTER);
    script().key(K_ESC).untilScreenShows("Zapis parametr");
  }
};

TEST_F(ParameterForm, LeavingWithoutSavingPutsTheEarlierValuesBack) {
  struct Case {
    const char* name;
    std::vector<int> menuKeys;
  };
  const Case cases[] = {
      {"Rezygnacja", {K_DOWN, K_ENTER}},
      {"Esc in the menu", {K_ESC}},
  };
  const std::string file = parameterFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    typeIntoForm();
    for (int key : c.menuKeys) script().key(key);
    USTPAR();
    EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(), 30);
    EXPECT_TRUE(rt::Variables::get("MEMCZYD").logicalOr());
    EXPECT_EQ(parameterFile(), file);
  }
}

TEST_F(ParameterForm, SavingWritesTheFileAndAsksForTheRecalculation) {
  typeIntoForm();
  script().key(K_DOWN).key(K_DOWN).key(K_ENTER).untilScreenShows("Parametry zapisane!!");
  script().untilScreenShows("Wprowadzone modyfikacje wymagają").key(term::K_RIGHT).key(K_ENTER);
  USTPAR();
  EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(), 45);
  EXPECT_FALSE(rt::Variables::get("MEMCZYD").logicalOr());
  EXPECT_EQ(saved("MEMILWAL"), 45);
}

TEST_F(ParameterForm, UstawianieShowsTheFormAgainWithTheTypedValues) {
  typeIntoForm();
  script().key(K_ENTER).untilScreenShows("Max ilo").key(K_ESC).untilScreenShows("Zapis parametr");
  script().key(K_ESC);
  USTPAR();
  EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(), 30);
}

TEST_F(ParameterForm, AUserBelowLevelThreeIsRefused) {
  becomeUser("66666664");
  script().untilScreenShows("Nie masz praw do ustawiania").key(K_ENTER);
  USTPAR();
}

}  // namespace
}  // namespace tary
