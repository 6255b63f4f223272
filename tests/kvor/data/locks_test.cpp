// Record locks, appends and the reuse of deleted records, against other workstations (other opens
// and other processes) and on the virtual clock.
#include "kvor/data/locks.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "data_fixture.h"
#include "kvor/data/timed_retry.h"
#include "kvor/screen/draw.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "support/child_holder.h"
#include "term/headless/headless_backend.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace kvor {
namespace {

using kvor_test::Holder;
using testing::DataTest;

// A clock whose tones take no time, as a tone that does not block would: the pause must still pass.
class SilentToneClock : public os::VirtualClock {
 public:
  void tone(double frequency, double) override { heard.push_back(frequency); }
  std::vector<double> heard;
};

class Locks : public DataTest {
 protected:
  void SetUp() override {
    DataTest::SetUp();
    term::installTerminal(std::make_unique<term::HeadlessBackend>());
    makeTable("DEMO.DBF", {{"CODE", 'C', 5, 0}, {"PRICE", 'N', 10, 2}, {"NOTE", 'M', 10, 0}},
              {{rt::Value("AAA")}, {rt::Value("BBB")}});
    ASSERT_TRUE(DBFOPEN(demo(), ""));
  }
  void TearDown() override {
    rt::Variables::releaseGlobal("PRNTR");
    DataTest::TearDown();
  }
  term::HeadlessBackend& screen() { return dynamic_cast<term::HeadlessBackend&>(term::terminal().backend()); }
  db::Table& table() { return workAreas().current(); }
  // Another workstation: a second open of the same table in this process.
  std::unique_ptr<db::Table> other() { return db::Table::open("\\DATA\\DEMO.DBF"); }
  [[noreturn]] static void appendInChild(char id, int count);
  // Run in another process: opens the table and locks its first record.
  static bool lockFirst() {
    static std::unique_ptr<db::Table> t;
    t = db::Table::open("\\DATA\\DEMO.DBF");
    return t && t->lockRecord(1);
  }
};

TEST_F(Locks, TheCountdownTriesElevenTimesWithTenPausesBetween) {
  std::vector<std::string> shown;
  auto busy = [&] {
    shown.push_back(rt::RTRIM(rt::LTRIM(scr().rowText(scr().maxRow()))));
    return false;
  };
  EXPECT_FALSE(LOOPTIMEOUTED(busy, 5, "Czekam", "Nie", false));
  ASSERT_EQ(shown.size(), 11u);
  EXPECT_EQ(shown[1], "Czekam (5.0 s., ESC-rezygnacja)");
  EXPECT_EQ(shown[2], "Czekam (4.5 s., ESC-rezygnacja)");
  EXPECT_EQ(shown[10], "Czekam (0.5 s., ESC-rezygnacja)");
  auto tones = clock_->tones();
  ASSERT_EQ(tones.size(), 10u);
  EXPECT_EQ(tones[0].frequency, 200);
  EXPECT_DOUBLE_EQ(tones[0].ticks, 5.1);
  EXPECT_NEAR(clock_->monotonic(), 10 * kRetryPauseSeconds, 1e-9);
  EXPECT_EQ(scr().rowText(scr().maxRow()).find("Czekam"), std::string::npos);  // the line came back
}

TEST_F(Locks, ThePauseIsAWaitOnTheClockEvenWhenTheToneTakesNoTime) {
  auto silent = std::make_shared<SilentToneClock>();
  os::installClock(silent);
  int tries = 0;
  EXPECT_FALSE(LOOPTIMEOUTED([&] { return ++tries, false; }, 1, "w", "f", false));
  EXPECT_EQ(tries, 3);
  EXPECT_EQ(silent->heard, std::vector<double>(2, 200));
  EXPECT_NEAR(silent->monotonic(), 2 * kRetryPauseSeconds, 1e-9);
}

TEST_F(Locks, EscEndsTheWaitAtTheNextRoundAndOtherKeysAreDropped) {
  struct Case {
    const char* name;
    int key;
    int tries;
  } cases[] = {{"Esc", 27, 1}, {"a letter", 'x', 11}};
  for (const Case& c : cases) {
    keys().clear();
    keys().stuff(c.key);
    int tries = 0;
    EXPECT_FALSE(LOOPTIMEOUTED([&] { return ++tries, false; }, 5, "w", "f", false)) << c.name;
    EXPECT_EQ(tries, c.tries) << c.name;
  }
}

TEST_F(Locks, TheQuestionStartsTheCountAgainOrGivesUpAfterOneMoreTry) {
  auto held = other();
  ASSERT_TRUE(held->lockRecord(1));
  table().goTo(1);
  // "Ponowić dostęp" (Enter) the first time, "Rezygnacja" (Esc) the second.
  screen().untilScreenShows("Rekord chwilowo niedostępny").key(13);
  screen().untilScreenShows("Rekord chwilowo niedostępny").key(27);
  EXPECT_FALSE(LOCKREC(true));
  EXPECT_EQ(clock_->tones().size(), 20u);
  EXPECT_EQ(screen().pendingSteps(), 0u);
  held->unlockAll();
  EXPECT_TRUE(LOCKREC(true));
}

TEST_F(Locks, ALockHeldByAnotherProcessIsRefusedThenGranted) {
  rt::Variables::assign("PRNTR", rt::Value(0));
  {
    Holder holder(lockFirst);
    ASSERT_TRUE(holder.taken());
    table().goTo(1);
    EXPECT_FALSE(LOCKREC());
    EXPECT_FALSE(LOCKFILE());
    table().goTo(2);
    EXPECT_TRUE(LOCKREC());
  }
  table().goTo(1);
  EXPECT_TRUE(LOCKREC());
  EXPECT_TRUE(table().isLocked(1));
  EXPECT_FALSE(table().isLocked(2));
}

// A clock that notes the message line at every pause of the countdown.
class LineNotingClock : public os::VirtualClock {
 public:
  void tone(double frequency, double ticks) override {
    lines.push_back(rt::RTRIM(rt::LTRIM(scr().rowText(scr().maxRow()))));
    os::VirtualClock::tone(frequency, ticks);
  }
  std::vector<std::string> lines;
};

TEST_F(Locks, TheScreenIsTouchedOnlyWhenALockHasToWait) {
  rt::Variables::assign("PRNTR", rt::Value(1));
  auto clock = std::make_shared<LineNotingClock>();
  os::installClock(clock);
  Holder holder(lockFirst);
  ASSERT_TRUE(holder.taken());
  scr().put(scr().maxRow(), 0, "Linia komunikatu");
  const int presents = screen().presentCount();
  table().goTo(2);
  EXPECT_TRUE(LOCKREC());
  EXPECT_EQ(screen().presentCount(), presents);  // granted at once: nothing drawn
  EXPECT_TRUE(clock->lines.empty());

  table().goTo(1);
  EXPECT_FALSE(LOCKREC());
  const std::string waiting = "Proszę czekać na dostęp do rekordu z "_cp852 + workAreas().alias();
  EXPECT_EQ(clock->lines, (std::vector<std::string>{waiting + " (1.0 s., ESC-rezygnacja)",
                                                    waiting + " (0.5 s., ESC-rezygnacja)"}));
  EXPECT_EQ(rt::RTRIM(scr().rowText(scr().maxRow())), "Linia komunikatu");  // the line came back
}

TEST_F(Locks, ARecordDeletedElsewhereWhileWeWaitedIsRefusedAfterTheLock) {
  table().goTo(1);
  ASSERT_FALSE(table().deleted());
  auto elsewhere = other();
  elsewhere->goTo(1);
  ASSERT_TRUE(elsewhere->lockRecord(1));
  elsewhere->markDeleted();
  elsewhere->unlockAll();
  EXPECT_FALSE(LOCKREC(false, true));
  EXPECT_FALSE(table().isLocked(1));
  EXPECT_TRUE(LOCKREC(false, false));  // without the deleted test the lock is taken
}

TEST_F(Locks, RemovedRecordsAreBlankAndReusedFirst) {
  table().goTo(2);
  ASSERT_TRUE(REMOVEREC());
  table().unlockAll();
  table().goTo(2);
  EXPECT_TRUE(table().deleted());
  EXPECT_EQ(table().get(0).text(), "     ");
  ASSERT_TRUE(ADDRECALL());
  EXPECT_EQ(table().recNo(), 2u);
  EXPECT_FALSE(table().deleted());
  EXPECT_EQ(table().recCount(), 2u);
  EXPECT_TRUE(rt::sets().deleted);  // the setting came back
}

TEST_F(Locks, ReuseSkipsARecordLockedElsewhereAndStopsAtALiveOne) {
  for (uint32_t r : {1u, 2u}) {
    table().goTo(r);
    ASSERT_TRUE(REMOVEREC(false, false, true));
  }
  table().unlockAll();
  auto elsewhere = other();
  ASSERT_TRUE(elsewhere->lockRecord(1));
  ASSERT_TRUE(ADDRECALL());
  EXPECT_EQ(table().recNo(), 2u);  // the second blank record, the first being locked elsewhere
  table().put(0, rt::Value("NEW"));
  table().unlockAll();
  elsewhere->unlockAll();
  // Another workstation reuses record 1: our next append finds no deleted record left and adds one.
  elsewhere->goTo(1);
  ASSERT_TRUE(elsewhere->lockRecord(1));
  elsewhere->recall();
  elsewhere->put(0, rt::Value("ELSE"));
  elsewhere->unlockAll();
  ASSERT_TRUE(ADDRECALL());
  EXPECT_EQ(table().recNo(), 3u);
}

TEST_F(Locks, ARecordReusedElsewhereBetweenTheLookAndTheLockIsNotTakenAgain) {
  table().goTo(1);
  ASSERT_TRUE(REMOVEREC());
  table().unlockAll();
  // Another workstation reuses record 1 right after our search has read it as deleted: the move's
  // relation to a second area runs the other workstation's step.
  static std::unique_ptr<db::Table> elsewhere;
  static bool armed;
  armed = false;
  rt::defineRoutine(
      "OTHERREUSES",
      [](rt::Args&) {
        if (armed && elsewhere && elsewhere->lockRecord(1)) {
          elsewhere->goTo(1);
          elsewhere->recall();
          elsewhere->put(0, rt::Value("ELSE"));
          elsewhere->unlockAll();
          elsewhere.reset();
        }
        return rt::Value(0);
      },
      rt::kRoutinePure);
  makeTable("SIDE.DBF", {{"X", 'C', 1, 0}}, {});
  ASSERT_TRUE(workAreas().use(31, "\\DATA\\SIDE.DBF", "SIDE"));
  workAreas().select(30);
  workAreas().setRelation(31, "OTHERREUSES()");
  elsewhere = other();
  armed = true;
  ASSERT_TRUE(ADDRECALL());
  workAreas().clearRelation();
  EXPECT_EQ(elsewhere, nullptr);  // the other workstation did reuse it
  EXPECT_EQ(table().recNo(), 3u);
  table().put(0, rt::Value("OURS"));
  table().commit();
  table().goTo(1);
  EXPECT_EQ(table().get(0).text(), "ELSE ");
}

// Appends CODE values "<id><n>" through ADDRECALL, each written and released; exits non-zero when an
// append failed.
void Locks::appendInChild(char id, int count) {
  os::installClock(nullptr);
  int failures = 0;
  if (!DBFOPEN(demo(), "")) _exit(9);
  for (int n = 0; n < count; ++n) {
    if (!ADDRECALL()) {
      ++failures;
      continue;
    }
    db::Table& t = workAreas().current();
    t.put(0, rt::Value(std::string(1, id) + std::to_string(n)));
    t.commit();
    t.unlockAll();
  }
  workAreas().closeAllExcept({});
  _exit(failures == 0 ? 0 : 1);
}

TEST_F(Locks, TwoProcessesAppendingAtOnceLoseNothingAndWriteNothingTwice) {
  // Twenty blank deleted records at the top for both to reuse.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(ADDREC());
  for (uint32_t r = 1; r <= table().recCount(); ++r) {
    table().goTo(r);
    ASSERT_TRUE(REMOVEREC(false, false, true));
  }
  table().commit();
  workAreas().closeAllExcept({});
  ERASECHECKED();
  term::installTerminal(std::make_unique<term::HeadlessBackend>());  // no screen traffic in children

  const int each = 30;
  pid_t a = fork();
  if (a == 0) appendInChild('A', each);
  pid_t b = fork();
  if (b == 0) appendInChild('B', each);
  ASSERT_EQ(kvor_test::waitChild(a), 0);
  ASSERT_EQ(kvor_test::waitChild(b), 0);

  auto t = db::Table::open("\\DATA\\DEMO.DBF", db::OpenOptions{false, false});
  std::multiset<std::string> codes;
  for (uint32_t r = 1; r <= t->recCount(); ++r) {
    t->goTo(r);
    if (!t->deleted()) codes.insert(rt::RTRIM(t->get(0).text()));
  }
  EXPECT_EQ(codes.size(), 2u * each);
  for (char id : {'A', 'B'})
    for (int n = 0; n < each; ++n)
      EXPECT_EQ(codes.count(std::string(1, id) + std::to_string(n)), 1u) << id << n;
  EXPECT_LE(t->recCount(), 22u + 2 * each - 20);
}

}  // namespace
}  // namespace kvor
