// A clock for tests: time stands still except through sleep, tone and advance, and every sleep and
// tone is recorded for the test to inspect.
#pragma once

#include <mutex>
#include <vector>

#include "os/clock.h"

namespace os {

class VirtualClock : public Clock {
 public:
  struct Tone {
    double frequency;
    double ticks;
  };
  // Starts at the given local date and second of the day.
  explicit VirtualClock(rt::LocalDateTime start = {rt::Date{2451545}, 0});

  rt::LocalDateTime now() override;
  double monotonic() override;
  void sleep(double seconds) override;
  void tone(double frequency, double ticks) override;
  void advance(double seconds);

  std::vector<double> sleeps() const;
  std::vector<Tone> tones() const;

 private:
  mutable std::mutex mutex_;
  rt::LocalDateTime start_;  // the reading at construction
  double elapsed_ = 0;       // seconds passed since then
  std::vector<double> sleeps_;
  std::vector<Tone> tones_;
};

}  // namespace os
