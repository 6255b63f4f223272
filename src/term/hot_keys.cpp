/*
 * Keeps at most one handler per key code in an ordered map, and lets a pause object lift a range
 * of them out until its destructor puts them back.
 */
#include "term/hot_keys.h"

namespace term {

rt::BlockRef HotKeys::set(int key, rt::BlockRef handler) {
  rt::BlockRef previous = get(key);
  if (handler) {
    handlers_[key] = std::move(handler);
  } else {
    // Erasing instead of storing null keeps inRange to keys that have a handler.
    handlers_.erase(key);
  }
  return previous;
}

rt::BlockRef HotKeys::get(int key) const {
  auto it = handlers_.find(key);
  return it == handlers_.end() ? nullptr : it->second;
}

std::vector<std::pair<int, rt::BlockRef>> HotKeys::inRange(int low, int high) const {
  std::vector<std::pair<int, rt::BlockRef>> out;
  for (auto it = handlers_.lower_bound(low); it != handlers_.end() && it->first <= high; ++it)
    out.push_back(*it);
  return out;
}

HotKeyPause::HotKeyPause(HotKeys& table, int low, int high)
    : table_(table), saved_(table.inRange(low, high)) {
  for (const auto& [key, handler] : saved_) table_.remove(key);
}

HotKeyPause::~HotKeyPause() {
  // Replaces a handler set on the same key in the meantime.
  for (const auto& [key, handler] : saved_) table_.set(key, handler);
}

}  // namespace term
