/*
 * Draws into the cell grid of the current window and passes the frame composed by the window stack
 * to a callback. Drawing methods skip cells outside the grid and end in changed(), which presents
 * at once or, inside a batch, sets dirty_ for endBatch to act on. Compound operations open a
 * ScreenBatch so that their parts reach the callback as one frame.
 */
#include "term/screen.h"

#include <algorithm>

namespace term {

Screen::Screen(WindowStack& windows, std::function<void(const Frame&)> present)
    : windows_(windows), present_(std::move(present)) {}

void Screen::changed() {
  if (batchDepth_ > 0) {
    dirty_ = true;
    return;
  }
  dirty_ = false;
  if (present_) present_(windows_.compose(blink_));
}

void Screen::endBatch() {
  // A surplus call is ignored, so the depth cannot go negative.
  if (batchDepth_ == 0) return;
  // The depth is lowered first, since changed() would only set dirty_ again while it is above 0.
  if (--batchDepth_ == 0 && dirty_) changed();
}

std::string Screen::setColour(std::string_view colours) {
  std::string previous = colourText();
  windows_.current().colour = parseColourSpec(colours, windows_.current().colour);
  return previous;
}

std::string Screen::colourText() const { return colourSpecText(colour()); }

void Screen::put(int row, int col, std::string_view text, std::optional<Attr> attr) {
  CellGrid& g = windows_.current().cells();
  Attr a = resolve(attr);
  for (size_t i = 0; i < text.size(); ++i) {
    int c = col + static_cast<int>(i);
    // Clipping is per character: text put at column -2 loses its first two and the third lands in
    // column 0.
    if (g.contains(row, c)) g.at(row, c) = Cell{static_cast<uint8_t>(text[i]), a};
  }
  changed();
}

void Screen::print(int row, int col, std::string_view text, std::optional<Attr> attr) {
  ScreenBatch batch(*this);
  put(row, col, text, attr);
  // The cursor is stored unclipped and can end up beyond the last column.
  setCursor(row, col + static_cast<int>(text.size()));
}

void Screen::box(int top, int left, int bottom, int right, std::string_view frame, std::optional<Attr> attr) {
  if (bottom < top || right < left) return;
  CellGrid& g = windows_.current().cells();
  Attr a = resolve(attr);
  auto set = [&](int r, int c, char ch) {
    if (g.contains(r, c)) g.at(r, c) = Cell{static_cast<uint8_t>(ch), a};
  };
  // With exactly 8 characters the inside keeps its old content.
  if (frame.size() >= 9) {
    for (int r = top + 1; r < bottom; ++r)
      for (int c = left + 1; c < right; ++c) set(r, c, frame[8]);
  }
  if (frame.size() >= 8) {
    for (int c = left + 1; c < right; ++c) {
      set(top, c, frame[1]);
      set(bottom, c, frame[5]);
    }
    for (int r = top + 1; r < bottom; ++r) {
      set(r, right, frame[3]);
      set(r, left, frame[7]);
    }
    set(top, left, frame[0]);
    set(top, right, frame[2]);
    set(bottom, right, frame[4]);
    set(bottom, left, frame[6]);
  } else {
    // A frame shorter than 8 characters, such as the empty one from clear, blanks the whole
    // rectangle, edges included.
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) set(r, c, ' ');
  }
  changed();
}

void Screen::clear(int top, int left, int bottom, int right, std::optional<Attr> attr) {
  box(top, left, bottom, right, {}, attr);
}

void Screen::clearAll() {
  ScreenBatch batch(*this);
  clear(0, 0, maxRow(), maxCol());
  setCursor(0, 0);
}

void Screen::scroll(int top, int left, int bottom, int right, int rows, int cols) {
  CellGrid& g = windows_.current().cells();
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, g.rows() - 1);
  right = std::min(right, g.cols() - 1);
  if (bottom < top || right < left) return;
  // A shift longer than this leaves nothing to keep. For rows 2 to 5 the difference is 3:
  // scrolling by 3 still keeps one row, by 4 none.
  if ((rows == 0 && cols == 0) || std::abs(rows) > bottom - top || std::abs(cols) > right - left) {
    clear(top, left, bottom, right);
    return;
  }
  // Reading from a copy keeps source cells intact when the content moves down or right, where the
  // loop would overwrite them before their turn.
  CellGrid copy = g;
  Cell blank{' ', standard()};
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      // With rows 1 each row takes the one below it, so the text moves up and the bottom row turns
      // blank.
      int fromRow = r + rows;
      int fromCol = c + cols;
      bool inside = fromRow >= top && fromRow <= bottom && fromCol >= left && fromCol <= right;
      g.at(r, c) = inside ? copy.at(fromRow, fromCol) : blank;
    }
  }
  changed();
}

std::string Screen::save(int top, int left, int bottom, int right) const {
  const CellGrid& g = windows_.current().cells();
  std::string out;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      // Cells outside the window are saved as blanks, so the length depends on the region alone: 2
      // rows of 3 cells give 12 bytes, character then attribute.
      Cell cell = g.contains(r, c) ? g.at(r, c) : Cell{' ', standard()};
      out += static_cast<char>(cell.ch);
      out += static_cast<char>(cell.attr);
    }
  }
  return out;
}

void Screen::restore(int top, int left, int bottom, int right, std::string_view saved) {
  CellGrid& g = windows_.current().cells();
  size_t i = 0;
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      if (i + 1 >= saved.size()) {  // saved data of a smaller region: keep the rest
        changed();
        return;
      }
      if (g.contains(r, c))
        g.at(r, c) = Cell{static_cast<uint8_t>(saved[i]), static_cast<Attr>(saved[i + 1])};
      // Advances for cells outside the window too; otherwise the following cells would get the
      // wrong bytes.
      i += 2;
    }
  }
  changed();
}

std::string Screen::rowText(int row) const {
  const CellGrid& g = windows_.current().cells();
  std::string s;
  if (row < 0 || row >= g.rows()) return s;
  for (int c = 0; c < g.cols(); ++c) s += static_cast<char>(g.at(row, c).ch);
  return s;
}

Cell Screen::cellAt(int row, int col) const {
  const CellGrid& g = windows_.current().cells();
  return g.contains(row, col) ? g.at(row, col) : Cell{};
}

void Screen::setCursor(int row, int col) {
  Window& w = windows_.current();
  w.cursorRow = row;
  w.cursorCol = col;
  changed();
}

int Screen::setCursorShape(int shape) {
  Window& w = windows_.current();
  int previous = w.cursorShape;
  // Negative shapes count as 0, the hidden cursor.
  w.cursorShape = std::max(shape, 0);
  changed();
  return previous;
}

bool Screen::setBlink(bool on) {
  bool previous = blink_;
  blink_ = on;
  changed();
  return previous;
}

}  // namespace term
