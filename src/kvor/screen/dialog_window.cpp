#include "kvor/screen/dialog_window.h"

#include <vector>

#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "rt/variables.h"

namespace kvor {

namespace {
// The colour setting that was current when each open dialog window opened, oldest first.
std::vector<std::string>& savedColours() {
  static std::vector<std::string> stack;
  return stack;
}
}  // namespace

void openDialogWindow(std::vector<std::string>& stack, const term::WindowSpec& shape,
                      const rt::Value& colour) {
  std::string before = scr().colourText();
  term::terminal().openWindow(shape);
  stack.push_back(before);
  if (colour.isText())
    scr().setColour(colour.text());
  else if (rt::Variables::get("C_K").isText())
    scr().setColour(colourVariable("C_K"));
  scr().clearAll();
  scr().setCursor(0, 0);
}

void closeDialogWindow(std::vector<std::string>& stack) {
  if (stack.empty()) return;
  term::Event last = keys().lastEvent();
  term::terminal().closeWindow();
  scr().setColour(stack.back());
  stack.pop_back();
  if (keys().lastEvent() != last) {
    // The window system reported the close as a key: put the dialog's own last key back.
    keys().clear();
    keys().stuff(last);
    keys().inkey();
  }
}

void DLGALERTPROLOG(int row, int column, int lastRow, int lastColumn, const rt::Value& colour, bool titleBar,
                    const std::string& title) {
  term::WindowSpec shape;
  shape.row = row < 0 || column < 0 ? -1 : row;
  shape.col = row < 0 || column < 0 ? -1 : column;
  shape.rows = lastRow + 1;
  shape.cols = lastColumn + 1;
  shape.title = title;
  shape.titleBar = titleBar;
  shape.tag = term::kDialogTag;
  openDialogWindow(savedColours(), shape, colour);
}

void DLGALERTEPILOG() { closeDialogWindow(savedColours()); }

int dialogDepth() { return static_cast<int>(savedColours().size()); }

}  // namespace kvor
