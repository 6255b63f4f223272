// The back end of tests: a virtual screen that can be read back as text and colours, and a
// script of keys, typed text, mouse events and pastes played to the program one event per read.
// A step may wait until the screen shows a text.  Timed waits pass on the clock at once.  When
// the program waits without a time-out and the script has nothing left for it, the run fails with
// ScriptExhausted, whose message holds the screen and the window stack.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "term/backend.h"

namespace term {

class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class HeadlessBackend : public Backend {
 public:
  // Script steps, played in order.
  HeadlessBackend& key(int code, uint8_t modifiers = 0);
  HeadlessBackend& text(std::string_view utf8);  // one key per character, as code page 852
  HeadlessBackend& mouse(int code, int row, int col, uint8_t modifiers = 0);  // terminal cells
  HeadlessBackend& paste(std::string_view utf8);
  // The end of work is requested from outside at this point, as SIGHUP (1) or SIGTERM (15) would, or a
  // terminal that went away (0).
  HeadlessBackend& endRequest(int reason);
  // The following steps wait until the screen shows this text somewhere on one row.
  HeadlessBackend& untilScreenShows(std::string_view utf8);
  size_t pendingSteps() const { return script_.size(); }

  // The virtual screen.
  const Frame& frame() const { return frame_; }
  std::string rowText(int row) const;   // UTF-8
  std::string rowBytes(int row) const;  // code page 852
  std::string colourAt(int row, int col) const;
  bool shows(std::string_view utf8) const;
  std::string dump() const;
  int presentCount() const { return presents_; }
  // How often the program asked for an event, waiting or not.
  int readCount() const { return reads_; }

  void present(const Frame& frame) override;
  std::optional<Event> readEvent(double timeoutSeconds) override;
  void discardPending() override {}
  // A hand-over is noted with its notice; the pause takes the next scripted key.
  void release(std::string_view notice, bool clear) override;
  void pauseReleased(std::string_view notice) override;
  void resume() override { released_ = false; }
  // What the hand-overs and pauses wrote (UTF-8, in order), and whether the terminal is handed over.
  const std::vector<std::string>& releasedNotices() const { return notices_; }
  bool released() const { return released_; }
  int pauses() const { return pauses_; }

 private:
  struct Step {
    Event event;
    std::string waitFor;  // UTF-8; when set the step is a wait, not an event
    int endReason = -1;   // 0 or more: the step requests the end of work
  };

  Frame frame_;
  int presents_ = 0;
  int reads_ = 0;
  std::deque<Step> script_;  // steps not played yet
  std::vector<std::string> notices_;
  bool released_ = false;
  int pauses_ = 0;
};

}  // namespace term
