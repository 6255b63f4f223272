// The end of work asked for from outside: a signal only notes it and wakes the terminal's wait, and
// the key waits answer it by running the program's handler once.
#include "term/end_request.h"

#include <poll.h>

#include <csignal>

#include "headless_fixture.h"
#include "term/keys.h"

namespace {

using namespace term;

struct HandlerRan {};

class EndRequestTest : public HeadlessTerminal {
 protected:
  void TearDown() override {
    setEndHandler(nullptr);
    resetEndRequest();
    HeadlessTerminal::TearDown();
  }
};

TEST_F(EndRequestTest, SignalOnlyNotesTheRequestAndWakesTheWait) {
  installEndSignals();
  for (int sig : {SIGHUP, SIGTERM}) {
    SCOPED_TRACE(sig);
    resetEndRequest();
    pollfd wake{endWakeFd(), POLLIN, 0};
    ASSERT_GE(wake.fd, 0);
    EXPECT_EQ(poll(&wake, 1, 0), 0);
    ASSERT_FALSE(endRequested());
    raise(sig);  // the process goes on: nothing but the note happens in the handler
    EXPECT_TRUE(endRequested());
    EXPECT_EQ(endReason(), sig);
    EXPECT_EQ(poll(&wake, 1, 0), 1);
  }
  // Later signals keep the first reason.
  raise(SIGHUP);
  EXPECT_EQ(endReason(), SIGTERM);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigaction(SIGHUP, &dfl, nullptr);
  sigaction(SIGTERM, &dfl, nullptr);
}

TEST_F(EndRequestTest, KeyWaitsRunTheHandlerOnceAndAnswerEscWhileItRuns) {
  int runs = 0;
  int answerInside = -1;
  setEndHandler([&] {
    ++runs;
    answerInside = keys().inkey(0);  // a dialog of the way out must not wait for anyone
    throw HandlerRan{};
  });
  keys().stuff('x');
  script_->key('a').endRequest(SIGTERM);
  EXPECT_EQ(keys().inkey(0), 'x');
  EXPECT_EQ(keys().inkey(0), 'a');
  EXPECT_THROW(keys().inkey(0), HandlerRan);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(answerInside, K_ESC);
  EXPECT_EQ(keys().inkey(5), K_ESC);
  EXPECT_EQ(keys().nextKey(), 0);
  EXPECT_EQ(keys().inkey(), 0);
  EXPECT_EQ(runs, 1);
  keys().clear();
  script_->key(term::K_ENTER);
  EXPECT_EQ(keys().inkey(), 0);  // nothing is read from the terminal any more
  resetEndRequest();
  EXPECT_EQ(keys().inkey(), K_ENTER);
}

TEST_F(EndRequestTest, WithoutAHandlerTheWaitThrows) {
  script_->endRequest(0);
  EXPECT_THROW(keys().inkey(0), EndRequested);
  EXPECT_EQ(endReason(), 0);
}

}  // namespace
