#include "os/waiting_lock.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <thread>

#include "os/lock_range.h"

namespace os {

namespace {

using Steady = std::chrono::steady_clock;

// The kernel has no timed lock wait: a timer interrupts the blocked wait when the budget is spent,
// and again every slice after that, so a tick that came just before the wait began is followed by
// another.
constexpr double kSlice = 0.01;
// Where no timer can be had (the signal taken or blocked), the lock is tried again after this pause.
constexpr double kFallbackPause = 0.0002;

constexpr double kLongestWait = 86400;

int wakeSignal() { return SIGRTMIN + 7; }

void woken(int) {}

// The wake-up handler, installed once per process (children inherit it); false when the signal
// already has another handler, which must not be replaced.
bool handlerReady() {
  static const bool ready = [] {
    struct sigaction old {};
    if (sigaction(wakeSignal(), nullptr, &old) != 0) return false;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == woken) return true;
    if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) return false;
    struct sigaction sa {};
    sa.sa_handler = woken;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;  // no SA_RESTART: the interrupted wait must come back to look at the clock
    return sigaction(wakeSignal(), &sa, nullptr) == 0;
  }();
  return ready;
}

// The process's id, kept by a fork handler instead of asked of the kernel at every wait (a timer
// made before a fork belongs to the parent alone).
std::atomic<pid_t> gProcess{0};

void forked() { gProcess = getpid(); }

pid_t currentProcess() {
  static const bool watching = [] {
    gProcess = getpid();
    return pthread_atfork(nullptr, nullptr, forked) == 0;
  }();
  return watching ? gProcess.load() : getpid();
}

timespec timespecOf(double seconds) {
  const double whole = std::floor(seconds);
  return {static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)};
}

// The timer that interrupts this thread's blocked wait.
class WakeTimer {
 public:
  WakeTimer() = default;
  ~WakeTimer() {
    if (made_ && owner_ == currentProcess()) timer_delete(id_);
  }
  WakeTimer(const WakeTimer&) = delete;
  WakeTimer& operator=(const WakeTimer&) = delete;

  // Starts ticking after `first` seconds, then every slice; false when no tick can reach the thread.
  bool start(double first) {
    if (!ready()) return false;
    sigset_t blocked;
    if (pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigismember(&blocked, wakeSignal()))
      return false;
    itimerspec t{};
    t.it_value = timespecOf(std::max(first, 1e-6));
    t.it_interval = timespecOf(kSlice);
    return timer_settime(id_, 0, &t, nullptr) == 0;
  }
  void stop() {
    itimerspec t{};
    (void)timer_settime(id_, 0, &t, nullptr);
  }

 private:
  bool ready() {
    // A child made by fork has none of its parent's timers: it makes its own.
    if (made_ && owner_ == currentProcess()) return true;
    made_ = false;
    if (!handlerReady()) return false;
    sigevent ev{};
    ev.sigev_notify = SIGEV_THREAD_ID;
    ev.sigev_signo = wakeSignal();
    ev._sigev_un._tid = gettid();
    if (timer_create(CLOCK_MONOTONIC, &ev, &id_) != 0) return false;
    made_ = true;
    owner_ = currentProcess();
    return true;
  }

  timer_t id_{};
  bool made_ = false;
  pid_t owner_ = 0;
};

thread_local WakeTimer tWakeTimer;

bool refused(int e) { return e == EAGAIN || e == EACCES; }

double secondsLeft(Steady::time_point deadline) {
  return std::chrono::duration<double>(deadline - Steady::now()).count();
}

// Takes one range, waiting in the kernel until the deadline.
int claim(int fd, struct flock fl, Steady::time_point deadline) {
  if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return dos::kOk;
  if (!refused(errno)) return dosCodeFromErrno(errno);
  bool ticking = false;
  int code = dos::kLock;
  for (double left = secondsLeft(deadline); left > 0; left = secondsLeft(deadline)) {
    if (!ticking) ticking = tWakeTimer.start(left);
    if (!ticking) {
      std::this_thread::sleep_for(std::chrono::duration<double>(std::min(left, kFallbackPause)));
      if (fcntl(fd, F_OFD_SETLK, &fl) == 0) return dos::kOk;
      if (!refused(errno)) return dosCodeFromErrno(errno);
      continue;
    }
    if (fcntl(fd, F_OFD_SETLKW, &fl) == 0) {
      code = dos::kOk;
      break;
    }
    if (errno != EINTR) {
      code = dosCodeFromErrno(errno);
      break;
    }
  }
  if (ticking) tWakeTimer.stop();
  return code;
}

// The lowest byte of [from, end) that another opener holds against a lock of this type, and the end
// of that holder's range within [from, end): 1 when found, 0 when nothing is held there, or the
// negated DOS code of a failed query.  The kernel names one conflicting holder, not the lowest, so
// the part below each holder found is asked again.
int lowestHolder(int fd, short type, uint64_t from, uint64_t end, uint64_t& start, uint64_t& stop) {
  int found = 0;
  for (uint64_t limit = end; limit > from;) {
    struct flock probe = lockRange(type, from, limit - from);
    if (fcntl(fd, F_OFD_GETLK, &probe) != 0) return -dosCodeFromErrno(errno);
    if (probe.l_type == F_UNLCK) break;
    const uint64_t s = std::max<uint64_t>(uint64_t(probe.l_start), from);
    start = s;
    stop = probe.l_len == 0 ? end : std::min<uint64_t>(end, uint64_t(probe.l_start) + uint64_t(probe.l_len));
    found = 1;
    limit = s;
  }
  return found;
}

// Takes [offset, offset + length) from its low end; [offset, had) is ours at every step.
int claimRange(int fd, short type, uint64_t offset, uint64_t length, Steady::time_point deadline) {
  const uint64_t end = offset + length;
  uint64_t had = offset;
  auto fail = [&](int code) {
    if (had > offset) {
      struct flock back = lockRange(F_UNLCK, offset, had - offset);
      (void)fcntl(fd, F_OFD_SETLK, &back);
    }
    return code;
  };
  while (had < end) {
    struct flock rest = lockRange(type, had, end - had);
    if (fcntl(fd, F_OFD_SETLK, &rest) == 0) return dos::kOk;
    if (!refused(errno)) return fail(dosCodeFromErrno(errno));
    if (secondsLeft(deadline) <= 0) return fail(dos::kLock);
    uint64_t start = 0, stop = 0;
    const int found = lowestHolder(fd, type, had, end, start, stop);
    if (found < 0) return fail(-found);
    if (found == 0) continue;  // the holders let go meanwhile: the rest is tried again
    if (start > had) {
      struct flock free = lockRange(type, had, start - had);
      if (fcntl(fd, F_OFD_SETLK, &free) != 0) {
        if (refused(errno)) continue;  // taken meanwhile: look again
        return fail(dosCodeFromErrno(errno));
      }
      had = start;
    }
    if (const int code = claim(fd, lockRange(type, start, stop - start), deadline); code != dos::kOk)
      return fail(code);
    had = stop;
  }
  return dos::kOk;
}

}  // namespace

int lockWaiting(File& file, uint64_t offset, uint64_t length, bool exclusive, double seconds) {
  // NaN waits no more than nothing; a budget past a day is a day (the deadline must not overflow).
  if (!(seconds > 0) || length == 0) return file.lock(offset, length, exclusive);
  seconds = std::min(seconds, kLongestWait);
  if (!file.isOpen()) return noteError(dos::kInvalidHandle);
  const auto deadline =
      Steady::now() + std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
  const short type = exclusive ? F_WRLCK : F_RDLCK;
  const int fd = file.descriptor();
  const int code = length == 1 ? claim(fd, lockRange(type, offset, 1), deadline)
                               : claimRange(fd, type, offset, length, deadline);
  return noteError(code);
}

}  // namespace os
