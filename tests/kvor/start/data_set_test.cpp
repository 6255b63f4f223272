// The data-set choice on a registry of two departments and three data sets: the rights filters, the
// dialogs, LAST_008.CFG, the class dictionary with the department registers and the module parameter
// file with its failures.
#include "kvor/start/data_set.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../screen/dialog_fixture.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/module_identity.h"
#include "kvor/base/typed_text.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert_items.h"
#include "kvor/start/module_list.h"
#include "kvor/start/set_registry.h"
#include "kvor/start/user_login.h"
#include "os/atomic_write.h"
#include "os/directory.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "rt/dates.h"
#include "rt/error.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {
namespace {

using Row = std::vector<std::pair<const char*, rt::Value>>;
// Held as a std::string so that the cases can join it with other text.
const std::string kAll(kAllMarker);

// Departments 1 CENTRALA and 2 FILIA; sets 1 "Cennik detal" and 2 "Cennik hurt" of CENTRALA (both
// for module 8) and 3 "Filia" of FILIA (modules 1 and 9 only).  Set 1 has the price class C1 and the
// register class "03_BA1", set 2 the price class C2, set 3 the price class F3 without a parameter
// file (all in \DANE).
class DataSetChoice : public testing::DialogTest {
 protected:
  // Global values such as the module, the file-name stem and the parameter names are set before
  // the registry rows and the parameter files are made. Tests change single parts of this state
  // afterwards.
  void SetUp() override {
    DialogTest::SetUp();
    USER_SYSTEM(rt::Value(8));
    GCFGNS(rt::Value("TARY"));
    GCFGNSS(rt::Value("TARVIK"));
    // Names the variables a parameter file may restore; others found in a file are ignored.
    setModuleParameterNames({"MEMILWAL", "MEMWAL"});
    // The starting values 30 and "ZLS" differ from those in the files (45 or 50 and "ZLN"), so a
    // test can tell a restored variable from an untouched one.
    rt::Variables::assign("MEMILWAL", rt::Value(30));
    rt::Variables::assign("MEMWAL", rt::Value("ZLS"));
    for (const char* dir :
         {"\\QZ", "\\QZ\\INSTAL", "\\DANE", "\\DANE\\C1", "\\DANE\\C2", "\\DANE\\F3", "\\DANE\\FA"})
      ASSERT_EQ(os::makeDirectory(dir), 0);
    addUser(" 0", "ADMIN", kAll, kAll);
    // Sets refer to a department by its SETGROUP text, while the calls under test use the number
    // in GROUP.
    addRows(23, {{{"SETGROUP", rt::Value("CENTRALA")},
                  {"NAME", rt::Value("Centrala")},
                  {"GROUP", rt::Value(1)},
                  {"NAZWA1", rt::Value("Firma")},
                  {"WALUTA", rt::Value("ZLN")}},
                 {{"SETGROUP", rt::Value("FILIA")}, {"NAME", rt::Value("Filia")}, {"GROUP", rt::Value(2)}}});
    // SYSTEMS lists module numbers as words. With module 8 the sets 1 and 2 are open, and set 3 is
    // not.
    addRows(20, {{{"SET", rt::Value(1)},
                  {"NAME", rt::Value("Cennik detal")},
                  {"SYSTEMS", rt::Value("8 9")},
                  {"SETGROUP", rt::Value("CENTRALA")}},
                 {{"SET", rt::Value(2)},
                  {"NAME", rt::Value("Cennik hurt")},
                  {"SYSTEMS", rt::Value("8")},
                  {"SETGROUP", rt::Value("CENTRALA")}},
                 {{"SET", rt::Value(3)},
                  {"NAME", rt::Value("Filia")},
                  {"SYSTEMS", rt::Value("1 9")},
                  {"SETGROUP", rt::Value("FILIA")}}});
    // Classes 1, 2 and 4 share the code "00_CEN" and differ in path, so the path found tells which
    // set was read.
    addRows(22, {classRow(1, "00_CEN", "\\DANE\\C1\\"), classRow(2, "00_CEN", "\\DANE\\C2\\"),
                 classRow(3, "03_BA1", "\\DANE\\FA\\"), classRow(4, "00_CEN", "\\DANE\\F3\\")});
    addRows(21, {itemRow(1, 1, "00_CEN"), itemRow(1, 3, "03_BA1"), itemRow(2, 2, "00_CEN"),
                 itemRow(3, 4, "00_CEN"),
                 // A row whose class code disagrees with the class: not one of the set's classes.
                 itemRow(2, 3, "00_XXX")});
    // Ties the register FA01 of type F to class 3, which belongs to set 1; set 2 therefore has no
    // register.
    addRows(24, {{{"DEPT", rt::Value("FA01")},
                  {"TYPE", rt::Value("F")},
                  {"CLASS", rt::Value(3)},
                  {"STATE", rt::Value("A")}}});
    saveParameters("\\DANE\\C1\\TARYMEM.MEM", {{"MEMILWAL", rt::Value(45)}, {"MEMWAL", rt::Value("ZLN")}});
    saveParameters("\\DANE\\C2\\TARYMEM.MEM", {{"MEMILWAL", rt::Value(50)}, {"MEMWAL", rt::Value("ZLN")}});
  }
  // Work areas a failed test left open are closed first. The descriptor, the single-set mark, the
  // parameter names, the module identity and the current user live outside the fixture and would
  // otherwise carry over into the next test.
  void TearDown() override {
    workAreas().closeAllExcept({});
    ERASECHECKED();
    SETDRVRNEW(rt::Value(emptyDescriptor()));
    SETDRVRSINGLETON(rt::Value(false));
    setModuleParameterNames({});
    resetModuleIdentity();
    H_SETGET(rt::Value(noUserRecord()));
    USER_SYSTEM(rt::Value(0));
    DialogTest::TearDown();
  }

  static Row classRow(int number, const char* code, const char* path) {
    return {{"CLASS", rt::Value(number)},
            {"NAME", rt::Value(std::string("Klasa ") + code)},
            {"TYPE", rt::Value(code)},
            {"PATH", rt::Value(path)}};
  }
  // The code is passed separately from the class number, so a row can be made that contradicts its
  // class.
  static Row itemRow(int set, int number, const char* code) {
    return {{"SET", rt::Value(set)}, {"CLASS", rt::Value(number)}, {"TYPE", rt::Value(code)}};
  }
  // Opens the table, adds the rows and closes it again, so it must not be in use by the caller. A
  // failed ASSERT leaves this function only, and TearDown then closes the table.
  static void addRows(int table, const std::vector<Row>& rows) {
    ASSERT_TRUE(KVOROPEN(table, {}, "AP"));
    db::Table& t = *workAreas().tableIn(table);
    for (const Row& row : rows) {
      ASSERT_TRUE(t.appendBlank());
      for (const auto& [name, value] : row) {
        // A misspelt field name stops the preparation here instead of giving a row with a missing
        // value.
        ASSERT_GE(t.fieldIndex(name), 0) << name;
        t.put(t.fieldIndex(name), value);
      }
      t.commit();
    }
    KVORCLOSE(rt::Value(table));
  }
  // Another user row, made the current user.
  static void addUser(const char* number, const char* ident, const std::string& groups,
                      const std::string& sets) {
    addRows(kUsersTable, {{{"NR_UZYTK", rt::Value(number)},
                           {"IDENT", rt::Value(ident)},
                           {"GROUPS", rt::Value(groups)},
                           {"SETS", rt::Value(sets)},
                           {"UPR", rt::Value(std::string(25, '0'))},
                           {"AKTYWNY", rt::Value(true)}}});
    // The record carries the number in member 1, and the rights come from the row with that
    // number. A second call thus switches the rights: the later user replaces ADMIN as the current
    // one.
    rt::ArrayRef user = noUserRecord();
    user->at(1) = rt::Value(number);
    H_SETGET(rt::Value(user));
  }
  static void saveParameters(const std::string& file,
                             const std::vector<std::pair<const char*, rt::Value>>& vars) {
    // The variables are declared in a scope of their own, so after saving the fixture's values
    // hold again, for example MEMILWAL 30 instead of 45.
    rt::Scope scope;
    for (const auto& [name, value] : vars) scope.declare(name, value);
    ASSERT_EQ(os::saveMemFile(file, "*"), 0);
  }
  // The file holds the department first, then the set. Its date is moved back by daysAgo, since a
  // choice made today is treated differently from an older one.
  static void writeLastChoice(int department, int set, int daysAgo) {
    ASSERT_TRUE(WRITEARRAY("LAST_008.CFG", rt::arrayOf({department, set})));
    ASSERT_EQ(os::setFileTime("LAST_008.CFG", rt::Date{rt::DATE().day - daysAgo}, 3600), 0);
  }
  // Gives -1 for a member that is not a number, which keeps it apart from the 0 of an empty
  // descriptor.
  static int member(int n) { return static_cast<int>(SETDRVRPAR(n).numOr(-1)); }
  static rt::Value lastChoice() {
    rt::Value last;
    READARRAY("LAST_008.CFG", last);
    return last;
  }
};

TEST_F(DataSetChoice, RightsFiltersDecideWhichSetsCanBeBuilt) {
  struct Case {
    const char* name;
    std::string groups, sets;
    int module, department, set;
    bool built;
  };
  // Among the rights, "11 1" holds the word 1 and so opens department 1, while "11" alone does
  // not. Likewise "12 2" opens set 2.
  const std::vector<Case> cases = {
      {"all-markers, set of the module", kAll, kAll, 8, 1, 1, true},
      {"set outside its department", kAll, kAll, 8, 2, 1, false},
      {"set without module 8 in SYSTEMS", kAll, kAll, 8, 2, 3, false},
      {"module 0 skips the systems test", kAll, kAll, 0, 2, 3, true},
      {"module 9 is in the set's SYSTEMS", kAll, kAll, 9, 2, 3, true},
      {"department not in GROUPS", "2", kAll, 8, 1, 1, false},
      {"set not in SETS", kAll, "2 3", 8, 1, 1, false},
      {"numbers as words, not prefixes", "11 1", "12 2", 8, 1, 2, true},
      {"a longer number is not the number", "11", kAll, 8, 1, 1, false},
      {"all-marker after blanks", "  " + kAll, kAll, 8, 1, 2, true},
      {"empty rights", "", "", 8, 1, 1, false},
      {"unknown set", kAll, kAll, 8, 1, 9, false},
  };
  // Set 3 is built in two of the cases and needs a parameter file, which the fixture leaves out on
  // purpose.
  saveParameters("\\DANE\\F3\\TARYMEM.MEM", {{"MEMILWAL", rt::Value(60)}});
  // SETDRVRREAD works on these registry tables, so they stay open for the whole loop.
  registry::OpenTables tables({20, 21, 22, 23});
  ASSERT_TRUE(tables.ok());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    USER_SYSTEM(rt::Value(c.module));
    rt::ArrayRef descriptor = emptyDescriptor();
    EXPECT_EQ(SETDRVRREAD(descriptor, c.department, c.set, "00_CEN", rightsFilters(c.groups, c.sets)),
              c.built);
    // The set number stands in member 1 after success; a refusal leaves the 0 of the empty
    // descriptor.
    EXPECT_EQ(static_cast<int>(descriptor->get(1).numOr(0)), c.built ? c.set : 0);
  }
}

TEST_F(DataSetChoice, DescriptorHoldsTheRegistryAndTheSetsClasses) {
  registry::OpenTables tables({20, 21, 22, 23});
  rt::ArrayRef descriptor = emptyDescriptor();
  DepartmentRegisters registers;
  // No rights filters are given here, so the set is read without regard to a user. The registers
  // come back through the last argument.
  ASSERT_TRUE(SETDRVRREAD(descriptor, 1, 1, "00_CEN", {}, &registers));
  // The texts are trimmed before comparing because character fields come back filled with blanks
  // to their width.
  EXPECT_EQ(rt::ALLTRIM(descriptor->get(2).textOr()), "Cennik detal");
  EXPECT_EQ(rt::ALLTRIM(descriptor->get(3).textOr()), "CENTRALA");
  EXPECT_EQ(descriptor->get(4).numOr(0), 1);
  EXPECT_EQ(rt::ALLTRIM(descriptor->get(7).textOr()), "Firma");
  EXPECT_EQ(rt::ALLTRIM(descriptor->get(21).textOr()), "ZLN");
  EXPECT_EQ(rt::ALLTRIM(descriptor->get(22).textOr()), "8 9");
  EXPECT_EQ(descriptorClassPath(descriptor, "00_CEN"), "\\DANE\\C1\\");
  EXPECT_EQ(descriptorClassPath(descriptor, "03_BA1"), "\\DANE\\FA\\");
  EXPECT_EQ(descriptor->get(6).hash()->size(), 2u);
  // The register keeps the padding of its field, so the expected text ends with two blanks.
  EXPECT_EQ(registers.firstDept, "FA01  ");
  EXPECT_EQ(registers.firstState, "A");
  EXPECT_EQ(registers.secondDept, "");
  // The value 45 comes from the file in \DANE\C1, the path of the class code given in the call.
  EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(0), 45);

  // A class row whose code disagrees with the set's item is left out.
  ASSERT_TRUE(SETDRVRREAD(descriptor, 1, 2, "00_CEN"));
  // The descriptor is used a second time; one class remains, so the two classes of set 1 were not
  // carried over.
  EXPECT_EQ(descriptor->get(6).hash()->size(), 1u);
  EXPECT_EQ(descriptorClassPath(descriptor, "00_CEN"), "\\DANE\\C2\\");
}

TEST_F(DataSetChoice, WithoutTheDepartmentRegistersTheSetHasNoClasses) {
  // Must happen before the reading, which opens this table itself; the four tables held here do
  // not include it.
  ASSERT_EQ(os::eraseFile("\\QZ\\INSTAL\\SETDEPTS.DBF"), 0);
  registry::OpenTables tables({20, 21, 22, 23});
  rt::ArrayRef descriptor = emptyDescriptor();
  // The opener tells the missing table each time; the parameter file is then looked for in the
  // current directory, where there is none.
  script().untilScreenShows("SETDEPTS.DBF").key(term::K_ENTER);
  // This second message belongs to the first call only, which names a class whose parameters are
  // wanted. The later call gives no class, so it shows just the missing table and succeeds.
  script().untilScreenShows("Brak zbioru parametrów modułu").key(term::K_ENTER);
  EXPECT_FALSE(SETDRVRREAD(descriptor, 1, 1, "00_CEN"));
  script().untilScreenShows("SETDEPTS.DBF").key(term::K_ENTER);
  ASSERT_TRUE(SETDRVRREAD(descriptor, 1, 1));
  EXPECT_EQ(descriptor->get(6).hash()->size(), 0u);
}

TEST_F(DataSetChoice, SetDialogOffersBothSetsOfTheOnlyDepartmentAndWritesTheChoice) {
  // The department is the only one open to module 8, so only the set dialog comes.
  script()
      .untilScreenShows("Wybierz zestaw danych")
      .untilScreenShows("Cennik detal")
      .untilScreenShows("Cennik hurt");
  // One step down goes from "Cennik detal" to "Cennik hurt", which is set 2; its file gives
  // MEMILWAL the value 50.
  script().key(term::K_DOWN).key(term::K_ENTER);
  ASSERT_TRUE(SETDRVRGET("00_CEN", rt::Value(true)));
  EXPECT_EQ(member(1), 2);
  EXPECT_EQ(member(4), 1);
  EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(0), 50);
  // The mark is off because the user had two sets to choose from.
  EXPECT_FALSE(SETDRVRSINGLETON());
  rt::Value last = lastChoice();
  ASSERT_TRUE(last.isArray());
  EXPECT_EQ(last.array()->get(1).numOr(0), 1);
  EXPECT_EQ(last.array()->get(2).numOr(0), 2);
  // Set 2 has no class "03_BA1", so there is no register to name and no state to match.
  EXPECT_EQ(IDENTFA(), "");
  EXPECT_FALSE(REJESTRFA(rt::Value("A")));
}

TEST_F(DataSetChoice, TodaysLastChoiceIsTakenWithoutDialog) {
  // An age of 0 days makes it today's choice. No steps are queued, as no dialog is expected.
  writeLastChoice(1, 1, 0);
  ASSERT_TRUE(SETDRVRGET("00_CEN", rt::Value(true)));
  EXPECT_EQ(member(1), 1);
  EXPECT_EQ(IDENTFA(), "FA01  ");
  EXPECT_TRUE(REJESTRFA(rt::Value("A")));
  EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(0), 45);
}

TEST_F(DataSetChoice, LastChoiceNotTakenLeadsToTheSetDialog) {
  struct Case {
    const char* name;
    int department, set, daysAgo;
    rt::Value reuse;
    int key;
    bool chosen;
    int expectedSet;
  };
  // In the last case set 3 is for modules 1 and 9 and not for 8, so the stored choice is dropped
  // and Enter takes the first set of the dialog.
  const std::vector<Case> cases = {
      // Enter takes the preselected set: yesterday's.
      {"yesterday's choice is only preselected", 1, 2, 1, rt::Value(true), term::K_ENTER, true, 2},
      {"the menu's change never reuses it", 1, 1, 0, {}, term::K_ESC, false, 0},
      {"a choice the rights no longer allow", 2, 3, 0, rt::Value(true), term::K_ENTER, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A set taken in the case before would otherwise remain, and the cancelled case expects 0.
    SETDRVRNEW(rt::Value(emptyDescriptor()));
    writeLastChoice(c.department, c.set, c.daysAgo);
    script().untilScreenShows("Wybierz zestaw danych").key(c.key);
    EXPECT_EQ(SETDRVRGET("00_CEN", c.reuse), c.chosen);
    EXPECT_EQ(member(1), c.expectedSet);  // a cancelled choice keeps the previous (empty) descriptor
    EXPECT_EQ(script().pendingSteps(), 0u);
  }
}

TEST_F(DataSetChoice, TakingADescriptorRestoresItsSetParametersAndRefreshesTheRegisters) {
  rt::ArrayRef retail = emptyDescriptor(), wholesale = emptyDescriptor();
  {
    registry::OpenTables tables({20, 21, 22, 23});
    // Without a class code no parameter file is read, so building both descriptors leaves MEMILWAL
    // alone.
    ASSERT_TRUE(SETDRVRREAD(retail, 1, 1));
    ASSERT_TRUE(SETDRVRREAD(wholesale, 1, 2));
  }
  // Neither set has the class "00_SE0": its file is looked for in the current directory.
  saveParameters("TARYMEM.MEM", {{"MEMILWAL", rt::Value(70)}});
  EXPECT_TRUE(WCZYTAJZESTAW(rt::Value(retail)));
  EXPECT_EQ(member(1), 1);
  EXPECT_EQ(IDENTFA(), "FA01  ");
  // The value 70 is from the file in the current directory; 45 would mean that the one in \DANE\C1
  // had been used.
  EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(0), 70);
  ASSERT_EQ(os::eraseFile("TARYMEM.MEM"), 0);
  script().untilScreenShows("Brak zbioru parametrów modułu").key(term::K_ENTER);
  EXPECT_FALSE(WCZYTAJZESTAW(rt::Value(wholesale)));
  // The result is false because the parameters are missing, yet the descriptor has been taken and
  // the registers now fit set 2.
  EXPECT_EQ(member(1), 2);
  EXPECT_EQ(IDENTFA(), "");
}

TEST_F(DataSetChoice, HostileLastChoiceFilesAreNotBelieved) {
  // The case with the NUL gives its length, 11, since a plain literal would be cut at that byte.
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""},
      {"one member", "A1 N1 1"},
      {"texts", "A2 C1 1C1 2"},
      {"huge count", "A999999999 N1 1N1 2"},
      {"cut short", "A2 N1 1N"},
      {"a NUL byte for the set", std::string("A2 N1 1C1 \0", 11)},
      {"not an array", "N1 1"},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    ASSERT_EQ(os::writeFile("LAST_008.CFG", bytes), 0);
    // The start value 7 is no number used in the files, so it shows that a refused file leaves
    // both results untouched.
    int department = 7, set = 7;
    // No filters are passed, so the refusal comes from the content of the file and not from the
    // user's rights.
    EXPECT_FALSE(SETDCOLD({}, department, set));
    EXPECT_EQ(department, 7);
    EXPECT_EQ(set, 7);
  }
}

TEST_F(DataSetChoice, OneSetOpenIsTakenWithTheMessageOnlyFromTheMenu) {
  // SETS holds "1" alone, which leaves one of the two sets of CENTRALA.
  addUser(" 1", "KASIA", kAll, "1");
  script()
      .untilScreenShows("masz dostęp do jednego zestawu danych:")
      .untilScreenShows("Cennik detal (Centrala)");
  script().key(term::K_ENTER);
  ASSERT_TRUE(SETDRVRGET("00_CEN"));
  EXPECT_TRUE(SETDRVRSINGLETON());
  // At start (reuse) nothing is asked or said.
  ASSERT_EQ(os::eraseFile("LAST_008.CFG"), 0);
  ASSERT_TRUE(SETDRVRGET("00_CEN", rt::Value(true)));
  EXPECT_EQ(member(1), 1);
  EXPECT_EQ(script().pendingSteps(), 0u);
}

TEST_F(DataSetChoice, NoDepartmentOpenIsSaidAndFails) {
  // FILIA's only set is not for module 8, so FILIA is not listed although the user may use it.
  addUser(" 1", "KASIA", "2", kAll);
  script().untilScreenShows("do pracy w żadnym oddziale!").key(term::K_ENTER);
  EXPECT_FALSE(SETDRVRGET("00_CEN", rt::Value(true)));
  // A failed choice must not leave a file that the next start would read.
  EXPECT_FALSE(os::exists("LAST_008.CFG"));
}

TEST_F(DataSetChoice, DepartmentDialogWithModuleZero) {
  // Module 0 skips the test of SYSTEMS, so FILIA is listed beside CENTRALA and the department
  // dialog has something to ask.
  USER_SYSTEM(rt::Value(0));
  registry::OpenTables tables({20, 21, 22, 23});
  bool single = true;
  script().untilScreenShows("Wybierz oddział").untilScreenShows("FILIA").key(term::K_DOWN).key(term::K_ENTER);
  // The dialog starts at department 1, and one step down gives 2. The mark turns false because
  // there was a real choice.
  EXPECT_EQ(SETDCGROUP(1, rightsFilters(kAll, kAll), single), 2);
  EXPECT_FALSE(single);
  script().untilScreenShows("Wybierz oddział").key(term::K_ESC);
  EXPECT_EQ(SETDCGROUP(1, rightsFilters(kAll, kAll), single), 0);
  // Department 2 has one set, so 3 is returned without a dialog and the mark turns true.
  EXPECT_EQ(SETDCSET(2, 0, rightsFilters(kAll, kAll), single), 3);
  EXPECT_TRUE(single);
  // The two failures differ: 0 when the department itself is closed to the user, -1 when it is
  // open but none of its sets is.
  EXPECT_EQ(SETDCSET(2, 0, rightsFilters("1", kAll), single), 0);
  EXPECT_EQ(SETDCSET(2, 0, rightsFilters(kAll, "1 2"), single), -1);
}

TEST_F(DataSetChoice, MissingParameterFileFailsAndKeepsTheSetInUse) {
  writeLastChoice(1, 1, 0);
  ASSERT_TRUE(SETDRVRGET("00_CEN", rt::Value(true)));
  // A value found in no file, so that reading the old file again can be seen.
  rt::Variables::assign("MEMILWAL", rt::Value(99));
  // Set 3 is open to module 9, so the call below fails on the missing parameter file and not on
  // the module.
  USER_SYSTEM(rt::Value(9));
  rt::ArrayRef descriptor = SETDRVRTAKE();
  {
    registry::OpenTables tables({20, 21, 22, 23});
    script().untilScreenShows("Brak zbioru parametrów modułu: TARVIK").key(term::K_ENTER);
    EXPECT_FALSE(SETDRVRREAD(descriptor, 2, 3, "00_CEN"));
  }
  // The file of the set still in use was read again.
  EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(0), 45);
  EXPECT_EQ(member(1), 1);
  bool found = true;
  script().untilScreenShows("Brak zbioru parametrów modułu").key(term::K_ENTER);
  rt::ArrayRef other = emptyDescriptor();
  // An empty descriptor has no path for the class, so the file is looked for in the current
  // directory. The flag starts as true to show that the call clears it.
  EXPECT_FALSE(READCONFIG("00_CEN", other, &found));
  EXPECT_FALSE(found);
  // An empty class code asks for no parameters, which counts as success without a file and without
  // a message.
  EXPECT_TRUE(READCONFIG("", other, &found));
  EXPECT_TRUE(found);
}

TEST_F(DataSetChoice, DamagedParameterFileIsNamedAndChangesNothing) {
  std::string whole = os::readFile("\\DANE\\C1\\TARYMEM.MEM", 1u << 30).value;
  // Makes sure that cutting to 150 bytes really shortens the file.
  ASSERT_GT(whole.size(), 150u);
  std::string noise;
  // A fixed formula gives the same bytes in every run: 11, 84, 157, 230, then 303 % 256 = 47.
  for (int i = 0; i < 300; ++i) noise += static_cast<char>((i * 73 + 11) % 256);
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"empty", ""}, {"cut to 150 bytes", whole.substr(0, 150)}, {"random bytes", noise}};
  registry::OpenTables tables({20, 21, 22, 23});
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    ASSERT_EQ(os::rewriteFile("\\DANE\\C1\\TARYMEM.MEM", bytes), 0);
    script()
        .untilScreenShows("\\DANE\\C1\\TARYMEM.MEM")
        .untilScreenShows("jest uszkodzony")
        .key(term::K_ENTER);
    rt::ArrayRef descriptor = emptyDescriptor();
    EXPECT_FALSE(SETDRVRREAD(descriptor, 1, 1, "00_CEN"));
    // Neither the descriptor in use nor the variables have changed: the set is still 0, and the
    // parameters keep the fixture's values.
    EXPECT_EQ(member(1), 0);
    EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(0), 30);
    EXPECT_EQ(rt::Variables::get("MEMWAL").textOr(), "ZLS");
  }
}

TEST_F(DataSetChoice, OnlyTheModulesParametersAreRestored) {
  // DIRSYS is not among the module's parameter names, so the file below must not change it.
  rt::Variables::assign("DIRSYS", rt::Value("\\QZ\\INSTAL\\"));
  saveParameters(
      "\\DANE\\C1\\TARYMEM.MEM",
      {{"MEMILWAL", rt::Value(45)}, {"DIRSYS", rt::Value("\\ELSEWHERE\\")}, {"OBCA", rt::Value(true)}});
  rt::ArrayRef descriptor = emptyDescriptor();
  registry::OpenTables tables({20, 21, 22, 23});
  ASSERT_TRUE(SETDRVRREAD(descriptor, 1, 1, "00_CEN"));
  EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(0), 45);
  EXPECT_EQ(rt::Variables::get("MEMWAL").textOr(), "ZLS");  // not in the file: kept
  EXPECT_EQ(rt::Variables::get("DIRSYS").textOr(), "\\QZ\\INSTAL\\");
  // A name from the file that is neither a module parameter nor known before is not created.
  EXPECT_FALSE(rt::Variables::exists("OBCA"));
}

TEST_F(DataSetChoice, ParameterOfAnotherTypeIsAFatalError) {
  // MEMILWAL is saved as the text "30", while the variable in memory is a number.
  saveParameters("\\DANE\\C1\\TARYMEM.MEM", {{"MEMWAL", rt::Value("ZLN")}, {"MEMILWAL", rt::Value("30")}});
  rt::ArrayRef descriptor = emptyDescriptor();
  registry::OpenTables tables({20, 21, 22, 23});
  // Catches the error raised inside the call and returns it, so its code, file name and
  // description can be checked.
  rt::ErrorRef error = rt::guarded([&] { SETDRVRREAD(descriptor, 1, 1, "00_CEN"); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), rt::ErrorCode::DataType);
  EXPECT_EQ(error->filename, "\\DANE\\C1\\TARYMEM.MEM");
  EXPECT_NE(error->description.find("MEMILWAL"), std::string::npos);
  // MEMWAL has the right type in the file but keeps "ZLS", so one wrong type stops the whole file
  // from being applied.
  EXPECT_EQ(rt::Variables::get("MEMWAL").textOr(), "ZLS");
  EXPECT_EQ(member(1), 0);
}

TEST_F(DataSetChoice, ChooseSetsOffersTheUsersSetsOfTheModule) {
  script().untilScreenShows("Wybierz zestawy danych:").untilScreenShows("Cennik hurt");
  // The blank marks the entry for all sets, and Enter confirms, which gives both sets of module 8.
  script().key(' ').key(term::K_ENTER);  // the all-entry comes first
  rt::ArrayRef chosen = CHOOSESETS(rt::Value(8));
  ASSERT_EQ(chosen->size(), 2u);
  // In each row of the result, member 4 is the set and member 2 the number of its department.
  EXPECT_EQ(chosen->get(1).array()->get(4).numOr(0), 1);
  EXPECT_EQ(chosen->get(2).array()->get(2).numOr(0), 1);  // the department of CENTRALA
  // Module 1 may use set 3 only: taken without asking.
  chosen = CHOOSESETS(rt::Value(1));
  ASSERT_EQ(chosen->size(), 1u);
  EXPECT_EQ(chosen->get(1).array()->get(4).numOr(0), 3);
  EXPECT_EQ(chosen->get(1).array()->get(2).numOr(0), 2);
  script().untilScreenShows("Wybierz zestawy danych:").key(term::K_ESC);
  // Leaving with Esc gives an empty array and not NIL, so a caller can ask for its size.
  EXPECT_EQ(CHOOSESETS()->size(), 0u);
  // The registry must be closed again on the way out, the cancelled one included.
  EXPECT_FALSE(workAreas().used(20));
}

TEST_F(DataSetChoice, DepartmentRegisterPath) {
  // The name is given in lower case and still finds FA01; the path is that of the class the
  // register row points to.
  EXPECT_EQ(rt::ALLTRIM(DEPTPATH(rt::Value("fa01  "), rt::Value("F")).textOr()), "\\DANE\\FA\\");
  // A known register with another type, and an unknown register, both give NIL.
  EXPECT_TRUE(DEPTPATH(rt::Value("FA01  "), rt::Value("X")).isNil());
  EXPECT_TRUE(DEPTPATH(rt::Value("ZZ"), rt::Value("F")).isNil());
  EXPECT_FALSE(workAreas().used(24));
}

TEST_F(DataSetChoice, ModuleList) {
  rt::ArrayRef list = SYSLIST();
  std::vector<int> numbers;
  for (size_t i = 1; i <= list->size(); ++i)
    numbers.push_back(static_cast<int>(list->get(i).array()->get(2).num()));
  // The numbers have gaps: 10 and 12 are absent, so a position in the list is not a module number.
  EXPECT_EQ(numbers, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 14, 15, 16, 17}));
  EXPECT_EQ(SYSNAME(rt::Value(8)), "Tarvik");
  // Without an argument the current module is meant, which the fixture sets to 8.
  EXPECT_EQ(SYSNAME(), "Tarvik");
  EXPECT_EQ(SYSNAME(rt::Value(12)), "");
  EXPECT_NE(SYSNAME(rt::Value(9)), "");
  script()
      .untilScreenShows("Wybierz system")
      .untilScreenShows("Wszystkie")
      .key(term::K_DOWN)
      .key(term::K_ENTER);
  // The choice starts on module 8, and one step down gives 9.
  EXPECT_EQ(SYSCHOOSE(rt::Value(8), rt::Value(true)), 9);
  script().untilScreenShows("Wybierz system").key(term::K_ESC);
  // Leaving with Esc gives -1, which is no module number.
  EXPECT_EQ(SYSCHOOSE(), -1);
}

}  // namespace
}  // namespace kvor
