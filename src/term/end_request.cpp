#include "term/end_request.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace term {
namespace {

// Shared with the signal handler: plain data only.
volatile sig_atomic_t gRequested = 0;
volatile sig_atomic_t gReason = 0;
int gWake[2] = {-1, -1};  // the pipe written once the end is requested

bool gAnswering = false;  // the handler has started
std::function<void()>& handler() {
  static std::function<void()> h;
  return h;
}

void onEndSignal(int sig) { requestEnd(sig); }

}  // namespace

void installEndSignals() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (pipe2(gWake, O_CLOEXEC | O_NONBLOCK) != 0) gWake[0] = gWake[1] = -1;
  struct sigaction sa {};
  sa.sa_handler = onEndSignal;
  sigemptyset(&sa.sa_mask);
  // A write interrupted by the signal goes on to its end.
  sa.sa_flags = SA_RESTART;
  sigaction(SIGHUP, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void requestEnd(int reason) {
  if (gRequested) return;
  gReason = reason;
  gRequested = 1;
  if (gWake[1] >= 0) {
    char byte = 1;
    ssize_t ignored = write(gWake[1], &byte, 1);
    (void)ignored;
  }
}

bool endRequested() { return gRequested != 0; }
int endReason() { return gReason; }
int endWakeFd() { return gWake[0]; }

void setEndHandler(std::function<void()> h) { handler() = std::move(h); }

bool answerEndRequest() {
  if (!gRequested) return false;
  if (gAnswering) return true;
  gAnswering = true;
  if (!handler()) throw EndRequested{};
  handler()();
  return true;
}

void resetEndRequest() {
  gRequested = 0;
  gReason = 0;
  gAnswering = false;
  if (gWake[0] >= 0) {
    char buf[16];
    while (read(gWake[0], buf, sizeof buf) > 0) {
    }
  }
}

}  // namespace term
