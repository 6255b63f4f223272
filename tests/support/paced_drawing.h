// What a test of a progress drawn at its pace needs: a head-less screen that lets the test look at
// every picture sent to the terminal, and a clock on which time passes with every reading.
#pragma once

#include <functional>
#include <utility>

#include "os/virtual_clock.h"
#include "term/headless/headless_backend.h"

namespace kvor_test {

class PresentNotingBackend : public term::HeadlessBackend {
 public:
  explicit PresentNotingBackend(std::function<void(const term::HeadlessBackend&)> note)
      : note_(std::move(note)) {}
  void present(const term::Frame& frame) override {
    HeadlessBackend::present(frame);
    note_(*this);
  }

 private:
  std::function<void(const term::HeadlessBackend&)> note_;
};

// Every reading finds `tick` seconds passed since the last one.
class TickingClock : public os::VirtualClock {
 public:
  explicit TickingClock(double tick) : tick_(tick) {}
  double monotonic() override {
    advance(tick_);
    return VirtualClock::monotonic();
  }
  // The time without a tick.
  double reading() { return VirtualClock::monotonic(); }

 private:
  double tick_;
};

}  // namespace kvor_test
