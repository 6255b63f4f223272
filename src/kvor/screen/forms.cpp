/*
 * Runs input forms: READMODAL walks a list of fields and SETTLE turns the exit state of the field
 * just left into the position of the next one. The state sits in one global object; FormScope
 * swaps in a fresh FormState while a form runs and puts the outer one back, so a check or an
 * action may start another form. Inside a field, readField hands keys to GETAPPLYKEY until an exit
 * state is set, then GETPOSTVALIDATE stores and checks the value. A jump asked for meanwhile waits
 * in the global state until the field is left. When no next position remains, closingAction runs
 * the button's action, which may still keep the form open.
 */
#include "kvor/screen/forms.h"

#include <algorithm>
#include <utility>

#include "kvor/base/upward_calls.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/form_state.h"
#include "rt/codepage852.h"
#include "rt/compare.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "rt/utf8_literal.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;
using namespace rt::utf8_literals;

FormGlobals& formGlobals() {
  // Built on the first call, so the order in which other globals are set up does not matter.
  static FormGlobals globals;
  return globals;
}

namespace {

FormGlobals& g() { return formGlobals(); }

// The help texts of the keys of fields, drop-down lists, buttons, check boxes and radio buttons,
// written once into the help dictionary so that help texts can name them.
void registerKeyHelp() {
  // The help dictionary belongs to the help unit above; until it is there, the texts wait.
  if (g().helpRegistered || !rt::routineExists("HLPPUT")) return;
  // Set before the first text goes out, so the texts are not put a second time even when one of
  // the calls throws or starts a form itself.
  g().helpRegistered = true;
  auto putHelp = [](const char* name, const std::string& text) {
    callAbove("HLPPUT", {rt::Value(name), rt::Value(text)});
  };
  const std::string rule = rt::REPLICATE("─"_cp852, 76);
  // A null pointer in the list gives a rule of 76 characters; other lines are converted from UTF-8
  // to code page 852. Each line ends in CR LF.
  auto text = [&rule](std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* line : lines) out += (line ? rt::utf8ToCp852(line) : rule) + "\r\n";
    return out;
  };
  putHelp("KLAWISZEGETA", text({nullptr,
                                "Klawisze funkcyjne (sterowanie kursorem):",
                                nullptr,
                                "Klawisze kursora (strzałki):"_utf8,
                                "  w prawo    - Kursor o znak w prawo",
                                "  w lewo    - Kursor o znak w lewo",
                                "  Ctrl+ w prawo - Kursor o słowo w prawo"_utf8,
                                "  Ctrl+ w lewo  - Kursor o słowo w lewo"_utf8,
                                "  w górę    - Przejście do poprzedniego pola"_utf8,
                                "  w dół    - Przejście do następnego pola"_utf8,
                                "Home      - Przejście do początku pola"_utf8,
                                "End      - Przejście do końca tekstu w polu"_utf8,
                                "Ctrl+Home    - Przejście do pierwszego pola"_utf8,
                                "Ctrl+End    - Przejście do ostatniego pola"_utf8,
                                "Ins      - Przełączenie trybu wstawiania/zamiany znaków"_utf8,
                                nullptr,
                                "Klawisze funkcyjne (klawisze edycyjne):",
                                nullptr,
                                "Del      - Usunięcie znaku na kursorze"_utf8,
                                "BackSpace    - Usunięcie znaku przed kursorem"_utf8,
                                "Ctrl+Y    - Usunięcie wszystkich znaków na prawo od kursora"_utf8,
                                "Ctrl+U    - Odzyskuje początkową wartość pola"_utf8}));
  putHelp("KLAWISZEDROPDOWNA", text({nullptr, "Naciśnięcie klawisza spacji lub tabulacji na tym polu"_utf8,
                                     "spowoduje wyświetlenie listy wartości dla tego pola."_utf8,
                                     "Należy przesunąc kursor na właściwą wartość"_utf8,
                                     "i klawiszem Enter zatwierdzić wybór."_utf8, nullptr}));
  putHelp("KLAWISZEBUTTONA", text({nullptr, "Naciśnięcie klawisza spacji lub Enter lub na tym polu"_utf8,
                                   "spowoduje wykonanie związanej z nim akcji."_utf8, nullptr}));
  putHelp("KLAWISZEBOOLEANA",
          text({nullptr, "Naciśnięcie klawisza spacji na tym polu"_utf8,
                "włączy - [X] lub wyłączy - [ ] opcję dotyczącą tego pola."_utf8, nullptr}));
  putHelp("KLAWISZERADIO", text({nullptr, "Naciśnięcie klawisza spacji na tym polu"_utf8,
                                 "wybierze opcję dotyczącą tego pola."_utf8, nullptr}));
}

// A numeric picture with thousands separators edits without them: "▒" characters take the
// separators' places at the front of the template, so the field keeps its width.
std::string editingPicture(const ui::Get& field) {
  const std::string& picture = field.picture();
  if (picture.find(',') == std::string::npos || field.type() != 'N') return picture;
  size_t templateStart = 0;
  // With a leading '@' the function letters run up to the first blank and only what follows is the
  // template. Without a blank there is no template to change.
  if (!picture.empty() && picture[0] == '@') {
    size_t blank = picture.find(' ');
    if (blank == std::string::npos) return picture;
    templateStart = blank + 1;
  }
  std::string head = picture.substr(0, templateStart), tail;
  int commas = 0;
  for (size_t i = templateStart; i < picture.size(); ++i) {
    if (picture[i] == ',')
      ++commas;
    else
      tail += picture[i];
  }
  // "@E 999,999.99" becomes "@E ▒999999.99": one comma is dropped and one filler is put in front,
  // so the template is still ten characters wide.
  return head + rt::REPLICATE("▒"_cp852, commas) + tail;
}

// The answer and the flag are kept in the field's cargo, so the lookup runs once per field. When a
// key is already waiting the flag stays unset, and a later entry to the field tries again.
void lookUpHelpWhenIdle(ui::Get& field) {
  if (keys().nextKey() != 0 || cargoSlot(field, kSlotHelpLooked).logicalOr(false)) return;
  setCargoSlot(field, kSlotHelpItem, callAbove("GETHELPITEM", {cargoSlot(field, kSlotHelpName)}));
  setCargoSlot(field, kSlotHelpLooked, true);
}

// Reads an ordinary field until it is left and its check lets it go.  A check that failed once lets
// the field go on the next try (with validate all only while the buffer is what failed); a buffer
// that is not a date never passes, as it could not be stored.
void readField(const ui::GetRef& ref, const rt::Value& mouseHandler, bool validateAll) {
  ui::Get& field = *ref;
  std::string given = field.picture();
  std::string editing = editingPicture(field);
  if (editing != given) field.setPicture(editing);
  field.setFocus();
  field.exitState = ui::kExitNone;
  lookUpHelpWhenIdle(field);

  bool failedOnce = false;
  std::string failedBuffer;
  while (field.exitState == ui::kExitNone) {
    // Looked at once in each outer round, before any key is read: a field that typing has filled
    // leaves as by Enter.
    if (field.typeOut()) field.exitState = ui::kExitEnter;
    while (field.exitState == ui::kExitNone) {
      // Set again before each key, as the insert mode may have changed since the last one.
      scr().setCursorShape(rt::sets().insert ? 2 : 1);
      int key = keys().inkey(0);
      GETAPPLYKEY(ref, key, mouseHandler);
    }
    // Without validate all, a second try to leave passes whatever the buffer holds. With it, a
    // refused "12" left as it is passes, but "12" changed to "13" goes through the check again.
    // Esc is kept out so that it takes the path through GETPOSTVALIDATE, which stores nothing for
    // it.
    bool letGo = failedOnce && field.exitState != ui::kExitEscape && !field.badDate() &&
                 (!validateAll || field.buffer() == failedBuffer);
    if (letGo) {
      // The value typed is kept even though its check is not run again.
      if (field.changed()) {
        field.assign();
        g().updated = true;
      }
      // The exit state is still set, so this ends the outer loop.
      continue;
    }
    if (!GETPOSTVALIDATE(ref)) {
      failedOnce = true;
      // Taken after GETPOSTVALIDATE, which may have read the buffer again from the variable; the
      // comparison above needs the text the user now sees. Clearing the exit state then starts the
      // key loop again.
      failedBuffer = field.buffer();
      field.exitState = ui::kExitNone;
      // The user corrects the field now; it must not leave by itself because typing once filled it.
      field.setTypeOut(false);
    }
  }
  clearHelpLine();
  field.killFocus();
  // The separators come back only once the focus is gone, and the field is drawn again to show
  // them.
  if (editing != given) {
    field.setPicture(given);
    field.display();
  }
}

// Only a logical false refuses: a missing block passes, and so does a result of another type. The
// flag reaches the block as its second argument, false when one field is entered or left and true
// when firstFailing goes over a range.
bool callCheck(const rt::BlockRef& block, const ui::GetRef& field, bool flag) {
  if (!block) return true;
  rt::Value r = block->call(fieldValue(field), flag);
  return !r.isLogical() || r.logical();
}

// Saves the outer form around a nested one and puts everything back, also when a block throws.
class FormScope {
 public:
  // Each exchange or set call returns the old value, which the destructor needs. An outer form
  // counts as such when it has fields, so a form with an empty list is not seen as an outer one.
  FormScope(const std::vector<ui::GetRef>& fields)
      : outer_(std::exchange(g().form, FormState{})),
        updated_(g().updated),
        nested_(!outer_.fields.empty()),
        jump_(std::exchange(g().jump, 0)),
        lastRow_(scr().save(scr().maxRow(), 0, scr().maxRow(), scr().maxCol())),
        lastRowNumber_(scr().maxRow()),
        pasteKey_(keys().hotKeys().set(term::K_CTRL_V, pasteHandler())),
        // Fields take every kind of event: clicks move, jump and select.
        mask_(keys().setEventMask(term::kMaskAll)) {
    g().form.fields = fields;
    // Noted before layOut moves and recolours the fields.
    for (const ui::GetRef& f : fields) places_.push_back({f->row, f->col, f->colour()});
  }
  // The places belong to the fields of this form, so they are put back while that list is still in
  // the global state; once the outer form has returned, the same indexes would mean other fields.
  ~FormScope() {
    for (size_t i = 0; i < places_.size(); ++i) {
      ui::Get& f = *g().form.fields[i];
      f.row = places_[i].row;
      f.col = places_[i].col;
      f.setColour(places_[i].colour);
    }
    scr().restore(lastRowNumber_, 0, lastRowNumber_, scr().maxCol(), lastRow_);
    keys().hotKeys().set(term::K_CTRL_V, pasteKey_);
    keys().setEventMask(mask_);
    g().form = std::move(outer_);
    // UPDATED() tells of the last form; an outer form that goes on keeps its own flag.
    if (nested_) g().updated = updated_;
    g().jump = jump_;
  }
  FormScope(const FormScope&) = delete;
  FormScope& operator=(const FormScope&) = delete;

 private:
  // Ctrl+V (and a paste from the terminal, which arrives as Ctrl+V) types the clipboard into the
  // active field as text; nothing of it is ever run as keys.
  static rt::BlockRef pasteHandler() {
    return rt::makeBlock([](rt::Args&) {
      // Looked up when the key comes, so the paste goes to the field that is active then, not to
      // the one active when the handler was set.
      ui::GetRef field = g().form.active;
      if (!field || !field->hasFocus()) return rt::Value();
      pasteIntoField(field, keys().clipboard());
      if (field->changed()) {
        field->assign();
        g().updated = true;
      }
      return rt::Value();
    });
  }

  struct Place {
    int row, col;
    std::string colour;
  };
  // Members are initialised in the order they are declared here: nested_ looks into outer_, so
  // outer_ has to stay above it.
  FormState outer_;
  bool updated_;
  bool nested_;
  int jump_;
  std::string lastRow_;
  int lastRowNumber_;
  rt::BlockRef pasteKey_;
  int mask_;
  std::vector<Place> places_;
};

// With a column offset of 2, a field at column 10 with a 6-character prompt shows the prompt at 12
// and its value at 18. Each field is made the active one while it is drawn, so GETACTIVE returns
// it during that time.
void layOut(int rowOffset, int colOffset) {
  for (const ui::GetRef& f : g().form.fields) {
    g().form.active = f;
    f->row += rowOffset;
    f->col += colOffset;
    std::string prompt = fieldPrompt(*f);
    if (!prompt.empty()) scr().put(f->row, f->col, prompt);
    f->col += static_cast<int>(prompt.size());
    // This colour lasts only as long as the form: FormScope puts "N/N" back, and the next reading
    // of the list picks the colour anew.
    if (buttonType(*f) == 7 && f->colour() == "N/N") f->setColour(scr().colourText());
    f->display();
    std::string description = fieldDescription(*f);
    if (!description.empty()) scr().put(f->row, f->col + f->displayWidth(), description);
  }
}

// The first match in list order wins; null when the form has no such button.
ui::GetRef buttonOfType(int type) {
  for (const ui::GetRef& f : g().form.fields)
    if (buttonType(*f) == type) return f;
  return nullptr;
}

// On confirmation or a jump with validate all, the first field of the range whose check fails takes
// the focus; 0 when all pass.
int firstFailing(int from, int to) {
  // Both ends are checked, in the direction of travel: from 5 to 2 goes 5, 4, 3, 2. Both must be
  // valid positions, as the loop stops only on a failure or on reaching the last one.
  int step = to < from ? -1 : 1;
  for (int i = from;; i += step) {
    const ui::GetRef& f = g().form.fields[size_t(i - 1)];
    g().form.active = f;
    f->setFocus();
    int type = buttonType(*f);
    // The entry condition is asked first, so a field the user could not enter does not hold the
    // form and its check is not run. Of the fields with a type from 0 up, only type 6 is checked.
    bool skip = !callCheck(f->preBlock, f, true) || (type >= 0 && type != 6) || !f->postBlock ||
                callCheck(f->postBlock, f, true);
    // Dropped for a failing field too; the reader gives it the focus again when it reads it.
    f->killFocus();
    if (!skip) return i;
    if (i == to) return 0;
  }
}

// The OK button's action on confirmation, the Cancel button's on Esc; an action that changes how
// the current field was left keeps the form open.
int closingAction(int position) {
  // The action may read a nested form, which moves the field list aside and back. Moving a vector
  // keeps its elements in place, so this reference still holds afterwards.
  const ui::GetRef& current = g().form.fields[size_t(position - 1)];
  int exit = current->exitState;
  ui::GetRef button;
  if (exit == ui::kExitWrite || exit == ui::kExitEnter)
    button = buttonOfType(2);
  else if (exit == ui::kExitEscape)
    button = buttonOfType(1);
  if (!button) return 0;
  rt::Value action = cargoSlot(*button, kSlotAction);
  // The action gets the value of the field that was left, not that of the button.
  if (action.isBlock()) action.block()->call(fieldValue(current));
  // An action that sets the exit state to none makes SETTLE return the same position, so the field
  // is read again. With the state unchanged the form ends.
  return current->exitState != exit ? SETTLE(position) : 0;
}

}  // namespace

bool READMODAL(const std::vector<ui::GetRef>& fields, int rowOffset, int colOffset,
               const rt::Value& mouseHandler, bool validateAll) {
  FormScope scope(fields);
  registerKeyHelp();
  // Cleared after FormScope has saved the flag; done earlier, a nested form would wipe out the
  // outer form's answer.
  g().updated = false;
  layOut(rowOffset, colOffset);
  int n = static_cast<int>(fields.size());

  // Position 0 counts as a Down from above the first field, which gives 1, or 0 for an empty list,
  // so the loop is then not entered.
  int position = SETTLE(0);
  while (position != 0) {
    const ui::GetRef& field = fields[size_t(position - 1)];
    g().form.active = field;
    g().form.readVar = rt::UPPER(field->name);
    // A field's own reader replaces both the entry condition and readField, and SETTLE then goes
    // by the exit state it leaves. A refused entry is not read at all, and its exit state sends
    // SETTLE on to a further field.
    BGet* b = asBGet(*field);
    if (b && b->reader)
      b->reader->call(fieldValue(field));
    else if (GETPREVALIDATE(field))
      readField(field, mouseHandler, validateAll);

    // Called even when a jump will override its answer, because it also records the last position
    // and direction.
    int settled = SETTLE(position);
    int next = g().jump ? g().jump : settled;
    // Leaving field 2 downwards with a jump to 5 checks 2 to 5, since the settled position is 3. A
    // jump to 3 is an ordinary step and sets no range. An ending form checks its whole list.
    int from = 0, to = 0;
    if (g().jump && g().jump != settled) {
      from = position;
      to = g().jump;
    } else if (next == 0) {
      from = 1;
      to = n;
    }
    // Cleared before the checks below run, so a jump that one of them asks for is kept for the
    // next round.
    g().jump = 0;
    // SETTLE returns 0 for Esc as well, so without this test a cancelled form would be held open
    // by its failing fields.
    if (validateAll && from > 0 && field->exitState != ui::kExitEscape) {
      int failing = firstFailing(from, to);
      if (failing) {
        next = failing;
        // The failing field is read as if the user had moved to it.
        fields[size_t(failing - 1)]->exitState = ui::kExitNone;
      }
    }
    // Reached with 0 only when the form would really end, so with validate all the confirming
    // action does not run while a field fails.
    if (next == 0) next = closingAction(position);
    position = next;
  }
  // The result is taken before the scope's destructor runs, which in a nested form puts the outer
  // flag back.
  return g().updated;
}

int SETTLE(int position) {
  FormState& form = g().form;
  int n = static_cast<int>(form.fields.size());
  if (position < 0 || position > n) return 0;
  int exit = position == 0 ? ui::kExitDown : form.fields[size_t(position - 1)]->exitState;
  if (exit == ui::kExitEscape || exit == ui::kExitWrite) return 0;
  // A refused entry keeps the last position and goes on in the last direction: after Down from 2,
  // a refusal at 3 leads to 4. A real exit starts afresh and clears both bump flags.
  if (exit != ui::kExitWhen) {
    form.lastPos = position;
    form.bumpTop = form.bumpBottom = false;
  } else {
    exit = form.lastExit;
  }
  switch (exit) {
    case ui::kExitUp:
      --position;
      break;
    case ui::kExitDown:
    case ui::kExitEnter:
      ++position;
      break;
    case ui::kExitTop:
      position = 1;
      form.bumpTop = true;
      // Turned into Down so that, if the first field refuses entry, the search goes on down the
      // list. With bumpTop set, running past the end then returns 0 instead of turning round for
      // ever.
      exit = ui::kExitDown;
      break;
    case ui::kExitBottom:
      position = n;
      form.bumpBottom = true;
      exit = ui::kExitUp;
      break;
    default:
      // Other exit states leave the position alone, so the same field is read again.
      break;
  }
  if (position == 0) {
    // Without READEXIT the form goes back to the last field left, now heading down. If Up from 2
    // finds that 1 refuses, position 0 leads back to 2. If bumpBottom is set, the list was already
    // tried from the other end, and the form ends.
    if (READEXIT() || form.bumpBottom || form.lastPos == 0) return 0;
    position = form.lastPos;
    form.bumpTop = true;
    exit = ui::kExitDown;
  } else if (position > n) {
    // Enter past the last field ends the form whatever READEXIT says, while Down goes back to the
    // last field left.
    if (READEXIT() || exit == ui::kExitEnter || form.bumpTop || form.lastPos == 0) return 0;
    position = form.lastPos;
    form.bumpBottom = true;
    exit = ui::kExitUp;
  }
  form.fields[size_t(position - 1)]->exitState = exit;
  // Kept apart from the field because GETPREVALIDATE overwrites the field's exit state before a
  // refusal gets back here.
  form.lastExit = exit;
  return position;
}

// --- the form being read ---

void SETNEXTPOS(int position) { g().jump = position; }

ui::GetRef GETFROMLIST(int position) {
  const auto& fields = g().form.fields;
  if (position < 1 || position > static_cast<int>(fields.size())) return nullptr;
  return fields[size_t(position - 1)];
}

ui::GetRef GETACTIVE() { return g().form.active; }

ui::GetRef GETACTIVE(const ui::GetRef& field) { return std::exchange(g().form.active, field); }

bool UPDATED() { return g().updated; }

bool READEXIT() { return g().readExit; }
bool READEXIT(bool flag) { return std::exchange(g().readExit, flag); }

bool READINSERT() { return rt::sets().insert; }
bool READINSERT(bool flag) { return std::exchange(rt::sets().insert, flag); }

// The flag is part of FormState, so a request made in a nested form ends that form and not the
// outer one.
void READKILL() { g().form.kill = true; }
void __KILLREAD() { g().form.kill = true; }

rt::Value __SETFORMAT(const rt::Value& block) {
  rt::Value previous = g().format;
  // Anything but a block, such as a call without arguments, clears the kept format.
  g().format = block.isBlock() ? block : rt::Value();
  return previous;
}

bool killRequested() { return g().form.kill; }
void setUpdated() { g().updated = true; }

void clearHelpLine() { callAbove("DISPHELPLINE", {rt::Value()}); }

bool fieldAt(const ui::Get& field, int row, int column) {
  // The width counts as at least one cell, so a field that shows nothing can still be hit.
  return row == field.row && column >= field.col && column < field.col + std::max(1, field.displayWidth());
}

bool jumpToFieldAt(int row, int column, const ui::GetRef& current) {
  const auto& fields = g().form.fields;
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i] == current || !fieldAt(*fields[i], row, column)) continue;
    // Only notes the target, counted from 1; the move happens once the current field has been
    // left.
    g().jump = static_cast<int>(i + 1);
    return true;
  }
  return false;
}

// --- entry and leaving ---

bool GETPREVALIDATE(const ui::GetRef& field) {
  if (!field->preBlock) {
    field->exitState = ui::kExitNone;
    return true;
  }
  // Put back after the condition and the redraw, so that nothing the condition assigns counts as
  // input in this form.
  bool updated = g().updated;
  bool when = callCheck(field->preBlock, field, false);
  field->display();
  g().updated = updated;
  // Looked at after the condition, which may itself have asked for the end. The request outweighs
  // the result, and the form then closes as by Esc, Cancel action included.
  if (g().form.kill) {
    field->exitState = ui::kExitEscape;
    return false;
  }
  field->exitState = when ? ui::kExitNone : ui::kExitWhen;
  return when;
}

bool GETPOSTVALIDATE(const ui::GetRef& field) {
  if (field->exitState == ui::kExitEscape) return true;
  // Refused before anything is stored, so the variable keeps its old value.
  if (field->badDate()) {
    field->home();
    field->setTypeOut(false);
    return false;
  }
  // Assigned before the check runs, so the block can read the new value from the variable; a
  // refused value is therefore in the variable already.
  if (field->changed()) {
    field->assign();
    g().updated = true;
  }
  field->reset();
  bool valid = true;
  if (field->postBlock) {
    valid = callCheck(field->postBlock, field, false);
    // The check may have changed the variable, so the buffer is read from it again.
    field->updateBuffer();
  }
  // Returns true even when the check failed, or the field would hold a form that was asked to end.
  if (g().form.kill) {
    field->exitState = ui::kExitEscape;
    return true;
  }
  return valid;
}

void GETDOSETKEY(const rt::BlockRef& handler, const ui::GetRef& field) {
  if (field->changed()) {
    field->assign();
    g().updated = true;
  }
  // The arguments come from the form's own state, and a kill request made by the handler is seen
  // right after it returns.
  handler->call(g().form.procName, g().form.procLine, g().form.readVar);
  field->updateBuffer();
  if (g().form.kill) field->exitState = ui::kExitEscape;
}

bool RANGECHECK(const ui::Get& field, const rt::Value&, const rt::Value& low, const rt::Value& high) {
  // With limits 1 and 10, a 0 that was there before passes untouched, while a 0 typed now fails; 1
  // and 10 themselves pass.
  if (!field.changed()) return true;
  rt::Value v = field.varGet();
  return rt::compareValues(v, low, false) >= 0 && rt::compareValues(v, high, false) <= 0;
}

}  // namespace kvor
