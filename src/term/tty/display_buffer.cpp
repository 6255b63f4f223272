#include "term/tty/display_buffer.h"

#include <cstring>
#include <type_traits>

#include "rt/codepage852.h"
#include "term/tty/ansi_writer.h"

namespace term {

// Rows of cells are compared as bytes.
static_assert(std::has_unique_object_representations_v<Cell>);

void DisplayBuffer::setTerminalSize(int rows, int cols) {
  if (rows == rows_ && cols == cols_) return;
  rows_ = rows;
  cols_ = cols;
  valid_ = false;
  notice_ = false;
}

std::string DisplayBuffer::renderNotice() {
  if (notice_) return {};
  notice_ = true;
  valid_ = false;
  cursorShape_ = 0;
  std::string text =
      "Okno terminala jest za ma\xC5\x82"
      "e (" +
      std::to_string(cols_) + " x " + std::to_string(rows_) + "), program potrzebuje 80 x 25.";
  if (static_cast<int>(text.size()) > cols_ * 2) text.resize(static_cast<size_t>(cols_ > 0 ? cols_ : 0));
  return ansi::clearScreen() + ansi::moveTo(0, 0) + text + ansi::cursorShape(0);
}

std::string DisplayBuffer::render(const Frame& frame) {
  if (tooSmall()) return renderNotice();
  std::string out;
  if (!valid_ || frame.blink != shownBlink_) {
    out += ansi::clearScreen();
    notice_ = false;
  }
  bool all = !valid_ || frame.blink != shownBlink_;
  int atRow = -1;  // where the terminal's cursor is after our writes, -1 unknown
  int atCol = -1;
  int attr = -1;  // colours last set
  for (int r = 0; r < kScreenRows; ++r) {
    // Most changes touch a few rows: the others are passed over whole.
    if (!all && std::memcmp(&frame.cells.at(r, 0), &shown_.at(r, 0), sizeof(Cell) * kScreenCols) == 0)
      continue;
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& cell = frame.cells.at(r, c);
      if (!all && shown_.at(r, c) == cell) continue;
      if (atRow != r || atCol != c) out += ansi::moveTo(r, c);
      if (attr != cell.attr) {
        out += ansi::colours(cell.attr, frame.blink);
        attr = cell.attr;
      }
      rt::appendUtf8(out, rt::unicodeFromCp852(cell.ch));
      shown_.at(r, c) = cell;
      atRow = r;
      // After the last column the terminal's position is uncertain (pending wrap).
      atCol = c + 1 < kScreenCols ? c + 1 : -1;
    }
  }
  valid_ = true;
  shownBlink_ = frame.blink;
  if (frame.cursorShape != cursorShape_) {
    out += ansi::cursorShape(frame.cursorShape);
    cursorShape_ = frame.cursorShape;
  }
  if (!out.empty() || frame.cursorShape > 0) {
    if (frame.cursorShape > 0) out += ansi::moveTo(frame.cursorRow, frame.cursorCol);
  }
  return out;
}

}  // namespace term
