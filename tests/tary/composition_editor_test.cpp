// The composition editor on the head-less terminal over a small price list and its groups: adding and
// removing items, renumbering, block moves (down into a gap, marked upwards), blocks added from the
// whole list and taken out again, the block's limit, an item held by another process during a block
// move, and a workstation killed while it wrote a move.
#include "tary/composition_editor.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "calculation_fixture.h"
#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/draw.h"
#include "os/fault.h"
#include "os/file.h"
#include "os/files.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "support/child_holder.h"
#include "support/child_wait.h"
#include "tary/composition_journal.h"
#include "tary/composition_positions.h"
#include "term/keys.h"

namespace tary::testing {
namespace {

constexpr int kPrices = 170;
constexpr int kGroups = 172;

// An item: index, group, position.
struct Item {
  const char* index;
  const char* group;
  const char* position;
};

class CompositionEditor : public CalculationTest {
 protected:
  void SetUp() override {
    CalculationTest::SetUp();
    registerCompositionRoutines();
    rt::Variables::assign("DSWW", rt::Value(6));
    rt::Variables::assign("MKCPICIND", rt::Value("!!!!!!"));
  }

  void openTables(const std::vector<Item>& items) {
    std::vector<Row> rows;
    for (const Item& i : items)
      rows.push_back({{"SWW", rt::Value(i.index)},
                      {"NAZWA", rt::Value(std::string("Produkt ") + i.index)},
                      {"CENNIK", rt::Value(i.group)},
                      {"CENNIKPOZ", rt::Value(i.position)}});
    make(kPrices,
         {{"SWW", 'C', 6, 0},
          {"NAZWA", 'C', 40, 0},
          {"NAZWA1", 'C', 40, 0},
          {"CENNIK", 'C', 4, 0},
          {"CENNIKPOZ", 'C', 4, 0}},
         rows);
    make(kGroups, {{"GRUPA", 'C', 4, 0}, {"NAZWA", 'C', 40, 0}},
         {{{"GRUPA", rt::Value("G1")}, {"NAZWA", rt::Value("Pierwsza")}},
          {{"GRUPA", rt::Value("G2")}, {"NAZWA", rt::Value("Druga")}},
          {{"GRUPA", rt::Value("")}, {"NAZWA", rt::Value("Bez kodu")}}});
    ASSERT_TRUE(kvor::KVOROPEN(kPrices, "CE", "OHP"));
    ASSERT_TRUE(kvor::KVOROPEN(kGroups, "GC", "OHP"));
  }

  // Runs the editor on the group of that record of the groups table, as "Ustaw" does: by name.
  void editGroup(uint32_t groupRecord = 1) {
    kvor::workAreas().select(kGroups);
    kvor::workAreas().current().goTo(groupRecord);
    rt::callRoutine("GRUPGC");
  }

  // The group's items in composition order through the price list's index: "index position".
  static std::vector<std::string> composition(const char* group) {
    const int area = kvor::workAreas().select(kPrices);
    db::Table& t = kvor::workAreas().current();
    db::OrderList& orders = kvor::workAreas().orders();
    const size_t order = orders.order();
    orders.setOrder(3);
    std::vector<std::string> out;
    orders.seek(rt::Value(std::string(group)), true);
    for (; !t.eof() && rt::TRIM(t.get(t.fieldIndex("CENNIK")).textOr()) == group; t.skip(1))
      out.push_back(rt::TRIM(t.get(t.fieldIndex("SWW")).textOr()) + " " +
                    std::string(t.get(t.fieldIndex("CENNIKPOZ")).textOr()));
    orders.setOrder(order);
    kvor::workAreas().select(area);
    return out;
  }
  static std::vector<std::string> indexes(const std::vector<std::string>& rows) {
    std::vector<std::string> out;
    for (const std::string& r : rows) out.push_back(r.substr(0, r.find(' ')));
    return out;
  }
  // The price list's file as the opener found it, and the journal beside it.
  static std::string pricePath() { return kvor::workAreas().tableIn(kPrices)->path(); }
  static std::string journalPath() {
    std::string path = pricePath();
    return path.substr(0, path.rfind('.')) + ".JRN";
  }
  static uint32_t recordOf(const char* index) {
    db::Table& t = *kvor::workAreas().tableIn(kPrices);
    for (uint32_t r = 1; r <= t.recCount(); ++r) {
      t.goTo(r);
      if (rt::TRIM(t.get(t.fieldIndex("SWW")).textOr()) == index) return r;
    }
    return 0;
  }
  static std::string fieldOf(const char* index, const char* field) {
    db::Table& t = *kvor::workAreas().tableIn(kPrices);
    t.goTo(recordOf(index));
    return std::string(t.get(t.fieldIndex(field)).textOr());
  }
  // A hot key inside the editor would need the list to run them; the screen is read when the
  // script reaches a step instead.
  term::HeadlessBackend& downs(int n) {
    for (int i = 0; i < n; ++i) script().key(term::K_DOWN);
    return script();
  }
  term::HeadlessBackend& ups(int n) {
    for (int i = 0; i < n; ++i) script().key(term::K_UP);
    return script();
  }
};

// Items of the group G1 with room only for two between A and B, and the block X1 to X5 behind them.
const std::vector<Item> kGapOfTwo = {{"A", "G1", "0010"},  {"B", "G1", "0012"},  {"C", "G1", "0013"},
                                     {"D", "G1", "0014"},  {"E", "G1", "0016"},  {"F", "G1", "0030"},
                                     {"X1", "G1", "0040"}, {"X2", "G1", "0041"}, {"X3", "G1", "0042"},
                                     {"X4", "G1", "0043"}, {"X5", "G1", "0044"}, {"Z", "G2", "0001"}};

TEST_F(CompositionEditor, AddsFromTheRightAndRemovesOnTheLeft) {
  openTables({{"A", "G1", "0100"}, {"B", "G1", "0200"}, {"C", "", ""}, {"D", "G2", "0005"}, {"E", "", ""}});
  // The right window starts on the group's first item (A) in index order: A B C D E.
  downs(2).key(term::K_INS);    // C joins; the highlight goes on to D
  script().key(term::K_ENTER);  // D joins too, leaving G2; the highlight goes on to E
  script().key(term::K_TAB).key(term::K_DEL).key(term::K_ESC);  // D, the last one shown, goes again
  editGroup();
  EXPECT_EQ(composition("G1"), (std::vector<std::string>{"C 0000", "A 0100", "B 0200"}));
  EXPECT_EQ(fieldOf("D", "CENNIK"), "    ");
  EXPECT_EQ(fieldOf("D", "CENNIKPOZ"), "0000");  // the position stays
  EXPECT_EQ(composition("G2"), std::vector<std::string>{});
  EXPECT_EQ(rt::TRIM(rt::Variables::get("FGRUPA").textOr()), "G1");
}

TEST_F(CompositionEditor, AGroupWithoutACodeIsNotEdited) {
  openTables({{"A", "", ""}, {"B", "G1", "0100"}});
  const std::string screen = kvor::scr().save(0, 0, kvor::scr().maxRow(), kvor::scr().maxCol());
  editGroup(3);  // the script is empty: the editor would wait for a key
  EXPECT_EQ(kvor::scr().save(0, 0, kvor::scr().maxRow(), kvor::scr().maxCol()), screen);
  EXPECT_EQ(fieldOf("A", "CENNIK"), "    ");
}

TEST_F(CompositionEditor, F2RenumbersTheGroupInProductIndexOrder) {
  openTables({{"B", "G1", "0010"}, {"C", "G1", "0020"}, {"A", "G1", "0030"}, {"Z", "G2", "0001"}});
  script().key(term::K_F2).key(term::K_ESC);
  editGroup();
  EXPECT_EQ(composition("G1"), (std::vector<std::string>{"A 3333", "B 6666", "C 9999"}));
  EXPECT_EQ(composition("G2"), std::vector<std::string>{"Z 0001"});
}

TEST_F(CompositionEditor, ABlockOfFiveMovesIntoAGapOfTwo) {
  openTables(kGapOfTwo);
  script().key(term::K_TAB);
  downs(6).key(term::K_CTRL_B);                // from X1
  downs(4).key(term::K_CTRL_B);                // to X5; the pointer starts there
  ups(9).key(term::K_ENTER).key(term::K_ESC);  // before B
  editGroup();
  EXPECT_EQ(composition("G1"),
            (std::vector<std::string>{"A 0010", "X1 0011", "X2 0012", "X3 0013", "X4 0014", "X5 0015",
                                      "B 0016", "C 0017", "D 0018", "E 0019", "F 0030"}));
  EXPECT_EQ(composition("G2"), std::vector<std::string>{"Z 0001"});
}

TEST_F(CompositionEditor, ABlockMarkedUpwardsLeavesItsStartAndKeepsItsOrder) {
  openTables(kGapOfTwo);
  script().key(term::K_TAB);
  downs(4).key(term::K_CTRL_B);                // from E
  ups(2).key(term::K_CTRL_B);                  // C and D, without E; the pointer on C
  ups(2).key(term::K_ENTER).key(term::K_ESC);  // before A
  editGroup();
  EXPECT_EQ(indexes(composition("G1")),
            (std::vector<std::string>{"C", "D", "A", "B", "E", "F", "X1", "X2", "X3", "X4", "X5"}));
}

TEST_F(CompositionEditor, ABlockFromTheRightJoinsAtTheHeadAndDelTakesOnlyTheGroupsItemsOut) {
  openTables(
      {{"A", "G1", "0100"}, {"B", "", ""}, {"C", "G2", "0005"}, {"D", "G1", "0200"}, {"E", "G2", "0007"}});
  // From A in the right window: B and C marked, Ins adds them at the group's head.
  script().key(term::K_DOWN).key(term::K_CTRL_B).key(term::K_DOWN).key(term::K_INS).key(term::K_ESC);
  editGroup();
  EXPECT_EQ(composition("G1"), (std::vector<std::string>{"B 0000", "C 0000", "A 0100", "D 0200"}));
  EXPECT_EQ(composition("G2"), std::vector<std::string>{"E 0007"});

  // The whole list marked on the right and Del: G1's items leave it, E stays in G2.
  script().key(term::K_HOME).key(term::K_CTRL_B).key(term::K_END).key(term::K_DEL).key(term::K_ESC);
  editGroup();
  EXPECT_EQ(composition("G1"), std::vector<std::string>{});
  EXPECT_EQ(composition("G2"), std::vector<std::string>{"E 0007"});
  EXPECT_EQ(fieldOf("A", "CENNIKPOZ"), "0000");
}

TEST_F(CompositionEditor, ABlockStopsGrowingAtThreeHundredItems) {
  std::vector<std::string> names;
  for (int i = 0; i < 305; ++i) names.push_back("P" + std::to_string(1000 + i));
  std::vector<Item> items;
  for (const std::string& n : names) items.push_back({n.c_str(), "", ""});
  openTables(items);
  script().key(term::K_HOME).key(term::K_CTRL_B).key(term::K_END).key(term::K_INS).key(term::K_ESC);
  editGroup();
  const std::vector<std::string> rows = indexes(composition("G1"));
  ASSERT_EQ(rows.size(), size_t(kMaxBlock));
  EXPECT_EQ(rows.front(), "P1000");
  EXPECT_EQ(rows.back(), "P1299");
}

TEST_F(CompositionEditor, AnItemHeldElsewhereStopsTheMoveWithNothingChanged) {
  openTables(kGapOfTwo);
  const std::vector<std::string> before = composition("G1");
  const uint32_t held = recordOf("C");  // one of the items that must make room
  kvor_test::Holder other([held, path = pricePath()] {
    // Kept open until the child ends: closing the table would let the lock go.
    db::Table* t = db::Table::open(path).release();
    t->goTo(held);
    return t->lockRecord(held);
  });
  ASSERT_TRUE(other.taken());
  script().key(term::K_TAB);
  downs(6).key(term::K_CTRL_B);
  downs(4).key(term::K_CTRL_B);
  ups(9).key(term::K_ENTER);
  // The message holds until a key; Shift+Tab only redraws the group should it get to the list.
  script().untilScreenShows("Pozycja C zajęta - bez zmian.").key(term::K_SH_TAB).key(term::K_ESC);
  editGroup();
  EXPECT_EQ(composition("G1"), before);
  other.release();
  // Nothing was left for a later workstation to finish either.
  kvor::workAreas().select(kPrices);
  EXPECT_TRUE(finishPendingChanges());
  EXPECT_EQ(composition("G1"), before);
}

// The move of the gap test planned in this process, written by a child killed at its n-th write
// into the price list's file.
struct KillCase {
  const char* name;
  const char* file;  // the file whose write kills
  int write;         // which write of it
  bool journalComplete;
};

TEST_F(CompositionEditor, AKillInTheMiddleOfAMoveIsFinishedByTheNextWorkstation) {
  const KillCase cases[] = {{"WhileTheRecordsAreWritten", "CE.DBF", 2, true},
                            {"WhileTheJournalIsWritten", "CE.JRN", 1, false}};
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    openTables(kGapOfTwo);
    const std::vector<std::string> before = composition("G1");
    kvor::workAreas().select(kPrices);
    rt::Variables::assign("FGRUPA", rt::Value("G1  "));
    std::vector<Member> members;
    db::Table& t = kvor::workAreas().current();
    for (const char* index : {"A", "B", "C", "D", "E", "F", "X1", "X2", "X3", "X4", "X5"}) {
      t.goTo(recordOf(index));
      members.push_back({t.recNo(), std::string(t.get(t.fieldIndex("SWW")).textOr()),
                         std::string(t.get(t.fieldIndex("CENNIK")).textOr()),
                         std::string(t.get(t.fieldIndex("CENNIKPOZ")).textOr())});
    }
    std::vector<uint32_t> block;
    for (size_t i = 6; i < 11; ++i) block.push_back(members[i].record);
    const MovePlan plan = planMove(members, block, members[1].record, "G1  ", false);
    ASSERT_EQ(plan.changes.size(), 9u);

    const pid_t child = fork();
    if (child == 0) {
      kvor::workAreas().closeAllExcept({});
      if (!kvor::KVOROPEN(kPrices, "CE", "OHP")) _exit(3);
      int writes = 0;
      const std::string file = c.file;
      os::setFaultHook([&](os::FaultPoint point, const std::string& host) {
        if (point == os::FaultPoint::Write && host.size() >= file.size() &&
            host.compare(host.size() - file.size(), file.size(), file) == 0 && ++writes == c.write)
          kill(getpid(), SIGKILL);
        return 0;
      });
      applyChanges(plan.changes);
      _exit(4);  // the kill never came
    }
    ASSERT_EQ(kvor_test::waitChild(child), -1);
    // The next workstation opens the table anew: an index the kill left in the middle of a change is
    // built again then.
    kvor::workAreas().closeAllExcept({});
    ASSERT_TRUE(kvor::KVOROPEN(kPrices, "CE", "OHP"));

    const std::vector<std::string> half = composition("G1");
    if (c.journalComplete) {
      EXPECT_NE(half, before);  // the kill came after some records were written
      EXPECT_NE(indexes(half),
                (std::vector<std::string>{"A", "X1", "X2", "X3", "X4", "X5", "B", "C", "D", "E", "F"}));
    } else {
      EXPECT_EQ(half, before);
    }
    kvor::workAreas().select(kPrices);
    EXPECT_TRUE(finishPendingChanges());
    const std::vector<std::string> after = composition("G1");
    if (c.journalComplete)
      EXPECT_EQ(after,
                (std::vector<std::string>{"A 0010", "X1 0011", "X2 0012", "X3 0013", "X4 0014", "X5 0015",
                                          "B 0016", "C 0017", "D 0018", "E 0019", "F 0030"}));
    else
      EXPECT_EQ(after, before);
    EXPECT_EQ(os::fileSize(journalPath()).value, 0u);  // emptied once finished
    kvor::workAreas().closeAllExcept({});
    kvor::ERASECHECKED();
  }
}

TEST_F(CompositionEditor, OpeningTheEditorFinishesWhatAKilledWorkstationLeft) {
  openTables({{"A", "G1", "0010"}, {"B", "G1", "0020"}, {"X", "G1", "0030"}, {"Y", "G1", "0040"}});
  // As a workstation killed after its journal and before its records would leave them: X to the
  // head, and Y, which another workstation moved since, left where that one put it.
  const std::vector<Change> pending = {{{recordOf("X"), "X     ", "G1  ", "0030"}, "G1  ", "0005"},
                                       {{recordOf("Y"), "Y     ", "G1  ", "0035"}, "G1  ", "0001"}};
  {
    os::Result<os::File> journal = os::File::create(journalPath());
    ASSERT_TRUE(journal.ok());
    ASSERT_TRUE(journal.value.write(journalText(pending)).ok());
    ASSERT_EQ(journal.value.close(), 0);
  }
  script().key(term::K_ESC);
  editGroup();
  EXPECT_EQ(composition("G1"), (std::vector<std::string>{"X 0005", "A 0010", "B 0020", "Y 0040"}));
  EXPECT_EQ(os::fileSize(journalPath()).value, 0u);
}

}  // namespace
}  // namespace tary::testing
