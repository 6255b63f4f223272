// The hot-key table: a handler (code block) per key code, run by the waits of menus, forms and
// action bars when that key arrives.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "rt/value.h"

namespace term {

class HotKeys {
 public:
  // Installs the handler (nullptr removes it); returns the handler that was there.
  rt::BlockRef set(int key, rt::BlockRef handler);
  rt::BlockRef get(int key) const;
  rt::BlockRef remove(int key) { return set(key, nullptr); }
  // Every installed key from low to high inclusive, in key order.
  std::vector<std::pair<int, rt::BlockRef>> inRange(int low, int high) const;

 private:
  std::map<int, rt::BlockRef> handlers_;  // key code -> handler
};

// Takes the handlers of the keys low..high out of the table for as long as it lives and then puts
// them back, so that a routine run from a hot key is not entered again from its own key waits.
class HotKeyPause {
 public:
  HotKeyPause(HotKeys& table, int low, int high);
  ~HotKeyPause();
  HotKeyPause(const HotKeyPause&) = delete;
  HotKeyPause& operator=(const HotKeyPause&) = delete;

 private:
  HotKeys& table_;
  std::vector<std::pair<int, rt::BlockRef>> saved_;  // the handlers taken out, by key
};

}  // namespace term
