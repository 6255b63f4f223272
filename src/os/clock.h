// The clock the program waits on.  Nothing that waits reads the real clock directly: timed retries,
// tones and key time-outs go through this interface so that tests run them on a virtual clock.
#pragma once

#include <memory>

#include "rt/clock_source.h"

namespace os {

class Clock {
 public:
  virtual ~Clock() = default;
  // Local date and time of day.
  virtual rt::LocalDateTime now() = 0;
  // A monotonic reading in seconds, for measuring waits.
  virtual double monotonic() = 0;
  virtual void sleep(double seconds) = 0;
  // Sounds a tone; returns when its duration (in clock ticks of 1/18.2 s) has passed.
  virtual void tone(double frequency, double ticks) = 0;
};

// The clock in use (the real one unless a test installed another).
Clock& clock();
// Installs a clock (nullptr puts the real one back) and makes it the run time's time source.
void installClock(std::shared_ptr<Clock> c);
// Seconds since midnight on the clock in use, with fractions (SECONDS()).
double secondsSinceMidnight();

}  // namespace os
