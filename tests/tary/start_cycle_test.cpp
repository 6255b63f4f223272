// The start cycle on the demo installation, head-less: start to the main menu, into the
// administration menu, out through the end question; the "KEYB=" keys; declining the end; a group's
// reordering killed half written and finished by the next plain start.
#include <signal.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/start/program_end.h"
#include "kvor/start/trace_slots.h"
#include "os/fault.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "rt/codepage852.h"
#include "rt/strings.h"
#include "start_fixture.h"
#include "support/child_holder.h"
#include "support/child_wait.h"
#include "tary/composition_journal.h"
#include "tary/composition_positions.h"
#include "tary/program.h"
#include "tary/start.h"
#include "term/keys.h"

namespace tary::testing {
namespace {

std::string cp(const char* utf8) { return rt::utf8ToCp852(utf8); }

// Row r of a snapshot.
std::string row(const std::string& screen, int r) {
  size_t start = 0;
  for (int i = 0; i < r; ++i) start = screen.find('\n', start) + 1;
  return screen.substr(start, screen.find('\n', start) - start);
}

TEST_F(StartTest, RunsFromStartThroughAdministrationToTheEndQuestion) {
  snapshotsOn();
  startAsAdmin()
      .untilScreenShows("A Administracja")
      .key(kSnapshotKey)
      .key('A')
      .untilScreenShows("I Informacja o module")
      .key(kSnapshotKey)
      .key(term::K_ESC)
      .untilScreenShows("0 Zakończenie pracy modułu")
      .key(term::K_ESC)
      .untilScreenShows("Koniec pracy modułu TARVIK ?")
      .key('T');
  EXPECT_EQ(runProgram(rt::Value()), 0);
  ASSERT_EQ(snapshots_.size(), 2u);
  const std::string& main = snapshots_[0];
  EXPECT_EQ(row(main, 0).substr(0, 8), "TARVIK \xFF");
  EXPECT_NE(row(main, 0).find(cp("Moduł naliczania cen  wersja 765.003")), std::string::npos);
  EXPECT_EQ(row(main, 0).substr(71), "Kvor Plus");
  EXPECT_EQ(row(main, 1).substr(0, 14), "Zestaw danych:");
  EXPECT_EQ(row(main, 3), cp("  ╔═══════════════════════════════════════╗") + std::string(37, ' '));
  EXPECT_EQ(row(main, 4).substr(0, 43), cp("  ║ 0 Zakończenie pracy modułu            ║"));
  EXPECT_EQ(row(main, 10).substr(0, 43), cp("  ║ A Administracja                       ║"));
  EXPECT_EQ(row(main, 11).substr(0, 3), cp("  ╚"));
  EXPECT_EQ(row(main, 16).substr(36, 1), cp("┌"));
  EXPECT_NE(row(main, 20).find(cp("Administrator (0)")), std::string::npos);
  EXPECT_NE(row(main, 21).find(cp("Poziom uprawnień: 0")), std::string::npos);
  const std::string& admin = snapshots_[1];
  EXPECT_NE(row(admin, 0).find("Administracja systemu"), std::string::npos);
  // One row below the chosen item A (row 10) and ten columns right of the main menu.
  EXPECT_EQ(row(admin, 11).substr(12, 2), cp("╔═"));
  EXPECT_EQ(row(admin, 12).substr(12, 11), cp("║ 0 Powrót "));
  EXPECT_EQ(row(admin, 22).substr(12, 2), cp("╚═"));
  EXPECT_EQ(row(admin, 4).substr(2, 3), cp("│ 0"));  // the main menu left on screen
  EXPECT_EQ(rt::Variables::get("MEMWAL").textOr(), "ZLN");
  EXPECT_EQ(slurp("LAST_TRC.CFG").substr(0, 4), "A49 ");
}

// F1 on the login's identifier shows the demo's help text of "_PASSIDENT"; the login goes on after.
TEST_F(StartTest, F1AtTheLoginShowsTheIdentifiersHelp) {
  script()
      .untilScreenShows("Podaj identyfikator")
      .key(term::K_F1)
      .untilScreenShows("Przykładowa instalacja zna użytkowników ADMIN i KASIA.")
      .key(term::K_ESC);
  loginAsAdmin()
      .untilScreenShows("Wybierz zestaw danych")
      .key(term::K_ENTER)
      .untilScreenShows("0 Zakończenie pracy modułu")
      .key(term::K_ESC)
      .untilScreenShows("Koniec pracy modułu TARVIK ?")
      .key('T');
  EXPECT_EQ(runProgram(rt::Value()), 0);
}

TEST_F(StartTest, MainMenuScreenShowsTitleDataSetAndInformationBox) {
  startAsAdmin().untilScreenShows("A Administracja").key(term::K_ESC).untilScreenShows("Tak  Nie").key('T');
  // The main menu is drawn before the first key is read; check it through a hot key-free look.
  EXPECT_EQ(runProgram(rt::Value()), 0);
  EXPECT_EQ(kvor::GCFGNS().textOr(), "TARY");
  EXPECT_EQ(kvor::GCFGNSS().textOr(), "TARVIK");
  EXPECT_EQ(kvor::USER_STR(), " 0");
  EXPECT_EQ(kvor::USER_SYSTEM(), 8);
  EXPECT_EQ(kvor::SETDRVRPAR(2).textOr().substr(0, 5), "Cenni");
}

TEST_F(StartTest, DecliningTheEndKeepsTheMenuOnItemZero) {
  startAsAdmin()
      .untilScreenShows("A Administracja")
      .key(term::K_ESC)
      .untilScreenShows("Tak  Nie")
      .key('N')
      .untilScreenShows("A Administracja")
      .key(term::K_ENTER)  // the cursor stands on item 0 again
      .untilScreenShows("Tak  Nie")
      .key(term::K_ENTER);
  EXPECT_EQ(runProgram(rt::Value()), 0);
}

TEST_F(StartTest, KeybArgumentFeedsOneKeyPerMenuInAnyLetterCase) {
  // "A" chooses the administration menu in the main menu, "8" the file operations in it; the third
  // menu waits for the script, which leaves every menu by Esc.
  startAsAdmin()
      .untilScreenShows("4 Odtwarzanie zbiorów")
      .key(term::K_ESC)
      .untilScreenShows("I Informacja o module")
      .key(term::K_ESC)  // "0 Powrót" of the administration menu
      .key(term::K_ESC)  // "0 Zakończenie pracy modułu"
      .untilScreenShows("Tak  Nie")
      .key('T');
  EXPECT_EQ(runProgram(rt::Value("keyb=A8")), 0);
  EXPECT_EQ(kvor::keyBuffer(), "");
}

TEST_F(StartTest, ArgumentNotBeginningWithKeybIsIgnored) {
  startAsAdmin().untilScreenShows("A Administracja").key(term::K_ESC).untilScreenShows("Tak  Nie").key('T');
  EXPECT_EQ(runProgram(rt::Value("XKEYB=A")), 0);
  EXPECT_EQ(kvor::keyBuffer(), "");
}

TEST_F(StartTest, SecondStarterCallIsFalseAndKeysAreNotReplayed) {
  tary::registerTaryRoutines();
  kvor::GCFGNS(rt::Value("TARY"));
  loginAsAdmin();
  EXPECT_TRUE(kvor::STARTER(8, {}, rt::Value("KEYB=12")));
  EXPECT_EQ(kvor::keyBuffer(), "12");
  kvor::SETKBUFFER(rt::Value(""));
  EXPECT_FALSE(kvor::STARTER(8, {}, rt::Value("KEYB=12")));
  EXPECT_EQ(kvor::keyBuffer(), "");
}

}  // namespace
}  // namespace tary::testing

namespace tary::testing {
namespace {

TEST_F(StartTest, ClerkIsRefusedAWrongPasswordThenSeesOnlyTheItemsOfLevelFive) {
  script()
      .untilScreenShows("Podaj identyfikator")
      .text(kDemoClerk)
      .key(term::K_ENTER)
      .untilScreenShows("KASIA podaj hasło")
      .text("wrong")
      .key(term::K_ENTER)
      .untilScreenShows("Podałeś błędne dane !")
      .key(term::K_ENTER)  // "Nie": another attempt
      .untilScreenShows("Podaj identyfikator")
      .key(term::K_ENTER)  // the identifier typed before is offered again
      .untilScreenShows("KASIA podaj hasło")
      .text(kDemoClerkPassword)
      .key(term::K_ENTER)
      .untilScreenShows("0 Zakończenie pracy modułu");
  const std::string main = mainMenuAtTheEnd();
  EXPECT_NE(main.find(cp("1 Obsługa cennika")), std::string::npos);
  EXPECT_EQ(main.find(cp("2 Prze")), std::string::npos);
  EXPECT_EQ(main.find(cp("3 Pobr")), std::string::npos);
  EXPECT_NE(main.find(cp("Poziom uprawnień: 5")), std::string::npos);
  EXPECT_EQ(slurp("LAST_ID.CFG"), "KASIA");
}

TEST_F(StartTest, ParameterOfAnotherTypeInTheFileEndsTheProgramAsAFatalError) {
  {
    rt::Scope scope;
    scope.declare("MEMILWAL", rt::Value("30"));
    ASSERT_EQ(os::saveMemFile(std::string(kDemoPriceDir) + "TARYMEM.MEM", "MEM*"), 0);
  }
  startAsAdmin().untilScreenShows("Parametr modułu MEMILWAL ma w zbiorze typ C zamiast N").key('K');
  try {
    runProgram(rt::Value());
    ADD_FAILURE() << "the program went on with a text in a numeric parameter";
  } catch (const kvor::ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, kvor::kExitFatalError);
  }
  EXPECT_FALSE(script().shows("A Administracja"));
  EXPECT_EQ(rt::Variables::get("MEMILWAL").numOr(0), 30);
}

TEST_F(StartTest, AdministratorChoosesTheWholesaleSetWithItsOwnParameters) {
  loginAsAdmin()
      .untilScreenShows("Cennik demonstracyjny")
      .untilScreenShows("Cennik hurtowy")
      .key(term::K_DOWN)
      .key(term::K_ENTER)
      .untilScreenShows("A Administracja");
  EXPECT_NE(row(mainMenuAtTheEnd(), 1).find("Cennik hurtowy"), std::string::npos);
  EXPECT_EQ(kvor::SETDRVRPATH("00_CEN"), "\\QZ\\TARVIKH\\");
  EXPECT_FALSE(rt::Variables::get("MEMCZYD").logicalOr(true));
}

// The demo's price list read from its file: "index position" of each item of the group, in file order.
std::vector<Member> groupMembers(const std::string& group) {
  auto t = db::Table::open(std::string(kDemoPriceDir) + "CE.DBF");
  std::vector<Member> out;
  for (t->goTop(); !t->eof(); t->skip(1))
    if (rt::TRIM(t->get(t->fieldIndex("CENNIK")).textOr()) == group)
      out.push_back({t->recNo(), std::string(t->get(t->fieldIndex("SWW")).textOr()),
                     std::string(t->get(t->fieldIndex("CENNIK")).textOr()),
                     std::string(t->get(t->fieldIndex("CENNIKPOZ")).textOr())});
  return out;
}

// Every demo item put in group A0 at the positions 0001 to 0005 (index order), no room between two;
// then C001, the last, moved before A002 (A002, B001 and B002 make room, one place each) by a child
// killed at the second record it writes: C001 at A002's place, A002 not moved yet.
void killReorderingHalfWritten() {
  ASSERT_TRUE(kvor::KVOROPEN(170, {}, "XE", nullptr, std::string(kDemoPriceDir)));
  {
    db::Table& t = kvor::workAreas().current();
    for (t.goTop(); !t.eof(); t.skip(1)) t.put(t.fieldIndex("CENNIK"), rt::Value("A0"));
    t.commit();
  }
  kvor::workAreas().closeAllExcept({});
  std::vector<Member> members = groupMembers("A0");
  ASSERT_EQ(members.size(), 5u);
  const MovePlan plan = planMove(members, {members[4].record}, members[1].record, "A0  ", false);
  ASSERT_EQ(plan.changes.size(), 4u);
  const pid_t child = fork();
  if (child == 0) {
    if (!kvor::KVOROPEN(170, {}, "H", nullptr, std::string(kDemoPriceDir))) _exit(3);
    int writes = 0;
    os::setFaultHook([&](os::FaultPoint point, const std::string& host) {
      if (point == os::FaultPoint::Write && host.ends_with("CE.DBF") && ++writes == 2)
        kill(getpid(), SIGKILL);
      return 0;
    });
    applyChanges(plan.changes);
    _exit(4);  // the kill never came
  }
  ASSERT_EQ(kvor_test::waitChild(child), -1);
  std::set<std::string> places;
  for (const Member& m : groupMembers("A0")) places.insert(m.position);
  ASSERT_EQ(places.size(), 4u) << "the kill left no item at another's place";
}

std::vector<std::string> groupRows(const std::string& group) {
  std::vector<std::string> out;
  for (const Member& m : groupMembers(group)) out.push_back(rt::TRIM(m.index) + " " + m.position);
  return out;
}

TEST_F(StartTest, AReorderingKilledHalfWrittenIsFinishedByThePlainStartOfTheProgram) {
  ASSERT_NO_FATAL_FAILURE(killReorderingHalfWritten());
  startAsAdmin().untilScreenShows("A Administracja");
  mainMenuAtTheEnd();
  EXPECT_EQ(groupRows("A0"),
            (std::vector<std::string>{"A001 0001", "A002 0003", "B001 0004", "B002 0005", "C001 0002"}));
  EXPECT_EQ(os::fileSize(std::string(kDemoPriceDir) + "CE.JRN").value, 0u);
}

TEST_F(StartTest, AReorderingWhoseItemIsHeldAtTheStartIsToldOfAndLeftForLater) {
  ASSERT_NO_FATAL_FAILURE(killReorderingHalfWritten());
  const std::vector<std::string> half = groupRows("A0");
  const uint32_t held = groupMembers("A0")[1].record;  // A002, which must still move
  kvor_test::Holder other([held] {
    db::Table* t = db::Table::open(std::string(kDemoPriceDir) + "CE.DBF").release();
    return t->lockRecord(held);
  });
  ASSERT_TRUE(other.taken());
  startAsAdmin()
      .untilScreenShows("Nie można dokończyć przerwanego ustawiania grup cennika")
      .key(term::K_ENTER);
  script().untilScreenShows("A Administracja");
  mainMenuAtTheEnd();
  other.release();
  EXPECT_EQ(groupRows("A0"), half);
  EXPECT_GT(os::fileSize(std::string(kDemoPriceDir) + "CE.JRN").value, 0u);
}

}  // namespace
}  // namespace tary::testing
