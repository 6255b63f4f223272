// The data-set catalogue and the choice of data groups: what each class holds, the rows the archive
// offers for the current data set, the catalogue built from them, and the restore's choice of the
// archived data set, its groups and their files.
#include "kvor/archive/data_groups.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "../screen/dialog_fixture.h"
#include "data_set_fixture.h"
#include "kvor/archive/archive.h"
#include "kvor/archive/data_set_catalogue.h"
#include "kvor/base/current_user.h"
#include "kvor/base/data_set_descriptor.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/module_definitions.h"
#include "rt/strings.h"
#include "term/keys.h"

namespace kvor {
namespace {

using term::K_DOWN;
using term::K_ENTER;
using term::K_ESC;
using term::K_RIGHT;

rt::ArrayRef arr(const rt::Value& v) { return v.isArray() ? v.array() : rt::Array::make(); }
std::string text(const rt::Value& v) { return std::string(v.textOr()); }

using testing::SetClass;

// The module's three classes in CENTRALA's set 1 "Cennik"; the price list and the currencies share
// no directory so that a group's directory shows where it comes from.
const std::vector<SetClass> kModuleClasses = {{"00_CEN", "\\DANE\\CEN\\", 11, "CENNIK"},
                                              {"08_KPR", "\\DANE\\GM\\", 12, "KODY"},
                                              {"05_WAL", "\\DANE\\WAL\\", 13, "WALUTY"},
                                              {"03_BA1", "\\DANE\\FA\\", 14, "FAKTURY"}};

// Runs with a current data set of four classes and with module 8 in force. Both are set through
// free functions and not held by the fixture, so a test may swap them half way, and TearDown has
// to put back an empty descriptor and module 0 or the next test would inherit them. The scripted
// dialogs come from the base class, which is therefore set up first and torn down last.
class DataGroups : public testing::DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    installModuleDefinitions();
    USER_SYSTEM(rt::Value(8));
    useSet(1, "CENTRALA", 1, "Cennik", kModuleClasses);
  }
  void TearDown() override {
    SETDRVRNEW(rt::Value(emptyDescriptor()));
    USER_SYSTEM(rt::Value(0));
    DialogTest::TearDown();
  }

  static void useSet(int department, const char* departmentName, int set, const char* setName,
                     const std::vector<SetClass>& classes) {
    testing::useDataSet(department, departmentName, set, setName, classes);
  }

  // The classes handed to ARCHMODULE and RESTMODULE throughout. 03_BA1 is left out although the
  // current set holds it, so a result with the invoices in it shows that the filter failed.
  static rt::Value moduleClasses() { return rt::arrayOf({"00_CEN", "08_KPR", "05_WAL"}); }

  // The group names of a catalogue in order.
  static std::vector<std::string> groupNames(const rt::Value& catalogue) {
    std::vector<std::string> names;
    for (const rt::Value& g : arr(arr(catalogue)->get(kCatGroups))->items())
      names.push_back(text(arr(g)->get(kGrpName)));
    return names;
  }
  static rt::ArrayRef group(const rt::Value& catalogue, const std::string& name) {
    for (const rt::Value& g : arr(arr(catalogue)->get(kCatGroups))->items())
      if (text(arr(g)->get(kGrpName)) == name) return arr(g);
    return rt::Array::make();
  }
  static std::vector<std::string> fileNames(const rt::ArrayRef& group) {
    std::vector<std::string> names;
    for (const rt::Value& f : arr(group->get(kGrpFiles))->items())
      names.push_back(text(arr(f)->get(kFileName)));
    return names;
  }

  // A catalogue of the whole module made with "Całość" in the current set, every file archived.
  rt::Value archivedCatalogue() {
    rt::Value catalogue;
    // Keys are queued before the call because ARCHMODULE runs its dialog to the end before it
    // returns. The wait ties the key to the dialog it is meant for.
    script().untilScreenShows("Archiwacja zestawu danych").key('c');
    EXPECT_TRUE(ARCHMODULE(catalogue, moduleClasses()));
    arr(catalogue)->at(kCatDescription) = rt::Value("Kopia cennika");
    // No archive is written: the entries are marked by hand as archived, with 100 stored bytes,
    // because RESTMODULE decides from the entries and the current set. Tests then change single
    // entries to stand for failures.
    for (const rt::Value& g : arr(arr(catalogue)->get(kCatGroups))->items())
      for (const rt::Value& f : arr(arr(g)->get(kGrpFiles))->items()) {
        arr(f)->at(kFileState) = rt::Value(kStateArchived);
        arr(f)->at(kFileStored) = rt::Value(100);
      }
    return catalogue;
  }
  static rt::ArrayRef fileEntry(const rt::Value& catalogue, const std::string& groupName,
                                const std::string& name) {
    for (const rt::Value& f : arr(group(catalogue, groupName)->get(kGrpFiles))->items())
      if (text(arr(f)->get(kFileName)) == name) return arr(f);
    // The failure is recorded without stopping the test, so the array returned has the full entry
    // size and a caller may still write to its slots.
    ADD_FAILURE() << "no " << name << " in " << groupName;
    return rt::Array::make(kFileEntrySize);
  }
  // RESTMODULE marks a file by putting an array into this slot; its presence is the mark, whatever
  // it contains.
  static bool chosenForRestore(const rt::ArrayRef& file) { return file->get(kFileRestore).isArray(); }
};

// Every code the archive may meet has an entry of the fixed shape, and a table an entry names
// belongs to that entry's data class in the table catalogue.
TEST_F(DataGroups, CatalogueEntriesHaveTheirShapeAndTheirOwnTables) {
  rt::ArrayRef codes = setCatalogueCodes();
  EXPECT_EQ(codes->size(), 63u);
  std::set<std::string> distinct;
  for (const rt::Value& code : codes->items()) {
    SCOPED_TRACE(text(code));
    distinct.insert(text(code));
    rt::ArrayRef entry = arr(KVORSETFILES(code));
    ASSERT_EQ(entry->size(), 5u);
    EXPECT_EQ(text(entry->get(kSetCode)), text(code));
    EXPECT_FALSE(text(entry->get(kSetDescription)).empty());
    const rt::Value& sub = entry->get(kSetSubdirectory);
    EXPECT_TRUE(sub.isNil() || (sub.isText() && text(sub).ends_with("\\")));
    const rt::Value& kind = entry->get(kSetKind);
    EXPECT_TRUE(kind.isNil() || kind.num() == 0 || kind.num() == 1);
    ASSERT_TRUE(entry->get(kSetFiles).isArray());
    for (const rt::Value& f : arr(entry->get(kSetFiles))->items()) {
      rt::ArrayRef file = arr(f);
      // Level 3 is not accepted, and numOr(-1) turns a missing or non-numeric level into a value
      // outside the set, so that fails as well.
      const std::set<double> levels = {0, 1, 2, 4, 5};
      EXPECT_TRUE(levels.count(file->get(kSetFileLevel).numOr(-1)));
      const double flag = file->get(kSetFileFlag).numOr(-1);
      EXPECT_TRUE(flag == 0 || flag == 1 || flag == 2);
      const rt::Value& what = file->get(kSetFileWhat);
      // A number refers to a table and has to be found in the table catalogue under this class;
      // anything else must be non-empty text.
      if (what.isNumber()) {
        auto def = KVORFILE(static_cast<int>(what.num()));
        ASSERT_TRUE(def.has_value()) << what.num();
        // The installation's tables belong to no data class.
        EXPECT_EQ(def->dataClass.value_or(""), text(code) == "00_000" ? "" : text(code))
            << "table " << what.num();
      } else {
        EXPECT_FALSE(text(what).empty());
      }
    }
  }
  // The set drops repeats, so equal sizes mean that no code occurs twice.
  EXPECT_EQ(distinct.size(), codes->size());
  EXPECT_TRUE(KVORSETFILES(rt::Value("XX_XXX")).isNil());
  // Every module list names catalogued classes and ends with the currencies.
  for (int module = 0; module <= 20; ++module) {
    rt::Value list = KVORSETSYSTEMS(rt::Value(module));
    if (list.isNil()) continue;
    SCOPED_TRACE(module);
    EXPECT_EQ(text(arr(list)->items().back()), "05_WAL");
    for (const rt::Value& c : arr(list)->items()) EXPECT_TRUE(KVORSETFILES(c).isArray()) << text(c);
  }
  EXPECT_TRUE(KVORSETSYSTEMS(rt::Value(9)).isNil());
  // The number must be whole and within range: cut down to an int, 8.5 would pass for module 8,
  // and 1e300 does not fit into an int at all.
  EXPECT_TRUE(KVORSETSYSTEMS(rt::Value(8.5, 1)).isNil());
  EXPECT_TRUE(KVORSETSYSTEMS(rt::Value(1e300, 0)).isNil());
}

TEST_F(DataGroups, ClassListsComeFromTheModuleOrTheDataSet) {
  // A list that already has entries is left as it is; a nil or empty one is filled in.
  rt::Value given = rt::arrayOf({"00_CEN"});
  DEFCLASSES(given);
  EXPECT_EQ(arr(given)->size(), 1u);
  rt::Value none;
  DEFCLASSES(none);
  EXPECT_EQ(arr(none)->size(), 4u);  // "00_CEN", "08_KPR", "05_BA1", "05_WAL"
  EXPECT_EQ(text(arr(none)->get(3)), "05_BA1");
  // Module 9 has no list of its own, so the classes come from the current set, in that set's
  // order. fromSet starts as an empty array and not as nil, which shows that both count as not
  // given.
  USER_SYSTEM(rt::Value(9));
  rt::Value fromSet = rt::Value(rt::Array::make());
  DEFCLASSES(fromSet);
  ASSERT_EQ(arr(fromSet)->size(), kModuleClasses.size());
  EXPECT_EQ(text(arr(fromSet)->get(4)), "03_BA1");
  // MINUSCLASSES is not told the module and starts from the current one's list, so module 8 has to
  // be in force again: its four classes less the two given leave two, still in their order.
  USER_SYSTEM(rt::Value(8));
  rt::ArrayRef left = MINUSCLASSES(rt::arrayOf({"08_KPR", "05_WAL"}));
  ASSERT_EQ(left->size(), 2u);
  EXPECT_EQ(text(left->get(1)), "00_CEN");
  EXPECT_EQ(text(left->get(2)), "05_BA1");
  EXPECT_TRUE(ISCLASSREST(KVORSETFILES(rt::Value("05_BA1"))));
  EXPECT_FALSE(ISCLASSREST(KVORSETFILES(rt::Value("ZR_FFA"))));  // forms are kept only when present
}

TEST_F(DataGroups, WholeArchiveTakesTheThreeClassesOfTheSet) {
  rt::Value catalogue;
  script().untilScreenShows("Archiwacja zestawu danych: CENTRALA, Cennik").key(K_ENTER);
  ASSERT_TRUE(ARCHMODULE(catalogue, moduleClasses()));
  // In the data set's own order; the invoices' class is not the module's.
  EXPECT_EQ(groupNames(catalogue), (std::vector<std::string>{"CENNIK", "KODY", "WALUTY"}));
  rt::ArrayRef prices = group(catalogue, "CENNIK");
  EXPECT_EQ(text(prices->get(kGrpDirectory)), "\\DANE\\CEN\\");
  EXPECT_EQ(prices->get(kGrpNumber).numOr(0), 11);
  EXPECT_EQ(text(prices->get(kGrpClass)), "00_CEN");
  EXPECT_EQ(fileNames(prices), (std::vector<std::string>{"TARYMEM.MEM", "CE.DBF", "GRUPYCEN.DBF",
                                                         "WYBPOLCE.DBF", "WYBPOLKC.DBF"}));
  EXPECT_EQ(fileNames(group(catalogue, "KODY")), (std::vector<std::string>{"KODYPR.DBF"}));
  // The tree: the current department with the current set and a class per group.
  rt::ArrayRef department = arr(arr(arr(catalogue)->get(kCatTree))->get(1));
  EXPECT_EQ(text(department->get(kNodeName)), "CENTRALA");
  rt::ArrayRef set = arr(arr(department->get(kNodeList))->get(1));
  EXPECT_EQ(text(set->get(kNodeName)), "Cennik");
  EXPECT_EQ(set->get(kNodeNumber).numOr(0), 1);
  // The invoices' class is absent from the tree too. A class row refers to its group by number and
  // not by position: the second row holds 12, the number KODY has in kModuleClasses. Positions in
  // these arrays count from 1.
  ASSERT_EQ(arr(set->get(kNodeList))->size(), 3u);
  EXPECT_EQ(text(arr(arr(set->get(kNodeList))->get(2))->get(kTreeClassCode)), "08_KPR");
  EXPECT_EQ(arr(arr(set->get(kNodeList))->get(2))->get(kTreeClassGroup).numOr(0), 12);
}

TEST_F(DataGroups, ChosenGroupsOfASetWithoutCodes) {
  useSet(1, "CENTRALA", 1, "Cennik", {kModuleClasses[0], kModuleClasses[2]});
  rt::Value catalogue;
  // Esc in the multiple choice goes back to the first question; nothing marked takes the highlighted
  // row.
  script().untilScreenShows("Archiwacja zestawu danych").key('w');
  script().untilScreenShows("Wybierz grupy danych do archiwowania").key(K_ESC);
  script().untilScreenShows("Archiwacja zestawu danych").key('w');
  // No space is pressed, so nothing is marked; Down moves to the second row and Enter takes that
  // row, which is why WALUTY alone is archived.
  script()
      .untilScreenShows("Wybierz grupy danych do archiwowania")
      .untilScreenShows("WALUTY")
      .key(K_DOWN)
      .key(K_ENTER);
  ASSERT_TRUE(ARCHMODULE(catalogue, moduleClasses()));
  EXPECT_EQ(groupNames(catalogue), (std::vector<std::string>{"WALUTY"}));
  // Two rows only, and the second answer is offered first next time.
  bool codesOffered = false;
  script().untilScreenShows("Archiwacja zestawu danych").key(K_ENTER);
  script().untilScreenShows("Wybierz grupy danych do archiwowania");
  // Space marks a row without moving the highlight, so Down is needed between the two marks. Enter
  // then takes both marked rows and not just the highlighted one.
  script().key(' ').key(K_DOWN).key(' ').key(K_ENTER);
  ASSERT_TRUE(ARCHMODULE(catalogue, moduleClasses()));
  for (int row = 0; row < 25; ++row)
    codesOffered = codesOffered || script().rowText(row).find("KODY") != std::string::npos;
  EXPECT_FALSE(codesOffered);
  EXPECT_EQ(groupNames(catalogue), (std::vector<std::string>{"CENNIK", "WALUTY"}));
  script().untilScreenShows("Archiwacja zestawu danych").key(K_ESC);
  EXPECT_FALSE(ARCHMODULE(catalogue, moduleClasses()));
}

TEST_F(DataGroups, CurrentSetRestoresEveryGroup) {
  rt::Value catalogue = archivedCatalogue();
  script()
      .untilScreenShows("Archiwum: Kopia cennika")
      .untilScreenShows("Odtworzyć bieżący zestaw danych?")
      .key('t');
  // 't' and 'n' answer yes and no. Declining the choice of single groups skips the group list and
  // selects the files of the three groups.
  script().untilScreenShows("Czy chcesz odtwarzać tylko niektóre grupy danych?").key('n');
  ASSERT_TRUE(RESTMODULE(catalogue, moduleClasses()));
  for (const char* name : {"CENNIK", "KODY", "WALUTY"})
    for (const rt::Value& f : arr(group(catalogue, name)->get(kGrpFiles))->items()) {
      SCOPED_TRACE(text(arr(f)->get(kFileName)));
      ASSERT_TRUE(chosenForRestore(arr(f)));
      EXPECT_EQ(arr(arr(f)->get(kFileRestore))->get(1).numOr(-1), 0);
    }
}

TEST_F(DataGroups, SameSetOfAnotherDepartmentGoesIntoTheCurrentDirectories) {
  rt::Value catalogue = archivedCatalogue();
  const std::vector<SetClass> branch = {{"00_CEN", "\\FILIA\\CEN\\", 21, "CENNIK F"},
                                        {"08_KPR", "\\FILIA\\GM\\", 22, "KODY F"},
                                        {"05_WAL", "\\FILIA\\WAL\\", 23, "WALUTY F"}};
  useSet(2, "FILIA", 7, "Cennik", branch);
  script()
      .untilScreenShows("Odtworzyć zestaw danych: Cennik")
      .untilScreenShows("z oddziału: CENTRALA, do bieżącego oddziału: FILIA ?")
      .key('t');
  script().untilScreenShows("Czy chcesz odtwarzać tylko niektóre grupy danych?").key('t');
  // Marks the price list and the currencies, leaves the codes.
  script()
      .untilScreenShows("Wybierz grupy danych do odtwarzania")
      .key(' ')
      .key(K_DOWN)
      .key(K_DOWN)
      .key(' ')
      .key(K_ENTER);
  ASSERT_TRUE(RESTMODULE(catalogue, moduleClasses()));
  EXPECT_EQ(text(group(catalogue, "CENNIK")->get(kGrpDirectory)), "\\FILIA\\CEN\\");
  EXPECT_EQ(text(group(catalogue, "WALUTY")->get(kGrpDirectory)), "\\FILIA\\WAL\\");
  EXPECT_TRUE(chosenForRestore(fileEntry(catalogue, "CENNIK", "CE.DBF")));
  EXPECT_TRUE(chosenForRestore(fileEntry(catalogue, "WALUTY", "WALUTY.DBF")));
  // The codes were not marked, so their file stays unchosen and their directory remains the
  // archived one.
  EXPECT_FALSE(chosenForRestore(fileEntry(catalogue, "KODY", "KODYPR.DBF")));
  EXPECT_EQ(text(group(catalogue, "KODY")->get(kGrpDirectory)), "\\DANE\\GM\\");
}

TEST_F(DataGroups, ArchiveWithoutAClassOffersItsSetsAndItsGroupsOnly) {
  // The archive is made while the set has two classes and restored after the other two are back,
  // so the current set has 08_KPR and the archive cannot supply it.
  useSet(1, "CENTRALA", 1, "Cennik", {kModuleClasses[0], kModuleClasses[2]});
  rt::Value catalogue = archivedCatalogue();
  useSet(1, "CENTRALA", 1, "Cennik", kModuleClasses);
  // The set lacks the codes' class: no question about it, the list of sets, then the groups at once
  // with the codes' row shown but not to be marked.
  script().untilScreenShows("Wybierz zestaw danych").untilScreenShows("CENTRALA Cennik").key(K_ENTER);
  script().untilScreenShows("Wybierz grupy danych do odtwarzania").untilScreenShows("Magazyn - Kody");
  // The first row is passed over, the space on the codes' row has no effect and the second space
  // marks the currencies, so CENNIK stays unchosen.
  script().key(K_DOWN).key(' ').key(K_DOWN).key(' ').key(K_ENTER);
  ASSERT_TRUE(RESTMODULE(catalogue, moduleClasses()));
  EXPECT_TRUE(chosenForRestore(fileEntry(catalogue, "WALUTY", "KURSY.DBF")));
  EXPECT_FALSE(chosenForRestore(fileEntry(catalogue, "CENNIK", "CE.DBF")));
  // Nothing marked, or Esc: nothing to restore.
  for (int k : {K_ENTER, K_ESC}) {
    script().untilScreenShows("Wybierz zestaw danych").key(K_ENTER);
    // Enter without a mark does not fall back to the highlighted row here, as it does when groups
    // are chosen for archiving.
    script().untilScreenShows("Wybierz grupy danych do odtwarzania").key(k);
    EXPECT_FALSE(RESTMODULE(catalogue, moduleClasses()));
  }
  rt::Value empty;
  ARCCREATE(empty);
  script().untilScreenShows("Nie ma nic do odtwarzania!").key(K_ENTER);
  EXPECT_FALSE(RESTMODULE(empty, moduleClasses()));
}

TEST_F(DataGroups, IncompleteArchiveListsTheMissingFiles) {
  rt::Value catalogue = archivedCatalogue();
  // Three kinds of incomplete entry are set up: a nil state was never archived, code 5 with
  // nothing stored leaves nothing to restore, and code 29 with the 100 bytes from
  // archivedCatalogue is damaged but can still be restored if the user agrees.
  fileEntry(catalogue, "CENNIK", "GRUPYCEN.DBF")->at(kFileState) = rt::Value();  // not archived
  rt::ArrayRef failedEmpty = fileEntry(catalogue, "KODY", "KODYPR.DBF");
  failedEmpty->at(kFileState) = rt::Value(5);
  failedEmpty->at(kFileStored) = rt::Value(0);
  rt::ArrayRef damaged = fileEntry(catalogue, "CENNIK", "CE.DBF");
  damaged->at(kFileState) = rt::Value(29);
  const std::vector<SetClass> moved = {{"00_CEN", "\\NOWE\\CEN\\", 11, "CENNIK"},
                                       {"08_KPR", "\\NOWE\\GM\\", 12, "KODY"},
                                       {"05_WAL", "\\NOWE\\WAL\\", 13, "WALUTY"}};
  // The class codes match but the directories have moved, so the messages have to name files by
  // their place in the current set, as in \NOWE\CEN\CE.DBF.
  useSet(1, "CENTRALA", 1, "Cennik", moved);
  for (bool goOn : {false, true}) {
    SCOPED_TRACE(goOn);
    script().untilScreenShows("Odtworzyć bieżący zestaw danych?").key('t');
    script().untilScreenShows("Czy chcesz odtwarzać tylko niektóre grupy danych?").key('n');
    script()
        .untilScreenShows("Nie zaleca się odtwarzania uszkodzonego zbioru:")
        .untilScreenShows("\\NOWE\\CEN\\CE.DBF");
    script().key(goOn ? 't' : 'n');
    // 'p' shows the list of files, and Enter there leads back to the same question, so it has to
    // be answered a second time below.
    script().untilScreenShows("Archiwum niepełne!").key('p');
    script()
        .untilScreenShows("Zbiory nie zaarchiwowane:")
        .untilScreenShows("\\NOWE\\CEN\\GRUPYCEN.DBF")
        .untilScreenShows("\\NOWE\\GM\\KODYPR.DBF")
        .key(K_ENTER);
    // One step right and Enter goes on with the restore; two steps right and Enter ends it.
    script().untilScreenShows("Archiwum niepełne!").key(K_RIGHT).key(goOn ? K_ENTER : K_RIGHT);
    if (!goOn) script().key(K_ENTER);
    EXPECT_EQ(RESTMODULE(catalogue, moduleClasses()), goOn);
    EXPECT_EQ(chosenForRestore(damaged), goOn);
    EXPECT_FALSE(chosenForRestore(failedEmpty));
    EXPECT_FALSE(chosenForRestore(fileEntry(catalogue, "CENNIK", "GRUPYCEN.DBF")));
    // This holds in the stopped pass too: entries may already be marked when RESTMODULE returns
    // false, so its result, and not the marks, tells whether to restore.
    EXPECT_TRUE(chosenForRestore(fileEntry(catalogue, "CENNIK", "TARYMEM.MEM")));
  }
}

// A catalogue read from a medium may hold file entries cut short; they are chosen without a fault.
TEST_F(DataGroups, ShortFileEntryFromAMediumIsStillChosen) {
  rt::Value catalogue = archivedCatalogue();
  rt::ArrayRef prices = fileEntry(catalogue, "CENNIK", "CE.DBF");
  // Positions count from 1, so this keeps the state as the last slot and cuts what follows. The
  // entry still counts as archived, and the script expects no question about damage.
  prices->resize(kFileState);
  script().untilScreenShows("Odtworzyć bieżący zestaw danych?").key('t');
  script().untilScreenShows("Czy chcesz odtwarzać tylko niektóre grupy danych?").key('n');
  ASSERT_TRUE(RESTMODULE(catalogue, moduleClasses()));
  EXPECT_TRUE(chosenForRestore(prices));
}

TEST_F(DataGroups, CurrentSetDeclinedOrStopped) {
  rt::Value catalogue = archivedCatalogue();
  // "Nie" leads to the list of the archive's sets; "Przerwij" and Esc end.
  script().untilScreenShows("Odtworzyć bieżący zestaw danych?").key('n');
  script().untilScreenShows("Wybierz zestaw danych").key(K_ESC);
  EXPECT_FALSE(RESTMODULE(catalogue, moduleClasses()));
  for (int k : {static_cast<int>('p'), K_ESC}) {
    script().untilScreenShows("Odtworzyć bieżący zestaw danych?").key(k);
    EXPECT_FALSE(RESTMODULE(catalogue, moduleClasses()));
  }
  // After three refusals no file may be marked: a mark set before the question was answered would
  // show up here.
  for (const rt::Value& g : arr(arr(catalogue)->get(kCatGroups))->items())
    for (const rt::Value& f : arr(arr(g)->get(kGrpFiles))->items()) EXPECT_FALSE(chosenForRestore(arr(f)));
}

}  // namespace
}  // namespace kvor
