/*
 * Keeps the open windows in stacking order and flattens them into one terminal frame. Opening
 * pushes a child that takes colour and cursor shape from the window it covers and disables that
 * window; closing pops the child and enables the one beneath. The requested place is turned into
 * terminal cells at opening, so composing only has to copy rows from the bottom window up.
 */
#include "term/window_stack.h"

#include <algorithm>

#include "rt/codepage852.h"

namespace term {

WindowStack::WindowStack() {
  windows_.push_back(std::make_unique<Window>(kScreenRows, kScreenCols, ColourSpec{}));
}

Window& WindowStack::open(const WindowSpec& shape) {
  Window& parent = current();
  int bar = shape.titleBar ? 1 : 0;
  // Cut to the terminal first, then place, then move back inside.
  int rows = std::clamp(shape.rows, 1, kScreenRows - bar);
  int cols = std::clamp(shape.cols, 1, kScreenCols);
  int outerTop;
  int outerLeft;
  if (shape.onTerminal) {
    outerTop = shape.row;
    outerLeft = shape.col;
  } else if (shape.row < 0 || shape.col < 0) {
    // The title bar counts towards the height: 10 rows with a bar over the 25-row main window give
    // (25 - 11) / 2 = 7, so the cells themselves begin at row 8.
    outerTop = parent.top + (parent.rows() - (rows + bar)) / 2;
    outerLeft = parent.left + (parent.cols() - cols) / 2;
  } else {
    outerTop = parent.top + shape.row;
    outerLeft = parent.left + shape.col;
  }
  // The sizes were cut to the screen above, so neither upper limit can fall below 0, which
  // std::clamp requires.
  outerTop = std::clamp(outerTop, 0, kScreenRows - (rows + bar));
  outerLeft = std::clamp(outerLeft, 0, kScreenCols - cols);

  auto w = std::make_unique<Window>(rows, cols, parent.colour);
  w->top = outerTop + bar;
  w->left = outerLeft;
  w->titleBar = shape.titleBar;
  w->title = shape.title;
  w->tag = shape.tag;
  w->cursorShape = parent.cursorShape;
  parent.enabled = false;
  // The vector holds pointers, so references to windows stay valid when it grows; the returned one
  // lasts until close() pops the child.
  windows_.push_back(std::move(w));
  return *windows_.back();
}

bool WindowStack::close() {
  if (windows_.size() <= 1) return false;
  windows_.pop_back();
  windows_.back()->enabled = true;
  return true;
}

namespace {

// The title bar: the window's standard colour reversed, the title centred.
void drawTitleBar(const Window& w, CellGrid& out) {
  Attr normal = w.colour.pairs[kStandard];
  Attr bar = makeAttr(background(normal), foreground(normal));
  int row = w.top - 1;
  for (int c = 0; c < w.cols(); ++c) out.at(row, w.left + c) = Cell{' ', bar};
  // Leaves a blank cell at each side: in 40 columns a long title is cut to 38 characters and
  // starts at column 1.
  std::string title = w.title.substr(0, static_cast<size_t>(std::max(0, w.cols() - 2)));
  int start = (w.cols() - static_cast<int>(title.size())) / 2;
  for (size_t i = 0; i < title.size(); ++i) {
    out.at(row, w.left + start + static_cast<int>(i)).ch = static_cast<uint8_t>(title[i]);
  }
}

}  // namespace

Frame WindowStack::compose(bool blink) const {
  Frame f;
  f.blink = blink;
  for (const auto& w : windows_) {
    if (w->titleBar && w->top > 0) drawTitleBar(*w, f.cells);
    // Every change to the screen composes the whole frame, so the part of each window row that
    // lies on the terminal is copied as one run.
    const int firstCol = std::max(0, w->left);
    const int endCol = std::min(f.cells.cols(), w->left + w->cols());
    if (firstCol < endCol) {
      // Skips rows above the terminal: with top at -2 the copy begins at the window's row 2.
      for (int r = std::max(0, -w->top); r < w->rows() && w->top + r < f.cells.rows(); ++r) {
        const Cell* from = &w->cells().at(r, firstCol - w->left);
        std::copy(from, from + (endCol - firstCol), &f.cells.at(w->top + r, firstCol));
      }
    }
    f.windows.push_back("[" + std::to_string(w->top) + "," + std::to_string(w->left) + " " +
                        std::to_string(w->rows()) + "x" + std::to_string(w->cols()) + "] title \"" +
                        rt::cp852ToUtf8(w->title) + "\" tag \"" + w->tag + "\"" +
                        (w->enabled ? "" : " disabled"));
  }
  const Window& cur = current();
  f.cursorRow = cur.top + cur.cursorRow;
  f.cursorCol = cur.left + cur.cursorCol;
  bool inside = cur.cells().contains(cur.cursorRow, cur.cursorCol);
  f.cursorShape = inside ? cur.cursorShape : 0;
  return f;
}

}  // namespace term
