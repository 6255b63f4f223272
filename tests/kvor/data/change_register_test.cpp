// The change register: rows for appends, updates and deletions of a watched table, the memo rule,
// the watched lists and the viewer's own temporary index.
#include "kvor/data/change_register.h"

#include <gtest/gtest.h>

#include "data_fixture.h"
#include "kvor/data/change_viewer.h"
#include "kvor/data/locks.h"
#include "os/files.h"
#include "rt/strings.h"
#include "term/headless/headless_backend.h"
#include "term/terminal.h"

namespace kvor {
namespace {

// One row of the register as the tests compare it: texts without trailing blanks, except for the
// user, which is kept exactly as stored.
struct RegisterRow {
  std::string table, symbol, field, before, after, user;
  long long record;
};

class ChangeRegister : public testing::DataTest {
 protected:
  // The register has to exist before ZMIAINI runs, because the tests rely on recording being
  // active from then on. The card table is opened last and stays the current area, number 71.
  void SetUp() override {
    DataTest::SetUp();
    makeChangeRegister();
    makeTable("KC.DBF", {{"SWW", 'C', 5, 0}, {"NAZWA", 'C', 20, 0}, {"OPIS", 'M', 10, 0}},
              {{rt::Value("P1"), rt::Value("Old name")}});
    ZMIAINI();
    ASSERT_TRUE(changeRegisterActive());
    ASSERT_TRUE(DBFOPEN(cards(), ""));
  }
  // Whether recording is active is global state, so it is reset before the base class closes the
  // areas and removes the directory.
  void TearDown() override {
    resetChangeRegister();
    DataTest::TearDown();
  }
  // The card file's number and alias, so that the register names it "kc" and keys it by SWW.
  static TableDefinition cards() {
    TableDefinition d;
    d.number = 71;
    d.alias = "KC";
    d.directory = "\\DATA\\";
    d.dbf = "KC.DBF";
    return d;
  }
  db::Table& t() { return workAreas().current(); }
  // Opens the register as a table of its own, outside the work areas, so reading it does not
  // disturb the selected area that the tests check.
  std::vector<RegisterRow> rows() {
    auto r = db::Table::open(kChangeRegisterDbf);
    std::vector<RegisterRow> out;
    for (uint32_t n = 1; n <= r->recCount(); ++n) {
      r->goTo(n);
      auto s = [&](const char* f) { return rt::RTRIM(r->get(r->fieldIndex(f)).text()); };
      out.push_back({s("NAZWAZB"), s("SYMBOL"), s("POLE"), s("PRZED"), s("PO"), std::string(r->get(6).text()),
                     static_cast<long long>(r->get(r->fieldIndex("NRREK")).num())});
    }
    return out;
  }
};

// For an append the snapshot is taken after the fields are filled in. The row is written once the
// record has been unlocked and committed, and it carries the key P2 and the record number 2.
TEST_F(ChangeRegister, AnAppendWritesOneRowWithTheNewRecord) {
  ASSERT_TRUE(ADDRECALL());
  t().put(0, rt::Value("P2"));
  rt::Value snapshot;
  EXPECT_TRUE(REJZMIA_START(snapshot, "D"));
  t().unlockAll();
  t().commit();
  REJZMIA_ZAP(snapshot, "D");
  auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].table, "kc");
  EXPECT_EQ(r[0].symbol, "P2");
  EXPECT_EQ(r[0].field, "DOPISANO");
  EXPECT_EQ(r[0].user, " 0");
  EXPECT_EQ(r[0].record, 2);
  EXPECT_EQ(workAreas().selected(), 71);
  // The register must not be left open in area 251, nor the selection moved away from the card
  // table.
  EXPECT_FALSE(workAreas().used(251));
}

// The snapshot holds the state before the update, and REJZMIA_END turns it into a list of
// differences while the record is still locked. Only REJZMIA_ZAP, called after the commit, writes
// them: one row for each changed field.
TEST_F(ChangeRegister, AnUpdateWritesEachChangedFieldAndAMemoThatOnlyGrewCounts) {
  t().goTo(1);
  ASSERT_TRUE(LOCKREC());
  // The memo gets its first text before the snapshot, so that "abc" is the old value. The new text
  // begins with the old one, and a comparison limited to the shorter length would miss the change.
  t().put(2, rt::Value("abc"));
  t().commit();
  rt::Value snapshot, changes;
  ASSERT_TRUE(REJZMIA_START(snapshot, "A"));
  t().put(1, rt::Value("New name"));
  t().put(2, rt::Value("abc and more"));
  ASSERT_TRUE(REJZMIA_END(snapshot, changes));
  t().unlockAll();
  t().commit();
  REJZMIA_ZAP(changes, "A");
  auto r = rows();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].field, "NAZWA");
  EXPECT_EQ(r[0].before, "Old name");
  EXPECT_EQ(r[0].after, "New name");
  EXPECT_EQ(r[1].field, "OPIS");
  EXPECT_EQ(r[1].after, "abc and more");
  EXPECT_EQ(r[1].symbol, "P1");
  EXPECT_EQ(r[1].record, 1);
}

TEST_F(ChangeRegister, AnUpdateThatChangesNothingWritesNothing) {
  t().goTo(1);
  rt::Value snapshot, changes;
  ASSERT_TRUE(REJZMIA_START(snapshot, "A"));
  ASSERT_TRUE(REJZMIA_END(snapshot, changes));
  REJZMIA_ZAP(changes, "A");
  EXPECT_TRUE(rows().empty());
}

TEST_F(ChangeRegister, ADeletionIsWrittenBeforeTheRecordIsBlanked) {
  t().goTo(1);
  // The row takes its key from the current record, so this has to come before REMOVEREC;
  // afterwards P1 would be gone.
  REJZMIA_ZAP({}, "K");
  ASSERT_TRUE(REMOVEREC());
  auto r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].field, "SKASOWANO");
  EXPECT_EQ(r[0].symbol, "P1");
}

// The table is the same file that is recorded in area 71, so only the area number can make the
// difference.
TEST_F(ChangeRegister, AreasAbove250AreNeverRecorded) {
  ASSERT_TRUE(workAreas().use(252, "\\DATA\\KC.DBF", "KC2"));
  rt::Value snapshot;
  EXPECT_FALSE(REJZMIA_START(snapshot, "D"));
  REJZMIA_ZAP({}, "K");
  EXPECT_TRUE(rows().empty());
}

// The alias is searched for as a piece of the list's text, not as a whole word: "xkcx" contains
// "kc" and so counts as listed.
TEST_F(ChangeRegister, TheListsLimitWhichTablesAreWatched) {
  struct Case {
    const char* name;
    const char* list;
    bool recorded;
  } cases[] = {{"listed", "kc km\r\n", true},
               {"a piece of the list", "xkcx\r\n", true},
               {"not listed", "km\r\n", false}};
  for (const Case& c : cases) {
    ASSERT_EQ(os::writeFile("\\QZ\\INSTAL\\listaZbK.txt", c.list), 0);
    // The lists are read here, so a newly written file takes effect only after this call.
    ZMIAINI();
    workAreas().select(71);
    t().goTo(1);
    // The register keeps the rows of earlier cases, so each case is judged by how many rows it
    // adds.
    size_t before = rows().size();
    REJZMIA_ZAP({}, "K");
    EXPECT_EQ(rows().size() - before, c.recorded ? 1u : 0u) << c.name;
  }
  // The loop's last list, "km", is still in force for deletions and is shown without its line end.
  // Updates have no list file, and their text says that all tables are watched.
  EXPECT_EQ(watchedListText('K'), "Zbiory monitorowane podczas kasowania;;km");
  EXPECT_EQ(watchedListText('A'), "Zbiory monitorowane podczas aktualizacji;;WSZYSTKIE");
}

TEST_F(ChangeRegister, TheViewerBuildsAnIndexOfItsOwnAndLeavesOthersAlone) {
  term::installTerminal(std::make_unique<term::HeadlessBackend>());
  // Another viewer's index under the name a fixed-name viewer would use.
  ASSERT_EQ(os::writeFile("\\QZ\\INSTAL\\REJZMIA.ntx", "another viewer's"), 0);
  auto& screen = dynamic_cast<term::HeadlessBackend&>(term::terminal().backend());
  // The key is queued before the viewer starts, so that its question is already answered when it
  // asks.
  screen.key(13);  // the first order
  workAreas().select(71);
  POKAZZMIA();
  EXPECT_EQ(workAreas().selected(), 71);
  EXPECT_TRUE(os::exists("\\QZ\\INSTAL\\REJZMIA.ntx"));
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(dir_ + "/QZ/INSTAL"))
    left.push_back(e.path().filename());
  std::sort(left.begin(), left.end());
  // Only the register and the other viewer's index remain, so the viewer's own index was removed
  // when it closed. The names are sorted first because a directory is listed in no fixed order.
  EXPECT_EQ(left, (std::vector<std::string>{"REJZMIA.dbf", "REJZMIA.ntx"}));
}

}  // namespace
}  // namespace kvor
