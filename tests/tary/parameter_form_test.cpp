// The parameter form on the head-less terminal: what Esc, "Rezygnacja" and "Zapis parametrów" leave
// in memory and in TARYMEM.MEM, and the user without the right to it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/start/module_files.h"
#include "kvor/start/module_parameters.h"
#include "os/files.h"
#include "rt/memfile.h"
#include "rt/variables.h"
#include "support/child_holder.h"
#include "tary/calculation_fixture.h"
#include "tary/parameters.h"
#include "tary/start_fixture.h"
#include "term/keys.h"

namespace tary {
namespace {

using term::K_DOWN;
using term::K_ENTER;
using term::K_ESC;

// Each test starts with the parameters in memory and in the parameter file in agreement, since
// SetUp assigns the variables and then encodes them. A test queues its keys first and calls
// USTPAR() afterwards; the form then runs to its end on those keys.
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
    // Written only after the assignments, because encodeMem takes the variables as they stand at
    // the call. The mask MEM* leaves the MKC pictures out of the file.
    ASSERT_EQ(os::writeFile(kvor::PATHMEM("00_CEN"), rt::encodeMem("MEM*")), 0);
    becomeUser("66666663");
  }
  // The testing:: qualifier is needed: without it the name lookup stops at this one-argument
  // member and the call with two arguments does not compile.
  static void becomeUser(const char* rights) { testing::becomeUser(" 5", rights); }
  // A suggested price as the price list's file holds it.
  static double stored170(const char* index, const char* field) {
    EXPECT_TRUE(kvor::KVOROPEN(170, {}, "NE"));
    const double value = stored(index, field).numOr();
    kvor::KVORCLOSE(rt::Value(170));
    return value;
  }
  static std::string parameterFile() { return os::readFile(kvor::PATHMEM("00_CEN"), 1u << 30).value; }
  static double saved(const char* name) {
    // Decodes the file afresh on each call. A name that is missing gives -1, which differs from
    // the 45 the saving test looks for.
    for (const auto& [n, value] : rt::decodeMem(parameterFile()))
      if (n == name) return value.numOr();
    return -1;
  }
  // Types 45 as the most currencies and H for a wholesale list, then leaves the form by Esc.
  void typeIntoForm() {
    // The bare Enters pass a field unchanged: the first is skipped, 45 goes into the second, the
    // third is skipped and H goes into the fourth. H turns MEMCZYD to false once the form is
    // saved.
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
  // Both cases run on one fixture with nothing assigned again between them, so the second also
  // relies on the first having put 30 back.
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
  // Down counts from the menu's first entry: none shows the form again, one is "Rezygnacja" and
  // two reach the saving.
  script().key(K_DOWN).key(K_DOWN).key(K_ENTER).untilScreenShows("Parametry zapisane!!");
  // Right moves off the question's first answer, which Enter alone accepts and which recalculates
  // the prices.
  script().untilScreenShows("Wprowadzone modyfikacje wymagają").key(term::K_RIGHT).key(K_ENTER);
  USTPAR();
  EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(), 45);
  EXPECT_FALSE(rt::Variables::get("MEMCZYD").logicalOr());
  EXPECT_EQ(saved("MEMILWAL"), 45);
}

TEST_F(ParameterForm, TakToTheQuestionRecalculatesTheSuggestedPrices) {
  openTables({product("A1", "USD", 100, 4, 1.5), product("B1", "ZLN", 50, 1)});
  kvor::workAreas().closeAllExcept({});
  make(16, {}, {});
  // The starting value of 0 gives the checks below their meaning: a price above 0 must then come
  // from the recalculation.
  ASSERT_EQ(stored170("A1", "CENA_SUG"), 0);
  typeIntoForm();
  script().key(K_DOWN).key(K_DOWN).key(K_ENTER);
  script().untilScreenShows("Wprowadzone modyfikacje wymagają").key(K_ENTER);
  USTPAR();
  EXPECT_GT(stored170("A1", "CENA_SUG"), 0);
  EXPECT_GT(stored170("B1", "CENA_SUG"), 0);
  EXPECT_FALSE(kvor::workAreas().used(170));
}

TEST_F(ParameterForm, UstawianieShowsTheFormAgainWithTheTypedValues) {
  typeIntoForm();
  script().key(K_ENTER).untilScreenShows("Max ilo").key(K_ESC).untilScreenShows("Zapis parametr");
  script().key(K_ESC);
  USTPAR();
  // Leaving after a second pass through the form restores the 30 from before the first one, not
  // the 45 typed in between.
  EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(), 30);
}

TEST_F(ParameterForm, PgUpAfterTheFormShowsItAgain) {
  // Were PgUp to end the form, the first Esc would leave the menu and the last steps stay unplayed.
  script().untilScreenShows("Max ilo").key(term::K_PGUP).key(K_ESC).untilScreenShows("Zapis parametr");
  script().key(K_ESC);
  USTPAR();
  EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(), 30);
}

// Another workstation holding the card file or the currencies to itself: the opener waits and says
// so, then the form's own message ends it before anything is shown or written.
TEST_F(ParameterForm, ATableThatCannotBeOpenedEndsTheFormWithItsMessage) {
  struct Case {
    const char* name;
    int table;
    const char* message;
  };
  const Case cases[] = {{"the card file", 71, "Brak dostępu do Kartoteki Produktów"},
                        {"the currencies", 15, "Brak dostępu do rejestru walut"}};
  const std::string file = parameterFile();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<kvor::TableDefinition> def = kvor::KVORFILE(c.table);
    ASSERT_TRUE(def);
    const std::string path = kvor::dbfPathOf(kvor::KVORPREPARE(*def));
    // The static pointer keeps the table open after the lambda has returned; a local one would
    // close it at once and leave nothing held. The holder itself lives in the loop body, so it is
    // gone before the next case starts.
    kvor_test::Holder holder([path] {
      static std::unique_ptr<db::Table> held;
      held = db::Table::open(path, db::OpenOptions{false, false});
      return held != nullptr;
    });
    ASSERT_TRUE(holder.taken());
    script().untilScreenShows("Zbiór w użyciu z innego stanowiska").key(K_ENTER);
    script().untilScreenShows(c.message).key(K_ENTER);
    USTPAR();
    EXPECT_EQ(script().dump().find("Max ilo"), std::string::npos) << script().dump();
    EXPECT_EQ(parameterFile(), file);
    // Both areas are checked in both cases, so a table that was opened before the refusal must
    // have been closed again as well.
    EXPECT_FALSE(kvor::workAreas().used(71));
    EXPECT_FALSE(kvor::workAreas().used(15));
  }
}

TEST_F(ParameterForm, AUserBelowLevelThreeIsRefused) {
  // Only the last digit differs from the 66666663 given in SetUp, and that alone turns the form
  // into a refusal.
  becomeUser("66666664");
  script().untilScreenShows("Nie masz praw do ustawiania").key(K_ENTER);
  USTPAR();
}

}  // namespace
}  // namespace tary
