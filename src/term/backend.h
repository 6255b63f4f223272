// Where the screen is shown and events come from: the real terminal or the head-less test back
// end.  Views never talk to a back end; the terminal layer composes frames and hands them over.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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
  // Hands the terminal to a program started in the foreground (its own modes, the normal screen),
  // first clearing that screen when asked and writing the notice (code page 852, lines ended by LF);
  // pauseReleased writes a notice there and waits for one key; resume takes the terminal back and
  // draws the last frame again.
  virtual void release(std::string_view notice, bool clear) = 0;
  virtual void pauseReleased(std::string_view notice) = 0;
  virtual void resume() = 0;
};

// A notice of code page 852 in UTF-8 with each line end written as lineEnd.
std::string noticeText(std::string_view cp852, std::string_view lineEnd);

}  // namespace term
