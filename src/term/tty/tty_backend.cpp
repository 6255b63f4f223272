#include "term/tty/tty_backend.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "os/clock.h"
#include "rt/utf8_literal.h"
#include "term/end_request.h"
#include "term/keys.h"
#include "term/tty/ansi_writer.h"
#include "term/tty/terminfo_keys.h"

namespace term {

using namespace rt::utf8_literals;
namespace {

volatile sig_atomic_t gResized = 0;
void onWinch(int) { gResized = 1; }

}  // namespace

TtyBackend::TtyBackend() {
  TerminfoKeys info = loadTerminfoKeys();
  for (auto& [seq, event] : info.keys) decoder_.addSequence(seq, event);
  setup_ = ansi::enterProgramMode(info.keypadOn);
  if (!guard_.start(setup_))
    throw std::runtime_error("brak terminala (/dev/tty): program trzeba uruchomić w oknie terminala"_utf8);
  struct sigaction sa {};
  sa.sa_handler = onWinch;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  installEndSignals();
  querySize();
}

TtyBackend::~TtyBackend() { guard_.stop(); }

void TtyBackend::writeAll(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(guard_.fd(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal went away; nothing more can be shown
    done += static_cast<size_t>(n);
  }
}

void TtyBackend::querySize() {
  winsize ws{};
  if (ioctl(guard_.fd(), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    display_.setTerminalSize(ws.ws_row, ws.ws_col);
  }
}

void TtyBackend::present(const Frame& frame) {
  last_ = frame;
  writeAll(display_.render(frame));
}

bool TtyBackend::waitReadable(double seconds) {
  // The request to end wakes the wait as well as a key does.
  pollfd p[2] = {{guard_.fd(), POLLIN, 0}, {endWakeFd(), POLLIN, 0}};
  int ms = seconds < 0 ? -1 : static_cast<int>(seconds * 1000 + 0.5);
  int n = poll(p, endWakeFd() >= 0 ? 2 : 1, ms);
  if (n > 0 && (p[0].revents & (POLLHUP | POLLERR | POLLNVAL))) requestEnd(0);  // the terminal is gone
  return n > 0 && (p[0].revents & POLLIN);
}

std::optional<Event> TtyBackend::readEvent(double timeoutSeconds) {
  os::Clock& clock = os::clock();
  double deadline = clock.monotonic() + timeoutSeconds;
  for (;;) {
    if (endRequested()) return std::nullopt;
    if (gResized) {
      gResized = 0;
      querySize();
      display_.invalidate();
      present(last_);
      return keyEvent(K_RESIZE);
    }
    if (!ready_.empty()) {
      Event e = ready_.front();
      ready_.pop_front();
      // While the terminal shows the notice instead of the screen, a key would act unseen.
      if (display_.tooSmall()) continue;
      return e;
    }
    double now = clock.monotonic();
    // Bytes held after Esc are decided when nothing more came within the escape time.
    if (decoder_.waiting() && now - lastInput_ >= InputDecoder::kEscapeSeconds) {
      for (const Event& e : decoder_.timeOut(now)) ready_.push_back(e);
      continue;
    }
    double wait = timeoutSeconds < 0 ? -1 : std::max(0.0, deadline - now);
    if (decoder_.waiting()) {
      double escape = InputDecoder::kEscapeSeconds - (now - lastInput_);
      if (wait < 0 || wait > escape) wait = escape;
    }
    if (waitReadable(wait)) {
      char buf[512];
      ssize_t n = read(guard_.fd(), buf, sizeof buf);
      if (n > 0) {
        lastInput_ = clock.monotonic();
        for (const Event& e : decoder_.feed(std::string_view(buf, static_cast<size_t>(n)), lastInput_)) {
          ready_.push_back(e);
        }
      } else if (n < 0 && errno == EIO) {
        requestEnd(0);  // the terminal hung up
      }
      continue;
    }
    if (gResized || !ready_.empty()) continue;
    if (timeoutSeconds >= 0 && clock.monotonic() >= deadline) return std::nullopt;
  }
}

void TtyBackend::discardPending() {
  ready_.clear();
  char buf[512];
  while (waitReadable(0) && read(guard_.fd(), buf, sizeof buf) > 0) {
  }
  decoder_.timeOut(os::clock().monotonic());
}

void TtyBackend::release(std::string_view notice, bool clear) {
  ready_.clear();
  guard_.stop();
  if (clear) writeAll("\x1b[H\x1b[2J");
  pauseReleasedText(notice);
}

// The notice on the normal screen, in the terminal's own characters with its line ends.
void TtyBackend::pauseReleasedText(std::string_view notice) { writeAll(noticeText(notice, "\r\n")); }

void TtyBackend::pauseReleased(std::string_view notice) {
  pauseReleasedText(notice);
  termios cooked{};
  if (tcgetattr(guard_.fd(), &cooked) != 0) return;
  termios oneKey = cooked;
  oneKey.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  oneKey.c_cc[VMIN] = 1;
  oneKey.c_cc[VTIME] = 0;
  tcsetattr(guard_.fd(), TCSAFLUSH, &oneKey);
  if (waitReadable(-1)) {
    char buf[64];
    ssize_t ignored = read(guard_.fd(), buf, sizeof buf);  // a key of several bytes counts once
    (void)ignored;
  }
  tcsetattr(guard_.fd(), TCSAFLUSH, &cooked);
}

void TtyBackend::resume() {
  guard_.start(setup_);
  // Keys typed for the other program are not ours, and its screen replaced ours.
  discardPending();
  querySize();
  display_.invalidate();
  present(last_);
}

}  // namespace term
