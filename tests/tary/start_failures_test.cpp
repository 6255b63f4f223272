// Starts that cannot go on, on damaged copies of the demo installation, head-less: each shows what is
// wrong and where, and ends with the start-failure exit code, never with the code of a confirmed end.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/start/program_end.h"
#include "os/path_mapper.h"
#include "rt/codepage852.h"
#include "start_fixture.h"
#include "tary/program.h"
#include "term/keys.h"

namespace tary::testing {
namespace {

// Changes every row of a table of the installation folder (a field's value, the deleted mark).
void changeEveryRow(const char* dbf, const std::function<void(db::Table&)>& change) {
  auto t = db::Table::open(std::string("\\QZ\\INSTAL\\") + dbf, db::OpenOptions{false, false});
  // A fatal assertion returns only from the function it stands in, so if the table can't be opened
  // the test is marked failed but still goes on to start the program.
  ASSERT_TRUE(t);
  // Record numbers begin at 1, so the last row is recCount() itself.
  for (uint32_t r = 1; r <= t->recCount(); ++r) {
    t->goTo(r);
    change(*t);
  }
  t->commit();
}

void setEveryRow(const char* dbf, const char* field, const rt::Value& value) {
  changeEveryRow(dbf, [&](db::Table& t) { t.put(t.fieldIndex(field), value); });
}

struct DamagedStart {
  const char* name;
  // Gets the host folder of the demo copy; the cases that change rows through db::Table leave it
  // unused and name the table by its program path.
  std::function<void(const std::string& root)> damage;
  // The texts shown one after another, each answered by what is typed and a key.
  struct Step {
    const char* shown;
    // Empty where the step presses its key without typing anything first.
    const char* typed;
    int key;
  };
  std::vector<Step> steps;
  const char* reportHolds;  // UTF-8
};

class StartFailures : public StartTest, public ::testing::WithParamInterface<DamagedStart> {};

// The fixture has already laid out a whole demo, so each case damages a fresh copy. The expected
// dialogs are queued next, and the program then plays them.
TEST_P(StartFailures, ShowWhatIsWrongAndEndWithTheFailureCode) {
  const DamagedStart& c = GetParam();
  c.damage(dir_);
  // This only lines the answers up; they are consumed in this order while runProgram runs, so all
  // of them must be queued before it.
  for (const auto& [shown, typed, key] : c.steps) script().untilScreenShows(shown).text(typed).key(key);
  int code = -1;
  std::string report;
  try {
    // A normal return leaves the report empty, so the report check below fails even if the code
    // matched: a case passes only when ProgramEnd is thrown.
    code = runProgram(rt::Value());
  } catch (const kvor::ProgramEnd& end) {
    code = end.exitCode;
    // The report arrives in code page 852, while the expected text is UTF-8.
    report = rt::cp852ToUtf8(end.report);
  }
  EXPECT_EQ(code, kvor::kExitStartFailed);
  EXPECT_NE(report.find(c.reportHolds), std::string::npos) << report;
  EXPECT_FALSE(script().shows("A Administracja"));
}

// A missing or damaged users table brings two messages, first one naming the file and then one
// about the users; a readable table without usable users brings only one. LoginGivenUp damages
// nothing and fails by Esc alone.
const DamagedStart kDamagedStarts[] = {
    {"NoInstallationAtTheRoot",
     [](const std::string& root) { std::filesystem::remove_all(root + "/QZ/INSTAL"); },
     {{"Nie znaleziono instalacji programu", "", term::K_ENTER}},
     "KVOR_ROOT"},
    {"RootFolderMissing",
     [](const std::string& root) { os::setRoot(root + "/nowhere"); },
     {{"Taki folder nie istnieje", "", term::K_ENTER}},
     "/nowhere"},
    {"UsersTableMissing",
     [](const std::string& root) { std::filesystem::remove(root + "/QZ/INSTAL/UZYTK.DBF"); },
     {{"UZYTK.DBF", "", term::K_ENTER}, {"Brak zbioru użytkowników", "", term::K_ENTER}},
     "/QZ/INSTAL/UZYTK.DBF"},
    {"UsersTableDamaged",
     [](const std::string& root) { std::ofstream(root + "/QZ/INSTAL/UZYTK.DBF") << "not a table"; },
     {{"UZYTK.DBF", "", term::K_ENTER}, {"Zbiór użytkowników jest uszkodzony", "", term::K_ENTER}},
     "/QZ/INSTAL/UZYTK.DBF"},
    {"OnlyInactiveUsers",
     [](const std::string&) { setEveryRow("UZYTK.DBF", "AKTYWNY", rt::Value(false)); },
     {{"nie ma żadnego aktywnego użytkownika", "", term::K_ENTER}},
     "/QZ/INSTAL/UZYTK.DBF"},
    {"OnlyDeletedUsers",
     [](const std::string&) { changeEveryRow("UZYTK.DBF", [](db::Table& t) { t.markDeleted(); }); },
     {{"nie ma żadnego aktywnego użytkownika", "", term::K_ENTER}},
     "/QZ/INSTAL/UZYTK.DBF"},
    {"LoginGivenUp",
     [](const std::string&) {},
     {{"Podaj identyfikator", "", term::K_ESC}, {"Nie zalogowano użytkownika", "", term::K_ENTER}},
     "Nie zalogowano"},
    {"NoDataSetForTheModule",
     [](const std::string&) { setEveryRow("SETHEADS.DBF", "SYSTEMS", rt::Value("9  ")); },
     {{"Podaj identyfikator", "ADMIN", term::K_ENTER},
      {"do pracy w żadnym oddziale!", "", term::K_ENTER},
      {"Nie otwarto zestawu danych cennika", "", term::K_ENTER}},
     "00_CEN"},
};

// The case's name becomes the end of the test's name, as in
// DamagedDemo/StartFailures.ShowWhatIsWrongAndEndWithTheFailureCode/LoginGivenUp, so names must be
// unique and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(DamagedDemo, StartFailures, ::testing::ValuesIn(kDamagedStarts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tary::testing
