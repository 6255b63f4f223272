// The stack of windows: the main screen at the bottom and the modal child windows over it.  Only
// the newest window is current; drawing and the cursor go to it, and its parent is disabled until
// it closes.  Composing lays every window over the one below to give the terminal frame.
#pragma once

#include <memory>
#include <vector>

#include "term/frame.h"
#include "term/window.h"

namespace term {

class WindowStack {
 public:
  WindowStack();

  Window& current() { return *windows_.back(); }
  const Window& current() const { return *windows_.back(); }
  Window& main() { return *windows_.front(); }
  size_t depth() const { return windows_.size(); }
  const Window& at(size_t i) const { return *windows_[i]; }

  // Opens a modal child of the current window, placed relative to it (or centred over it), moved
  // and cut so that it fits the terminal.  It starts with the parent's colour, cleared, cursor 0,0.
  Window& open(const WindowSpec& shape);
  // Closes the newest child and enables its parent; false when only the main window is left.
  bool close();

  // The terminal frame: every window over the one below, the cursor of the current one.
  Frame compose(bool blink) const;

 private:
  std::vector<std::unique_ptr<Window>> windows_;  // main window first
};

}  // namespace term
