// Sizing of a dialog window: the message lines above and the content (buttons, a list or a form)
// below, and the opening of that window with the message written in it.  All sizes are cells.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"

namespace kvor {

// The widest text or content of a dialog: the desktop's width less this many columns.
inline constexpr int kDialogMargin = 9;

// What the box is asked to hold: the fields set by name, the content added with withChoices or
// withForm.
struct AlertBoxRequest {
  rt::Value text;           // message lines separated by ";"
  bool hasChoices = false;  // buttons or a list below the text
  bool form = false;        // an input form below the text
  int contentRows = 0;      // rows the content needs
  int contentWidth = 0;     // columns the content needs
  std::string footer;       // one line just above the content
  bool trim = true;         // lines trimmed
  int alignment = 0;        // 0 centred, 1 right, 2 left
  bool titleBar = true;

  // Buttons or a list of this many rows and columns below the text.
  AlertBoxRequest& withChoices(int rows, int width) {
    hasChoices = true;
    contentRows = rows;
    contentWidth = width;
    return *this;
  }
  // An input form of this many rows and columns below the text.
  AlertBoxRequest& withForm(int rows, int width) {
    form = true;
    contentRows = rows;
    contentWidth = width;
    return *this;
  }
};

// Where everything goes, counted inside the window.
struct AlertBoxLayout {
  std::vector<std::string> lines;   // message lines, each already aligned to textWidth
  int textWidth = 0;                // inner width T
  int gap = 0;                      // rows between text and content
  int contentRows = 0;              // content rows after the height limits
  int lastRow = 0, lastColumn = 0;  // the window's last row and column numbers
  int contentTop = 0, contentLeft = 0, contentBottom = 0, contentRight = 0;
};

// The layout for a desktop of the given size whose current screen's last row is screenLastRow.
AlertBoxLayout layoutAlertBox(const AlertBoxRequest& request, int desktopRows, int desktopColumns,
                              int screenLastRow);

// Sizes and opens the dialog window at (row, column) (negative: centred), writes the message lines
// and the footer and returns the layout; the window stays open until DLGALERTEPILOG.
AlertBoxLayout MYALERTBOX(const AlertBoxRequest& request, int row = -1, int column = -1);

}  // namespace kvor
