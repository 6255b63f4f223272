// Where the screen is shown and events come from: the real terminal or the head-less test back
// end.  Views never talk to a back end; the terminal layer composes frames and hands them over.
#pragma once

#include <optional>

#include "term/event.h"
#include "term/frame.h"

namespace term {

class Backend {
 public:
  virtual ~Backend() = default;
  // Shows the frame (a back end may write only what changed since the last one).
  virtual void present(const Frame& frame) = 0;
  // The next event, waiting at most timeoutSeconds (negative: without limit, 0: do not wait);
  // nothing when the time ran out.  Mouse rows and columns are terminal cells.
  virtual std::optional<Event> readEvent(double timeoutSeconds) = 0;
  // Drops input the user typed ahead that was not read yet (emptying the key queue).
  virtual void discardPending() = 0;
};

}  // namespace term
