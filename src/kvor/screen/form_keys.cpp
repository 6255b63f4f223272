// How a key read in an ordinary field of a form is applied (GETAPPLYKEY).
#include <string>

#include "kvor/base/upward_calls.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "term/keys.h"

namespace kvor {

namespace {

inline constexpr int kCtrlY = 25;  // delete to the end
inline constexpr int kCtrlU = 21;  // undo

// Esc, the reverse double click and a press on a register's cancel area all leave the same way: the
// field's value is put back and Esc becomes the last key read.
void leaveByEscape(ui::Get& field) {
  field.undo();
  field.exitState = ui::kExitEscape;
  keys().clear();
  keys().stuff(term::K_ESC);
  keys().inkey();
}

// A click on the field's own row moves the cursor a step at a time towards the clicked column.
void moveTowards(ui::Get& field, int column) {
  for (int guard = 0; guard < 1000; ++guard) {
    int at = field.columnOf(field.pos());
    int before = field.pos();
    if (at == column) break;
    if (at < column)
      field.right();
    else
      field.left();
    if (field.pos() == before) break;
  }
  field.setTypeOut(false);
}

void applyMouseButton(const ui::GetRef& ref, const term::Event& event, const rt::Value& mouseHandler) {
  ui::Get& field = *ref;
  if (fieldAt(field, event.row, event.col)) {
    moveTowards(field, event.col);
  } else if (jumpToFieldAt(event.row, event.col, ref)) {
    field.exitState = ui::kExitEnter;
  } else if (rt::Value onEsc = callAbove("MOUSEINESC", {event.row, event.col});
             onEsc.isLogical() && onEsc.logical()) {
    // The "Esc" hint on the bar row, where registers write it above their forms.
    leaveByEscape(field);
  } else if (mouseHandler.isBlock()) {
    mouseHandler.block()->call(event.row, event.col, 0);
  }
}

// Leaving and mode keys; true when the key was one.
bool applyLeavingKey(ui::Get& field, int key, bool ctrl) {
  switch (key) {
    case term::K_UP:
      field.exitState = ui::kExitUp;
      return true;
    case term::K_DOWN:
      field.exitState = ui::kExitDown;
      return true;
    case term::K_ENTER:
      field.exitState = ui::kExitEnter;
      return true;
    case term::K_PGUP:
      field.exitState = ui::kExitWrite;
      return true;
    case term::K_PGDN:  // Ctrl+C shares the code and was taken before
      field.exitState = ui::kExitWrite;
      return true;
    case term::K_CTRL_HOME:
      field.exitState = ui::kExitTop;
      return true;
    case term::K_CTRL_END:
      field.exitState = ui::kExitBottom;
      return true;
    case term::K_INS:
      if (ctrl) return true;  // Ctrl+V without a paste handler pastes nothing
      rt::sets().insert = !rt::sets().insert;
      return true;
    default:
      return false;
  }
}

bool applyMove(ui::Get& field, int key) {
  switch (key) {
    case term::K_HOME:
      field.home();
      return true;
    case term::K_END:
      field.end();
      return true;
    case term::K_RIGHT:
      field.right();
      return true;
    case term::K_LEFT:
      field.left();
      return true;
    case term::K_CTRL_RIGHT:
      field.wordRight();
      return true;
    case term::K_CTRL_LEFT:
      field.wordLeft();
      return true;
    default:
      return false;
  }
}

// Editing keys; true when the key was one.
bool applyEdit(ui::Get& field, int key) {
  BGet* b = asBGet(field);
  switch (key) {
    case term::K_BS:
      field.backspace();
      return true;
    case term::K_CTRL_BS:
      field.delWordLeft();
      return true;
    case term::K_DEL:
      field.deleteChar();
      return true;
    case term::K_CTRL_DEL:
      field.delWordRight();
      return true;
    case kCtrlY:
      field.delEnd();
      return true;
    case kCtrlU:
      field.undo();
      return true;
    case term::K_ALT_F1:
    case term::K_TAB:
      if (b) b->PUTVALUE();
      return true;
    case term::K_CTRL_F1:
      if (b) b->PUTDEFAULT();
      return true;
    default:
      return false;
  }
}

// A character typed: inserted or overwriting by the insert mode; "." and "," in a number go to its
// decimals.  A character that fills the field leaves it while SET CONFIRM is off.
void applyCharacter(ui::Get& field, int key) {
  if (field.type() == 'N' && (key == '.' || key == ',')) {
    field.toDecPos();
    return;
  }
  field.type(static_cast<unsigned char>(key));
  if (field.typeOut() && !field.rejected() && !rt::sets().confirm) {
    if (rt::sets().bell) term::terminal().tone(100, 1);
    field.exitState = ui::kExitEnter;
  }
}

// After an edit the key check decides: an empty answer undoes the key with a short tone.
void checkKey(const ui::GetRef& ref, const rt::Value& valueBefore, bool typed) {
  ui::Get& field = *ref;
  rt::Value check = cargoSlot(field, kSlotKeyCheck);
  if (!check.isBlock()) return;
  field.assign();
  if (!rt::EMPTY(check.block()->call(fieldValue(ref)))) return;
  field.varPut(valueBefore);
  field.updateBuffer();
  field.exitState = ui::kExitNone;
  if (typed && !field.typeOut()) field.left();
  term::terminal().tone(100, 1);
}

}  // namespace

rt::BlockRef hotKeyHandler(int key, const term::Event& event) {
  const bool ctrl = (event.modifiers & term::kCtrl) != 0;
  if ((key == term::K_CTRL_C || key == term::K_CTRL_V) && !ctrl) return nullptr;
  return keys().hotKeys().get(key);
}

void pasteIntoField(const ui::GetRef& ref, std::string_view cp852) {
  ui::Get& field = *ref;
  if (!field.hasFocus()) return;
  if (BGet* b = asBGet(field); b && b->IsSelected()) b->ClearSelected();
  // Each character passes the field's key check as if typed; the text never leaves the field.
  for (unsigned char ch : cp852) {
    if (ch < 32 || ch == 127) continue;
    rt::Value valueBefore = field.varGet();
    if (field.type() == 'N' && (ch == '.' || ch == ',')) {
      field.toDecPos();
      continue;
    }
    field.type(ch);
    checkKey(ref, valueBefore, true);
    if (!field.varGet().identical(valueBefore)) field.setChanged(true);
    if (field.typeOut() && !field.rejected()) break;
  }
  field.exitState = ui::kExitNone;
  field.display();
}

void GETAPPLYKEY(const ui::GetRef& ref, int key, const rt::Value& mouseHandler) {
  ui::Get& field = *ref;
  BGet* b = asBGet(field);
  term::Event event = keys().lastEvent();
  if (event.key != key) event = term::keyEvent(key);
  bool ctrl = (event.modifiers & term::kCtrl) != 0;

  rt::Value valueBefore = field.varGet();
  field.exitState = ui::kExitNone;
  if (b) b->CheckSelected(event);

  if (rt::BlockRef handler = hotKeyHandler(key, event)) {
    GETDOSETKEY(handler, ref);
    return;
  }

  bool edit = false, typed = false;
  if (key == term::K_F1) {
    if (b) b->HELPDISPTXT();
    return;
  } else if (key == term::K_SH_F1) {
    if (b) b->HELPEDIT();
    return;
  } else if (key == mouseVariableKey("DODMOUSEBTN", term::K_LBUTTONDOWN)) {
    applyMouseButton(ref, event, mouseHandler);
  } else if (key == term::K_RBUTTONDOWN) {
    if (b) b->ContextMenu(event.row, event.col);
  } else if (key == term::K_ESC || key == mouseVariableKey("DODMOUSEDBLREV", term::K_RDBLCLK)) {
    leaveByEscape(field);
  } else if (key == term::K_CTRL_C && ctrl) {
    if (b) b->ClipboardCopy();
  } else if (applyLeavingKey(field, key, ctrl) || applyMove(field, key)) {
  } else if (key == mouseVariableKey("DODMOUSEBTNREV", term::K_RBUTTONDOWN)) {
    if (b) b->PUTVALUE();
    edit = true;
  } else if (applyEdit(field, key)) {
    edit = true;
  } else if (key >= 32 && key <= 255) {
    applyCharacter(field, key);
    edit = typed = true;
  }

  if (b && key != term::K_MOUSEMOVE && key != term::K_MMLEFTDOWN && key != term::K_LBUTTONUP)
    b->CheckUnSelected(event);
  if (edit) checkKey(ref, valueBefore, typed);
  if (!field.varGet().identical(valueBefore)) field.setChanged(true);
}

}  // namespace kvor
