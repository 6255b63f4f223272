#include "term/tty/tty_guard.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "term/tty/ansi_writer.h"

namespace term {
namespace {

// State shared with the signal handlers: plain data only.
int gFd = -1;
termios gSaved{};
volatile sig_atomic_t gActive = 0;
std::terminate_handler gPreviousTerminate = nullptr;
// SIGHUP and SIGTERM are not among them: they ask for an end of work (term/end_request.h).
constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE};

// Async-signal-safe: only write() and tcsetattr().
void restoreNow() {
  if (!gActive) return;
  gActive = 0;
  const char* leave = ansi::leaveProgramMode();
  ssize_t ignored = write(gFd, leave, std::strlen(leave));
  (void)ignored;
  tcsetattr(gFd, TCSAFLUSH, &gSaved);
}

void onSignal(int sig) {
  restoreNow();
  std::signal(sig, SIG_DFL);
  raise(sig);
}

void onExit() { restoreNow(); }

void onTerminate() {
  restoreNow();
  if (gPreviousTerminate) gPreviousTerminate();
  std::abort();
}

}  // namespace

bool TtyGuard::start(const std::string& setup) {
  if (gActive) return true;
  if (gFd < 0) gFd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  // Taken again (after a release) the mode saved first stays: a program run meanwhile may have left
  // the terminal in a mode of its own.
  static bool saved = false;
  if (gFd < 0 || (!saved && tcgetattr(gFd, &gSaved) != 0)) return false;
  saved = true;
  termios raw = gSaved;
  raw.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(gFd, TCSAFLUSH, &raw) != 0) return false;
  gActive = 1;
  static bool installed = false;
  if (!installed) {
    installed = true;
    std::atexit(onExit);
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    for (int s : kSignals) sigaction(s, &sa, nullptr);
    gPreviousTerminate = std::set_terminate(onTerminate);
  }
  ssize_t ignored = write(gFd, setup.data(), setup.size());
  (void)ignored;
  return true;
}

void TtyGuard::stop() { restoreNow(); }

int TtyGuard::fd() const { return gFd; }

}  // namespace term
