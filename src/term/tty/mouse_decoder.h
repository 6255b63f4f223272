// SGR mouse reports (ESC [ < button ; column ; row M or m) as the program's mouse events.
// Terminals report no double clicks, so a second press of the same button on the same cell
// within the double-click time becomes one.
#pragma once

#include <optional>

#include "term/event.h"

namespace term {

class MouseDecoder {
 public:
  static constexpr double kDoubleClickSeconds = 0.5;

  // button: the report's first number; col and row 1-based as reported; release: final 'm';
  // now: a monotonic time in seconds.
  std::optional<Event> decode(int button, int col, int row, bool release, double now);

 private:
  int lastButton_ = -1;   // button of the last press that may start a double click
  double lastTime_ = 0;   // when it was pressed
  int lastRow_ = -1;      // where
  int lastCol_ = -1;
};

}  // namespace term
