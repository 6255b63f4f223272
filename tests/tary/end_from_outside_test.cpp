// The real program ended from outside (its terminal closed, SIGHUP, SIGTERM): nobody can confirm
// that end, so it saves and closes the tables, removes the login record, lets the user's row go
// and exits with its own code, at a key wait and from inside a lock wait alike.
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/start/fatal_error.h"
#include "kvor/start/program_end.h"
#include "kvor/start/shell_registry.h"
#include "rt/strings.h"
#include "start_fixture.h"
#include "support/child_holder.h"
#include "tary/program.h"
#include "term/end_request.h"
#include "term/keys.h"

namespace tary::testing {
namespace {

constexpr const char* kUsers = "\\QZ\\INSTAL\\UZYTK.DBF";
constexpr int kHookKey = 901;

class EndFromOutside : public StartTest {
 protected:
  void TearDown() override {
    forgetTheEnd();
    StartTest::TearDown();
  }
  static void forgetTheEnd() {
    term::resetEndRequest();
    kvor::resetFatalErrorHandler();
  }
  // The clerk's row in the users table.
  static uint32_t clerkRow() {
    auto t = db::Table::open(kUsers);
    for (uint32_t n = 1; n <= t->recCount(); ++n) {
      t->goTo(n);
      if (rt::TRIM(t->get(t->fieldIndex("IDENT")).textOr()) == kDemoClerk) return n;
    }
    return 0;
  }
  static std::string clerkName() {
    auto t = db::Table::open(kUsers);
    t->goTo(clerkRow());
    return rt::TRIM(t->get(t->fieldIndex("NAZWISKO")).textOr());
  }
  // Another workstation that takes the row, or only tries whether it could (letting go at once).
  static std::unique_ptr<kvor_test::Holder> holdRow(uint32_t row) {
    return std::make_unique<kvor_test::Holder>([row] {
      static std::unique_ptr<db::Table> t;
      t = db::Table::open(kUsers, db::OpenOptions{});
      return t && t->lockRecord(row);
    });
  }
  // Runs the program to its end; the end's exit code and report (-1 when it ended otherwise).
  std::pair<int, std::string> run() {
    try {
      int code = runProgram(rt::Value());
      return {code == 0 ? -1 : code, "returned"};
    } catch (const kvor::ProgramEnd& end) {
      return {end.exitCode, end.report};
    }
  }
};

// A change still in the record buffer, made where the program waits in its main menu, as a form's
// write would be when the terminal goes.
TEST_F(EndFromOutside, AtAKeyWaitTheTablesAreSavedAndTheLoginGoes) {
  struct Case {
    const char* name;
    int reason;
    const char* said;
  };
  const std::vector<Case> cases = {
      {"terminal closed", 0, "terminal"}, {"SIGHUP", SIGHUP, "SIGHUP"}, {"SIGTERM", SIGTERM, "SIGTERM"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetState();
    forgetTheEnd();
    const std::string renamed = "Zmiana " + std::to_string(c.reason);
    bool loggedDuringTheRun = false;
    term::terminal().keyboard().hotKeys().set(kHookKey, rt::makeBlock([&](rt::Args&) {
                                                loggedDuringTheRun = kvor::ISUSERLOGGED(kDemoClerk);
                                                db::Table& users = *kvor::workAreas().tableIn(3);
                                                users.goTo(clerkRow());
                                                users.put(users.fieldIndex("NAZWISKO"), rt::Value(renamed));
                                                return rt::Value();
                                              }));
    loginAsClerk().key(kHookKey).endRequest(c.reason);
    auto [code, report] = run();
    EXPECT_EQ(code, kvor::kExitEndedFromOutside);
    EXPECT_NE(report.find(c.said), std::string::npos) << report;
    EXPECT_TRUE(loggedDuringTheRun);
    EXPECT_FALSE(kvor::ISUSERLOGGED(kDemoClerk));
    EXPECT_FALSE(kvor::workAreas().used(3));
    EXPECT_EQ(clerkName(), renamed);
    auto other = holdRow(clerkRow());
    EXPECT_TRUE(other->taken());  // the row lock went with the program
  }
}

// Another workstation holds the clerk's row: the login waits for the lock, and the end asked for
// meanwhile ends that wait at once instead of after its five seconds and the refusal.
TEST_F(EndFromOutside, ALockWaitEndsAtOnce) {
  auto other = holdRow(clerkRow());
  ASSERT_TRUE(other->taken());
  clerkInTheLogin().endRequest(SIGTERM);
  const double before = clock_->monotonic();
  auto [code, report] = run();
  EXPECT_EQ(code, kvor::kExitEndedFromOutside) << report;
  EXPECT_LT(clock_->monotonic() - before, 1.0);
  EXPECT_FALSE(script().shows("Prawdopodobnie"));
  EXPECT_FALSE(kvor::ISUSERLOGGED(kDemoClerk));
}

}  // namespace
}  // namespace tary::testing
