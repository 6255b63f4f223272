/*
 * Turns one key press into an action on a focused field. The key is offered first to the switch
 * that leaves the field, then to the one that moves or edits, and only what both decline can be
 * typed as a character. Leaving is merely recorded in exitState, so a true return means that the
 * key was used, not that the field is done.
 */
#include "ui/get_keys.h"

#include "rt/sets.h"
#include "term/keys.h"
#include "term/terminal.h"

namespace ui {

namespace {

inline constexpr int kCtrlY = 25;  // delete to the end
inline constexpr int kCtrlU = 21;  // undo

bool applyExitKey(Get& get, int key) {
  switch (key) {
    case term::K_UP:
      get.exitState = kExitUp;
      return true;
    case term::K_DOWN:
      get.exitState = kExitDown;
      return true;
    case term::K_ENTER:
      get.exitState = kExitEnter;
      return true;
    case term::K_PGUP:
    case term::K_PGDN:
      get.exitState = kExitWrite;
      return true;
    case term::K_CTRL_HOME:
      get.exitState = kExitTop;
      return true;
    case term::K_CTRL_END:
      get.exitState = kExitBottom;
      return true;
    case term::K_ESC:
      get.undo();
      get.exitState = kExitEscape;
      return true;
    default:
      return false;
  }
}

bool applyMoveOrEdit(Get& get, int key) {
  switch (key) {
    case term::K_INS:
      rt::sets().insert = !rt::sets().insert;
      return true;
    case term::K_HOME:
      get.home();
      return true;
    case term::K_END:
      get.end();
      return true;
    case term::K_RIGHT:
      get.right();
      return true;
    case term::K_LEFT:
      get.left();
      return true;
    case term::K_CTRL_RIGHT:
      get.wordRight();
      return true;
    case term::K_CTRL_LEFT:
      get.wordLeft();
      return true;
    case term::K_BS:
      get.backspace();
      return true;
    case term::K_CTRL_BS:
      get.delWordLeft();
      return true;
    case term::K_DEL:
      get.deleteChar();
      return true;
    case term::K_CTRL_DEL:
      get.delWordRight();
      return true;
    case kCtrlY:
      get.delEnd();
      return true;
    case kCtrlU:
      get.undo();
      return true;
    default:
      return false;
  }
}

}  // namespace

bool applyEditKey(Get& get, int key) {
  if (applyExitKey(get, key) || applyMoveOrEdit(get, key)) return true;
  // Ctrl+Y (25) and Ctrl+U (21) lie below 32 as well, so they have to be matched before this test
  // sends the remaining codes back to the caller.
  if (key < 32 || key > 255) return false;
  if (get.type() == 'N' && (key == '.' || key == ',')) {
    get.toDecPos();
    return true;
  }
  get.type(static_cast<unsigned char>(key));
  // Checked after the character went in, because typeOut and rejected tell how that typing ended.
  // A rejected character never leaves the field, and without a terminal the tone is skipped.
  if (get.typeOut() && !get.rejected() && !rt::sets().confirm) {
    if (rt::sets().bell && term::hasTerminal()) term::terminal().tone(100, 1);
    get.exitState = kExitEnter;
  }
  return true;
}

}  // namespace ui
