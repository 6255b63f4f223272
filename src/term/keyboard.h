// The key queue: events from the back end and keys the program stuffs, filtered by the event
// mask; waits with or without a time-out (timed through the clock interface), the next key
// without removing it, the last key read, the hot-key table and the clipboard.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"
#include "term/backend.h"
#include "term/event.h"
#include "term/hot_keys.h"

namespace term {

// Event mask bits: which events a wait delivers.
enum EventMask : int {
  kMaskMove = 1,
  kMaskLeftDown = 2,
  kMaskLeftUp = 4,
  kMaskRightDown = 8,
  kMaskRightUp = 16,
  kMaskMiddle = 32,
  kMaskWheel = 64,
  kMaskKeyboard = 128,
  kMaskAll = 255,
};

class Keyboard {
 public:
  // translate turns a back end event into the program's view (window-relative mouse cells, or
  // nothing to drop it); it also sees resizes.
  Keyboard(Backend& backend, std::function<std::optional<Event>(Event)> translate);

  // Waits for a key: seconds 0 waits without limit, a positive number at most that long.
  // Returns 0 when the time ran out.  The key read becomes the last key.
  int inkey(double seconds);
  // Takes a key when one is waiting, else 0, without waiting.
  int inkey();
  // The same, with the whole event.
  Event waitEvent(double seconds);
  // Waits as inkey does but runs hot-key handlers (with the given arguments) when their keys
  // arrive and goes on waiting; returns the first key without a handler.
  int inkeyHot(double seconds, const std::vector<rt::Value>& handlerArgs = {});
  // Runs the hot-key handler of a key with the given arguments; false when the key has none.  Every
  // wait that honours hot keys runs them here.
  bool runHotKey(int key, const std::vector<rt::Value>& handlerArgs);

  // The key that a wait would return next, without removing it; 0 when none waits.
  int nextKey();
  int lastKey() const { return last_.key; }
  const Event& lastEvent() const { return last_; }

  void stuff(int key, uint8_t modifiers = 0);
  void stuff(const Event& e);
  void stuffText(std::string_view cp852);
  void clear();

  int eventMask() const { return mask_; }
  int setEventMask(int mask);

  HotKeys& hotKeys() { return hotKeys_; }

  void setClipboard(std::string cp852) { clipboard_ = std::move(cp852); }
  const std::string& clipboard() const { return clipboard_; }

 private:
  bool allowed(const Event& e) const;
  // Moves whatever the back end has ready into the queue, waiting at most timeout seconds.
  bool pull(double timeoutSeconds);
  std::optional<Event> popAllowed();
  Event take(double seconds);

  Backend& backend_;
  std::function<std::optional<Event>(Event)> translate_;
  std::deque<Event> queue_;  // events waiting to be read, oldest first
  Event last_;               // the event read last
  int mask_ = kMaskKeyboard;
  HotKeys hotKeys_;
  std::string clipboard_;  // code page 852
};

}  // namespace term
