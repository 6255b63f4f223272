/*
 * Gives the program one replaceable clock for the time of day and for waits. The clock in use is
 * shared under a mutex, and installing another also redirects the run time's time source. The
 * virtual clock does not wait: its sleeps and tones are recorded and advance a counter from which
 * its times are computed.
 */
#include "os/clock.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

#include "os/local_time.h"
#include "os/virtual_clock.h"

namespace os {

namespace {

// The real clock.  A tone only takes its time here: the terminal layer sounds it, so that nothing
// below the screen writes to the terminal.
class RealClock : public Clock {
 public:
  rt::LocalDateTime now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    auto local = localDateTime(ts.tv_sec);
    local.secondsOfDay += ts.tv_nsec / 1e9;
    return local;
  }
  double monotonic() override {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }
  void sleep(double seconds) override {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }
  void tone(double, double ticks) override { sleep(ticks / 18.2); }
};

std::mutex gMutex;
std::shared_ptr<Clock> gClock;

std::shared_ptr<Clock> realClock() {
  static auto real = std::make_shared<RealClock>();
  return real;
}

}  // namespace

// The mutex covers only the lookup; the reference stays good while that clock is installed or
// owned elsewhere.
Clock& clock() {
  std::lock_guard lock(gMutex);
  if (!gClock) gClock = realClock();
  return *gClock;
}

void installClock(std::shared_ptr<Clock> c) {
  std::lock_guard lock(gMutex);
  gClock = c ? std::move(c) : realClock();
  if (gClock == realClock()) {
    rt::setTimeSource({});
  } else {
    // The source holds its own share of the clock, so the clock lives as long as the source can
    // call it.
    rt::setTimeSource([held = gClock] { return held->now(); });
  }
}

VirtualClock::VirtualClock(rt::LocalDateTime start) : start_(start) {}

rt::LocalDateTime VirtualClock::now() {
  std::lock_guard lock(mutex_);
  double seconds = start_.secondsOfDay + elapsed_;
  // Whole days move into the date: a start at 86390 s with 20 s elapsed gives 86410, so the next
  // day at 10 s.
  auto days = static_cast<int32_t>(seconds / 86400);
  return {rt::Date{start_.date.day + days}, seconds - days * 86400.0};
}

double VirtualClock::monotonic() {
  std::lock_guard lock(mutex_);
  return elapsed_;
}

// Zero and negative requests are recorded too, but only a positive one moves the time.
void VirtualClock::sleep(double seconds) {
  std::lock_guard lock(mutex_);
  sleeps_.push_back(seconds);
  if (seconds > 0) elapsed_ += seconds;
}

void VirtualClock::tone(double frequency, double ticks) {
  std::lock_guard lock(mutex_);
  tones_.push_back({frequency, ticks});
  // A tone of 9.1 ticks adds 0.5 s.
  if (ticks > 0) elapsed_ += ticks / 18.2;
}

void VirtualClock::advance(double seconds) {
  std::lock_guard lock(mutex_);
  if (seconds > 0) elapsed_ += seconds;
}

std::vector<double> VirtualClock::sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

std::vector<VirtualClock::Tone> VirtualClock::tones() const {
  std::lock_guard lock(mutex_);
  return tones_;
}

}  // namespace os

namespace os {
double secondsSinceMidnight() { return clock().now().secondsOfDay; }
}  // namespace os
