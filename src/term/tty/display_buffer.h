// Remembers what the terminal shows and turns a new frame into the bytes that change only the
// cells that differ (UTF-8 text with SGR colours), then places the cursor.  When the terminal is
// smaller than the screen it shows a notice instead.
#pragma once

#include <string>

#include "term/frame.h"

namespace term {

class DisplayBuffer {
 public:
  // The terminal's size; a change forgets what it showed.
  void setTerminalSize(int rows, int cols);
  // Forget what the terminal shows, so that the next frame is written whole.
  void invalidate() { valid_ = false; }
  std::string render(const Frame& frame);
  // The terminal cannot show the screen, and says so instead.
  bool tooSmall() const { return rows_ < kScreenRows || cols_ < kScreenCols; }

 private:
  std::string renderNotice();

  CellGrid shown_{kScreenRows, kScreenCols};  // cells as the terminal shows them
  bool valid_ = false;                        // shown_ is what the terminal shows
  bool shownBlink_ = false;                   // blink mode the shown cells were written in
  int rows_ = kScreenRows;                    // terminal size
  int cols_ = kScreenCols;
  int cursorShape_ = -1;  // shape the terminal shows, -1 unknown
  bool notice_ = false;   // the too-small notice is on the terminal
};

}  // namespace term
