// One window of the window stack: its own cells, cursor, colour setting, title and text tag.
// The main window is the 25 x 80 screen; dialogs open modal child windows over it.
#pragma once

#include <string>

#include "term/cell_grid.h"
#include "term/colour.h"

namespace term {

// The tag dialog windows carry, so that others can tell a dialog is current.
inline constexpr const char* kDialogTag = "ID_W_DLG";

// How a child window asks to be placed: its top left cell in the parent's cells (negative: centred
// over the parent) and its size in cells; the title bar, when asked for, is an extra row above.
struct WindowSpec {
  int row = -1;
  int col = -1;
  int rows = 10;
  int cols = 40;
  std::string title;  // code page 852
  bool titleBar = true;
  std::string tag;          // e.g. kDialogTag
  bool onTerminal = false;  // row and col are cells of the terminal, not of the parent window
};

class Window {
 public:
  Window(int rows, int cols, ColourSpec colour);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  CellGrid& cells() { return cells_; }
  const CellGrid& cells() const { return cells_; }
  int rows() const { return cells_.rows(); }
  int cols() const { return cells_.cols(); }

  // Where the cells stand on the terminal (after placement), and the title bar row if any.
  int top = 0;
  int left = 0;
  bool titleBar = false;
  std::string title;
  std::string tag;
  bool enabled = true;  // false while a modal child is open over it

  ColourSpec colour;
  int cursorRow = 0;
  int cursorCol = 0;
  int cursorShape = 1;  // 0 hidden, 1 normal, 2.. larger shapes

 private:
  CellGrid cells_;
};

}  // namespace term
