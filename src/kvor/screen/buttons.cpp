/*
 * Builds form buttons as BGet fields and reads them from the keyboard and mouse until they are
 * left. BUTTONNEW stores type, action and value in the cargo and attaches a reader block that
 * calls readButton. That loop offers a key to hot keys, help and Esc first, then to activate,
 * which runs the button, then to leave, which picks an exit state. The loop goes on while
 * exitState is kExitNone, so an action can end it by setting another state. Combo boxes differ:
 * their text is edited here and their action decides whether they may be left forwards.
 */
#include "kvor/screen/buttons.h"

#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/sets.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

rt::BlockRef captionBlock(const rt::Value& caption) {
  if (caption.isBlock()) return caption.block();
  std::string shown = caption.isText() ? "[" + caption.text() + "]" : "[UNKNOWN]";
  return rt::makeBlock([shown](rt::Args&) { return rt::Value(shown); });
}

rt::Value runAction(const ui::GetRef& field) {
  rt::Value action = cargoSlot(*field, kSlotAction);
  return action.isBlock() ? action.block()->call(fieldValue(field)) : rt::Value();
}

// Asked for combo boxes, where nothing but a logical true agrees: an action that returns nothing
// or a text counts as a refusal. runCheck takes such answers the other way.
bool actionAgrees(const ui::GetRef& field) {
  rt::Value answer = runAction(field);
  return answer.isLogical() && answer.logical();
}

// A missing postBlock or an answer that is not logical passes, so a check has to return a logical
// false to refuse. The flag goes to the block as its second argument.
bool runCheck(const ui::GetRef& field, bool flag) {
  if (!field->postBlock) return true;
  rt::Value r = field->postBlock->call(fieldValue(field), flag);
  return !r.isLogical() || r.logical();
}

// A key that ends the button by Esc or PgDn leaves that key as the last one read.
void leaveWith(ui::Get& field, int exit, int key) {
  // The queue is emptied first, otherwise inkey() would take a key typed ahead instead of the
  // stuffed one.
  field.exitState = exit;
  keys().clear();
  keys().stuff(key);
  keys().inkey();
}

bool isToggle(int type) { return type == kButtonCheck || type == kButtonDropDown || type == kButtonRadio; }
bool isPush(int type) { return type == kButtonAction || type == kButtonCancel || type == kButtonOk; }

// Keys that run a button; true when the key was one.
bool activate(const ui::GetRef& ref, int type, int key, bool onButton, bool& checkRun) {
  ui::Get& field = *ref;
  bool click = onButton && (key == mouseVariableKey("DODMOUSEBTN", term::K_LBUTTONDOWN) ||
                            key == mouseVariableKey("DODMOUSEBTNREV", term::K_RBUTTONDOWN));
  if (isToggle(type) && (key == term::K_SPACE || click || (type == kButtonDropDown && key == term::K_TAB))) {
    // Cleared before the action, so a state found afterwards is one the action set. Unless that is
    // kExitEscape the check runs here, and checkRun keeps readButton from running it again if this
    // key ends the loop.
    field.exitState = ui::kExitNone;
    runAction(ref);
    if (field.exitState != ui::kExitEscape) {
      runCheck(ref, false);
      checkRun = true;
    }
    return true;
  }
  if (type == kButtonCombo &&
      (key == term::K_TAB || (onButton && key == mouseVariableKey("DODMOUSEBTNREV", term::K_RBUTTONDOWN)))) {
    field.exitState = ui::kExitNone;
    runAction(ref);
    return true;
  }
  bool press =
      key == term::K_ENTER || key == term::K_PGUP || key == term::K_PGDN || key == term::K_SPACE || click;
  // Enter, PgUp and PgDn press a push button here; for the other types this returns false and
  // leave turns the same keys into exits.
  if (!isPush(type) || !press) return false;
  if (type == kButtonAction) {
    field.exitState = ui::kExitNone;
    runAction(ref);
  } else if (type == kButtonCancel) {
    leaveWith(field, ui::kExitEscape, term::K_ESC);
  } else {
    leaveWith(field, ui::kExitWrite, term::K_PGDN);
  }
  return true;
}

// Keys that leave a button; true when the key was one.  A combo box leaves only when its action
// agrees.
bool leave(const ui::GetRef& ref, int type, int key) {
  ui::Get& field = *ref;
  // A combo box needs Left and Right to move in its text, so they are exits for the other types
  // alone.
  bool combo = type == kButtonCombo;
  int exit = ui::kExitNone;
  if (!isPush(type) && key == term::K_ENTER)
    exit = ui::kExitEnter;
  else if (!isPush(type) && (key == term::K_PGUP || key == term::K_PGDN))
    exit = ui::kExitWrite;
  else if (key == term::K_UP || key == term::K_SH_TAB || (!combo && key == term::K_LEFT))
    exit = ui::kExitUp;
  else if (key == term::K_DOWN || (!combo && key == term::K_RIGHT) ||
           (key == term::K_TAB && type != kButtonDropDown && !combo))
    exit = ui::kExitDown;
  else if (key == term::K_CTRL_HOME)
    exit = ui::kExitTop;
  else if (key == term::K_CTRL_END)
    exit = ui::kExitBottom;
  if (exit == ui::kExitNone) return false;
  field.exitState = exit;
  return true;
}

// A combo box is left forwards (Enter, PgUp, PgDn, Down) only when its action accepts the text;
// Enter too, so that a text that must be on the list cannot leave by the commonest key.
void askComboAction(const ui::GetRef& ref) {
  // Up, top and bottom exits pass without a question. Going back to kExitNone keeps readButton's
  // loop running, so a refused text stays open for editing.
  int exit = ref->exitState;
  bool forwards = exit == ui::kExitEnter || exit == ui::kExitWrite || exit == ui::kExitDown;
  if (forwards && !actionAgrees(ref)) ref->exitState = ui::kExitNone;
}

// Any other key edits the part of a combo box's text before the separator, as in an ordinary field;
// the separator and the description after it are put back unchanged.
void editComboText(const ui::GetRef& ref, int key) {
  ui::Get& field = *ref;
  const std::string full = field.buffer();
  // With the buffer "12»abc" the key edits "12", and "»abc" is put back after it. Without a
  // separator the tail is empty and the whole buffer is edited.
  const size_t separator = full.find(kComboSeparator);
  const std::string tail = separator == std::string::npos ? std::string() : full.substr(separator);
  field.setBuffer(full.substr(0, separator));
  GETAPPLYKEY(ref, key);
  field.setBuffer(field.buffer() + tail);
}

}  // namespace

BGetRef BUTTONNEW(const rt::Value& caption, const rt::Value& action, const rt::Value& helpName,
                  const rt::Value& row, const rt::Value& column, int type, rt::BlockRef when,
                  rt::BlockRef valid, const rt::Value& value, const rt::Value& colour,
                  const rt::Value& picture) {
  int r = row.isNumber() ? static_cast<int>(row.num()) : 0;
  int c = column.isNumber() ? static_cast<int>(column.num()) : 0;
  std::string name = helpName.isText() ? helpName.text() : "";
  BGetRef field = GETNEW(r, c, captionBlock(caption), name);
  // Comes before the slots are filled, because GETCARGOPREPARE may make the array anew and would
  // drop a type or action stored earlier.
  GETCARGOPREPARE(*field, helpName);
  setCargoSlot(*field, kSlotButtonType, type);
  setCargoSlot(*field, kSlotAction,
               action.isBlock() ? action : rt::Value(rt::makeBlock([](rt::Args&) { return rt::Value(); })));
  if (!value.isNil()) setCargoSlot(*field, kSlotButtonValue, value);
  if (when)
    field->preBlock = std::move(when);
  else if (type == kButtonLabel)
    field->preBlock = rt::makeBlock([](rt::Args&) { return rt::Value(false); });
  field->postBlock = std::move(valid);
  if (colour.isText())
    field->setColour(colour.text());
  else if (type == kButtonLabel)
    field->setColour("N/N");
  if (type == kButtonCombo && picture.isText()) {
    field->setPicture(picture.text());
    setCargoSlot(*field, kSlotComboPicture, picture);
  }
  // The block takes the field from its argument. Capturing the shared pointer instead would make
  // the field own itself, and it would not be freed.
  field->reader = rt::makeBlock([](rt::Args& a) {
    if (a.count() > 0 && a[0].isObject())
      if (auto f = std::dynamic_pointer_cast<ui::Get>(a[0].object())) readButton(f);
    return rt::Value();
  });
  return field;
}

namespace {
// The closing buttons set how the form ends before the caller's action runs.
rt::Value closingAction(const rt::Value& action, int exit) {
  return rt::Value(rt::makeBlock([action, exit](rt::Args& a) {
    // Set first, so the given action finds the exit state in place and may replace it.
    if (a.count() > 0 && a[0].isObject())
      if (auto f = std::dynamic_pointer_cast<ui::Get>(a[0].object())) f->exitState = exit;
    if (action.isBlock()) return action.block()->eval(a);
    return rt::Value();
  }));
}
}  // namespace

BGetRef BUTTONOK(const rt::Value& action, const rt::Value& helpName, const rt::Value& row,
                 const rt::Value& column, rt::BlockRef when) {
  return BUTTONNEW("OK", closingAction(action, ui::kExitWrite), helpName, row, column, kButtonOk,
                   std::move(when));
}

BGetRef BUTTONCANCEL(const rt::Value& action, const rt::Value& helpName, const rt::Value& row,
                     const rt::Value& column, rt::BlockRef when) {
  return BUTTONNEW("Przerwij", closingAction(action, ui::kExitEscape), helpName, row, column, kButtonCancel,
                   std::move(when));
}

rt::Value WRITEDISPLAY(const rt::Value& valueOrBlock, const rt::Value&) {
  return valueOrBlock.isBlock() ? valueOrBlock.block()->call() : valueOrBlock;
}

bool NOTINLIST(const rt::Value&) {
  MYALERT(rt::Value("Wartość spoza listy"_cp852));
  return false;
}

void readButton(const ui::GetRef& ref) {
  ui::Get& field = *ref;
  BGet* b = asBGet(field);
  int type = buttonType(field);
  if (!GETPREVALIDATE(ref)) return;
  field.setFocus();
  if (b) b->HELPDISPLINE();
  field.exitState = ui::kExitNone;

  bool checkRun = false, failedOnce = false;
  while (field.exitState == ui::kExitNone) {
    // Cleared for each key, so after the loop it tells whether the key that ended it has already
    // had its check.
    checkRun = false;
    // The other buttons fetch their text again on each pass, which shows what the last action
    // changed, such as "[ ]" turned to "[X]". A combo box skips this because its buffer holds text
    // still being edited.
    if (type == kButtonCombo) {
      scr().setCursorShape(rt::sets().insert ? 2 : 1);
    } else {
      field.updateBuffer();
    }
    field.display();
    int key = keys().inkey(0);
    term::Event event = keys().lastEvent();
    bool onButton = term::isMouseKey(key) && fieldAt(field, event.row, event.col);

    // The order of the tests matters. A click outside the button tries to jump to another field
    // before activate sees it, and activate comes before leave, so Enter presses an action button
    // but leaves a check box.
    if (rt::BlockRef handler = hotKeyHandler(key, event)) {
      GETDOSETKEY(handler, ref);
    } else if (key == mouseVariableKey("DODMOUSEBTN", term::K_LBUTTONDOWN) && !onButton &&
               jumpToFieldAt(event.row, event.col, ref)) {
      field.exitState = ui::kExitEnter;
    } else if (key == term::K_F1) {
      if (b) b->HELPDISPTXT();
    } else if (key == term::K_SH_F1) {
      if (b) b->HELPEDIT();
    } else if (key == term::K_ESC) {
      field.exitState = ui::kExitEscape;
    } else if (key == mouseVariableKey("DODMOUSEDBLREV", term::K_RDBLCLK)) {
      leaveWith(field, ui::kExitEscape, term::K_ESC);
    } else if (activate(ref, type, key, onButton, checkRun)) {
    } else if (leave(ref, type, key)) {
      if (type == kButtonCombo) askComboAction(ref);
    } else if (key == mouseVariableKey("DODMOUSEDBL", term::K_LDBLCLK)) {
      // Unlike leaveWith, this keeps PgDn waiting in the queue for the next read of the keyboard.
      field.exitState = ui::kExitWrite;
      keys().stuff(term::K_PGDN);
    } else if (key == term::K_INS) {
      // As in every field of the form; Ctrl+V, which shares the code, pasted above.
      rt::sets().insert = !rt::sets().insert;
    } else if (type == kButtonCombo) {
      editComboText(ref, key);
      // A character that filled the text leaves as Enter does, and so asks the action too.
      askComboAction(ref);
    } else if (!term::isMouseKey(key)) {
      term::terminal().tone(100, 1);
    }

    // A combo box is checked at each exit except Esc. The first refusal keeps the user in the box;
    // failedOnce is not reset, so a later refusal lets the exit stand.
    if (type == kButtonCombo && field.exitState != ui::kExitNone && field.exitState != ui::kExitEscape) {
      checkRun = true;
      if (!runCheck(ref, field.exitState == ui::kExitWrite) && !failedOnce) {
        failedOnce = true;
        field.exitState = ui::kExitNone;
      }
    }
  }
  // The answer is not used here, so a false does not hold the user in the button. A toggle whose
  // own action ended the loop has had its check and is not asked twice.
  if (!checkRun && field.exitState != ui::kExitEscape) runCheck(ref, true);
  clearHelpLine();
  field.killFocus();
}

BGetRef checkBoxButton(const std::string& caption, bool& on, int row, int column) {
  // Both blocks refer to the caller's flag, while the caption is copied. Passing a block keeps
  // BUTTONNEW from adding brackets around the whole text.
  auto shown = rt::makeBlock([caption, &on](rt::Args&) { return rt::Value(caption + (on ? "[X]" : "[ ]")); });
  auto toggle = rt::makeBlock([&on](rt::Args&) {
    on = !on;
    return rt::Value(true);
  });
  return BUTTONNEW(rt::Value(shown), rt::Value(toggle), {}, rt::Value(row), rt::Value(column), kButtonCheck);
}

}  // namespace kvor
