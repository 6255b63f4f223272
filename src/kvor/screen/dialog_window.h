// The stack of dialog windows: every dialog, drop-down list and pick list opens a modal child window
// of its own over the current one and closes only its own newest window.  Closing keeps the key
// that ended the dialog as the last key, so callers can test for Esc afterwards.
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"
#include "term/window.h"

namespace kvor {

// Opens a child window whose last row and column are given (so it has one more of each), at the
// cell (row, column) of the current window, centred when either is negative.  Tags it as a dialog,
// sets the colour (given text, else C_K when it exists), clears it with the cursor at 0,0.
void DLGALERTPROLOG(int row, int column, int lastRow, int lastColumn, const rt::Value& colour = {},
                    bool titleBar = true, const std::string& title = "Win KVOR");
// Closes the newest dialog window (nothing when none is open) and puts back the colour that was
// current before it opened; the last key stays what it was when the dialog ended.
void DLGALERTEPILOG();
// The steps both window stacks share (the dialogs' and the drop-down lists'): open a window over the
// current one in the given colour (else C_K) noting the colour it replaces on the stack, and close
// the newest window of the stack keeping the last key.
void openDialogWindow(std::vector<std::string>& stack, const term::WindowSpec& shape,
                      const rt::Value& colour);
void closeDialogWindow(std::vector<std::string>& stack);
// Dialog windows open now.
int dialogDepth();

// Caption arrays pass through unchanged (a hook callers run on them).
inline rt::Value PREPLABELS(const rt::Value& labels) { return labels; }
// Dialogs record no button cells, so these mouse tests never hit.
inline bool MOUSEINBTNOK(int) { return false; }
inline bool MOUSEINBTNCANCEL(int) { return false; }
// A message box of the window system; the program shows its messages in its own dialogs.
inline void MSGEXCLAMATION(const rt::Value&, const rt::Value&) {}

}  // namespace kvor
