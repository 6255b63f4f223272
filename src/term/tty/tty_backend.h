// The real terminal: frames written as the differences to what the terminal shows, events read
// from /dev/tty in raw mode and decoded, resizes noticed through SIGWINCH.
#pragma once

#include <deque>
#include <memory>

#include "term/backend.h"
#include "term/tty/display_buffer.h"
#include "term/tty/input_decoder.h"
#include "term/tty/tty_guard.h"

namespace term {

class TtyBackend : public Backend {
 public:
  // Takes over the controlling terminal; throws std::runtime_error when there is none.
  TtyBackend();
  ~TtyBackend() override;
  TtyBackend(const TtyBackend&) = delete;
  TtyBackend& operator=(const TtyBackend&) = delete;

  void present(const Frame& frame) override;
  std::optional<Event> readEvent(double timeoutSeconds) override;
  void discardPending() override;
  void release(std::string_view notice, bool clear) override;
  void pauseReleased(std::string_view notice) override;
  void resume() override;

 private:
  void writeAll(const std::string& bytes);
  void querySize();
  bool waitReadable(double seconds);
  void pauseReleasedText(std::string_view notice);

  TtyGuard guard_;
  std::string setup_;  // the modes the program switches on, again after a release
  DisplayBuffer display_;
  InputDecoder decoder_;
  std::deque<Event> ready_;  // decoded events not handed out yet
  Frame last_;               // the frame last presented, for redraws after a resize
  double lastInput_ = 0;     // monotonic time of the last bytes read
};

}  // namespace term
