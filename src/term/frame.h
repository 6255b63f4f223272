// What a back end presents: the composed cells of the screen with the cursor, plus a short
// description of the open windows (for failure reports of the head-less back end).
#pragma once

#include <string>
#include <vector>

#include "term/cell_grid.h"

namespace term {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

struct Frame {
  CellGrid cells{kScreenRows, kScreenCols};
  int cursorRow = 0;
  int cursorCol = 0;
  int cursorShape = 0;               // 0 hidden
  bool blink = false;                // "*" backgrounds are plain ones (never sent blinking) instead of bright
  std::vector<std::string> windows;  // one line per open window, main window first
};

}  // namespace term
