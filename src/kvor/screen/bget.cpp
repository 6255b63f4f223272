/*
 * Gives an input field text selection, clipboard and help, and builds such fields with their extra
 * data. A selection runs from an anchor to a moving end, both positions in the buffer, the higher
 * of them excluded. CheckSelected has to run before the cursor moves, because it sets the anchor;
 * the move then carries the end along, and CheckUnSelected stops the extending. Help state,
 * prompt, description and blocks are kept in numbered slots in the field's cargo, where the form
 * dialog also finds its texts.
 */
#include "kvor/screen/bget.h"

#include <algorithm>

#include "kvor/base/upward_calls.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "rt/codepage852.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {

namespace {

// The slots are the first member of the cargo array; cargo of another shape gives null, which
// callers treat as no slots.
rt::ArrayRef slotArray(const ui::Get& field) {
  if (!field.cargo.isArray() || field.cargo.array()->empty()) return nullptr;
  const rt::Value& slots = field.cargo.array()->at(1);
  return slots.isArray() ? slots.array() : nullptr;
}

rt::ArrayRef makeSlots(ui::Get& field) {
  rt::ArrayRef slots = rt::Array::make(kCargoSlots);
  // The whole cargo is replaced, so whatever it held before is dropped.
  field.cargo = rt::arrayOf({rt::Value(slots)});
  return slots;
}

// The selection is shown in the third pair of the field's colour; without one, in the focused
// colour reversed, so that it stands out of the field whatever the screen's colours are.
term::Attr selectionColour(const std::string& fieldColour) {
  term::Screen& screen = scr();
  // Two commas mean at least three pairs, so index 2 exists.
  if (std::count(fieldColour.begin(), fieldColour.end(), ',') >= 2)
    return term::parseColourSpec(fieldColour, screen.colour()).pairs[2];
  term::Attr focused = screen.colour().pairs[term::kEnhanced];
  if (fieldColour.find(',') != std::string::npos)
    focused = term::parseColourSpec(fieldColour, screen.colour()).pairs[1];
  // Foreground and background change places: black on white becomes white on black.
  return term::makeAttr(term::background(focused), term::foreground(focused));
}

}  // namespace

BGet* asBGet(ui::Get& field) { return dynamic_cast<BGet*>(&field); }

rt::Value fieldValue(const ui::GetRef& field) {
  return rt::Value(std::static_pointer_cast<rt::Object>(field));
}

int mouseVariableKey(std::string_view variable, int fallback) {
  rt::Value v = rt::Variables::get(variable);
  return v.isNumber() ? static_cast<int>(v.num()) : fallback;
}

// A field not owned by a shared pointer cannot be handed out, so the result is then nothing.
rt::Value BGet::self() {
  std::weak_ptr<BGet> owner = weak_from_this();
  if (auto ref = owner.lock()) return rt::Value(ref);
  return rt::Value();
}

// --- display and moves ---

void BGet::display() {
  ui::Get::display();
  if (!hasFocus() || !IsSelected() || type() != 'C' || !term::hasTerminal()) return;
  // An anchor at 3 and an end at 6 cover characters 3 to 5; an end at 1 covers 1 and 2.
  int lo = std::min(nBeginSelect, nEndSelect), hi = std::max(nBeginSelect, nEndSelect) - 1;
  int shownFrom = col, shownTo = col + displayWidth() - 1;
  term::Attr attr = selectionColour(colour());
  for (int p = std::max(lo, 1); p <= std::min(hi, static_cast<int>(buffer().size())); ++p) {
    int c = columnOf(p);
    // In a scrolled field part of the selection may lie outside the visible columns, and drawing
    // it would spill over the neighbouring cells.
    if (c < shownFrom || c > shownTo) continue;
    scr().put(row, c, buffer().substr(size_t(p - 1), 1), attr);
  }
  // Whatever was highlighted, the cursor ends at the editing position.
  scr().setCursor(row, columnOf(pos()));
}

// Moves change the selection only between CheckSelected and CheckUnSelected; at other times they
// just move the cursor.
void BGet::extendTo(int end) {
  if (!extending_) return;
  nEndSelect = end;
  display();
}

void BGet::right() {
  // The old position shows whether the base class could move. In a full field of 5 with the cursor
  // on 5, the end becomes 6 and character 5 is included.
  int before = pos();
  ui::Get::right();
  // At the field's right edge the cursor cannot move on, but the last character can still be taken.
  extendTo(pos() == before && typeOut() ? pos() + 1 : pos());
}

void BGet::left() {
  ui::Get::left();
  extendTo(pos());
}

void BGet::home() {
  ui::Get::home();
  extendTo(pos());
}

void BGet::end() {
  ui::Get::end();
  // A full field leaves the cursor on its last character, which belongs to the selection.
  bool onText =
      pos() >= 1 && pos() <= static_cast<int>(buffer().size()) && buffer()[size_t(pos() - 1)] != ' ';
  extendTo(onText ? pos() + 1 : pos());
}

void BGet::deleteChar() {
  if (IsSelected())
    ClipboardDel();
  else
    ui::Get::deleteChar();
}

// The selection is dropped before the base class gives up the focus, so a later focus starts
// without a highlight.
void BGet::killFocus() {
  lIsSelect = lMouseSelect = extending_ = false;
  nBeginSelect = 0;
  nEndSelect = -1;
  ui::Get::killFocus();
}

// --- selection ---

void BGet::CheckSelected(const term::Event& event) {
  bool drag = event.key == term::K_MMLEFTDOWN;
  extending_ = hasFocus() && (drag || (event.modifiers & term::kShift) != 0);
  if (!extending_) return;
  // A new selection starts at the cursor when there is none yet or its ends coincide; otherwise
  // the old anchor stays.
  if (!IsSelected() || !lIsSelect) {
    nBeginSelect = nEndSelect = pos();
    lIsSelect = true;
  }
  if (!drag) return;
  lMouseSelect = true;
  // A drag moves the cursor one step towards the mouse per event, and right() or left() extends
  // the selection on the way.
  int cursorColumn = columnOf(pos());
  if (event.col > cursorColumn)
    right();
  else if (event.col >= 0 && event.col < cursorColumn)
    left();
}

void BGet::CheckUnSelected(const term::Event& event) {
  extending_ = false;
  // While Shift is held the selection stays and is only redrawn; without it the selection goes.
  if (event.modifiers & term::kShift) {
    display();
    return;
  }
  if (lIsSelect) ClearSelected();
}

void BGet::ClearSelected() {
  nBeginSelect = 0;
  nEndSelect = -1;
  lIsSelect = lMouseSelect = false;
  display();
}

// The resting values 0 and -1 fail this test, and so do equal ends, which hold no characters.
bool BGet::IsSelected() const { return nBeginSelect > 0 && nEndSelect > 0 && nBeginSelect != nEndSelect; }

std::string BGet::selectedText() const {
  if (!IsSelected() || !hasFocus()) return {};
  int lo = std::min(nBeginSelect, nEndSelect), hi = std::max(nBeginSelect, nEndSelect) - 1;
  // The end may be one past the text, so the range is cut to the buffer.
  hi = std::min(hi, static_cast<int>(buffer().size()));
  if (hi < lo) return {};
  return buffer().substr(size_t(lo - 1), size_t(hi - lo + 1));
}

// --- clipboard ---

void BGet::ClipboardDel() {
  if (!IsSelected()) return;
  int lo = std::min(nBeginSelect, nEndSelect);
  // The length is taken before the bounds are reset, because selectedText reads them.
  int count = static_cast<int>(selectedText().size());
  nBeginSelect = 0;
  nEndSelect = -1;
  lIsSelect = false;
  setPos(lo);
  // The rest of the text slides left after each deletion, so the position stays put: removing 3 to
  // 5 from "ABCDEF" deletes C, D and E and leaves "ABF".
  for (int i = 0; i < count; ++i) ui::Get::deleteChar();
  setPos(lo);
}

void BGet::ClipboardCut() {
  if (ClipboardCopy()) ClipboardDel();
}

bool BGet::ClipboardCopy() {
  // Without a selection the clipboard keeps its content. The result is true all the same, and
  // ClipboardDel then makes its own check.
  if (lIsSelect && IsSelected()) keys().setClipboard(selectedText());
  return true;
}

void BGet::paste(std::string_view cp852) {
  if (!hasFocus()) return;
  // Only the highlight goes: the selected characters stay, and the text is typed at the cursor.
  if (IsSelected()) ClearSelected();
  // In a form the text passes the field's key check, as the form's own paste does.
  if (ui::GetRef active = GETACTIVE(); active.get() == this)
    pasteIntoField(active, cp852);
  else
    typeText(*this, cp852);
}

void typeText(ui::Get& field, std::string_view cp852) {
  if (!field.hasFocus()) return;
  // The unsigned type matters: as negative numbers, the codes above 127, which include the Polish
  // letters, would be skipped with the control codes.
  for (unsigned char ch : cp852) {
    if (ch < 32 || ch == 127) continue;
    // Both decimal signs jump to the decimal position, so "12,5" and "12.5" are typed alike.
    if (field.type() == 'N' && (ch == '.' || ch == ',')) {
      field.toDecPos();
      continue;
    }
    field.type(ch);
    // Typing stops once an accepted character fills the field; after a rejected one the next
    // character is still tried.
    if (field.typeOut() && !field.rejected()) break;
  }
  field.display();
}

void BGet::ContextMenu(int row, int column) {
  bool selected = IsSelected();
  bool clip = !keys().clipboard().empty();
  if (!selected && !clip) return;
  // Each entry carries a mark, so choiceList can make the ones that do not apply unselectable.
  rt::Value items =
      rt::arrayOf({rt::arrayOf({rt::Value("Wytnij"), selected}), rt::arrayOf({rt::Value("Kopiuj"), selected}),
                   rt::arrayOf({rt::Value("Wklej"), clip})});
  AlertOptions options;
  // The number makes MYALERT choose the choice list instead of a row of buttons.
  options.fifth = rt::Value(1);
  options.titleBar = false;
  options.row = row + 1;
  options.column = column;
  switch (MYALERT(rt::Value(""), items, options)) {
    case 1:
      // ClipboardCopy needs this flag as well as the bounds, so it is set before cutting or
      // copying.
      lIsSelect = true;
      ClipboardCut();
      break;
    case 2:
      lIsSelect = true;
      ClipboardCopy();
      break;
    case 3:
      paste(keys().clipboard());
      break;
    default:
      break;
  }
}

// --- messages ---

void BGet::HELPDISPLINE() {
  // The item is looked up once per field, and not while keys are waiting, so quick moves through a
  // form are not held up; the line then shows what the slot holds so far.
  if (keys().nextKey() == 0 && !cargoSlot(*this, kSlotHelpLooked).logicalOr(false)) {
    setCargoSlot(*this, kSlotHelpItem, callAbove("GETHELPITEM", {cargoSlot(*this, kSlotHelpName)}));
    setCargoSlot(*this, kSlotHelpLooked, true);
  }
  callAbove("DISPHELPLINE", {cargoSlot(*this, kSlotHelpItem)});
}

void BGet::HELPDISPTXT() {
  // Here the lookup does not wait for an idle keyboard, because the text itself is wanted.
  if (!cargoSlot(*this, kSlotHelpLooked).logicalOr(false)) {
    setCargoSlot(*this, kSlotHelpItem, callAbove("GETHELPITEM", {cargoSlot(*this, kSlotHelpName)}));
    setCargoSlot(*this, kSlotHelpLooked, true);
  }
  callAbove("DISPHELPTEXT", {cargoSlot(*this, kSlotHelpItem)});
}

void BGet::HELPEDIT() {
  callAbove("EDITHELP", {cargoSlot(*this, kSlotHelpName)});
  // The item is fetched again because the edit may have changed what the slot holds.
  setCargoSlot(*this, kSlotHelpItem, callAbove("GETHELPITEM", {cargoSlot(*this, kSlotHelpName)}));
  setCargoSlot(*this, kSlotHelpLooked, true);
  callAbove("DISPHELPLINE", {cargoSlot(*this, kSlotHelpItem)});
}

int BGet::WIDTH() const {
  rt::Value v = varGet();
  if (v.isNil()) return 0;
  return static_cast<int>(rt::TRANSFORM(v, picture()).size());
}

// The block receives the field and false, where PUTDEFAULT passes true; reset() then brings the
// buffer in line with the variable.
void BGet::PUTVALUE() {
  rt::Value block = cargoSlot(*this, kSlotValueBlock);
  if (!block.isBlock()) return;
  block.block()->call(self(), false);
  reset();
}

void BGet::PUTDEFAULT() {
  rt::Value block = cargoSlot(*this, kSlotValueBlock);
  if (block.isBlock())
    block.block()->call(self(), true);
  else
    undo();
  reset();
}

// --- cargo ---

rt::Value cargoSlot(const ui::Get& field, int slot) {
  rt::ArrayRef slots = slotArray(field);
  return slots ? slots->get(static_cast<size_t>(slot)) : rt::Value();
}

void setCargoSlot(ui::Get& field, int slot, const rt::Value& value) {
  rt::ArrayRef slots = slotArray(field);
  if (!slots) slots = makeSlots(field);
  while (slots->size() < static_cast<size_t>(slot)) slots->add(rt::Value());
  slots->at(static_cast<size_t>(slot)) = value;
}

std::string fieldPrompt(const ui::Get& field) {
  rt::Value v = cargoSlot(field, kSlotPrompt);
  return v.isText() ? v.text() : "";
}

std::string fieldDescription(const ui::Get& field) {
  rt::Value v = cargoSlot(field, kSlotDescription);
  return v.isText() ? v.text() : "";
}

int buttonType(const ui::Get& field) {
  rt::Value v = cargoSlot(field, kSlotButtonType);
  // A field without a numeric button type gives -1, which keeps it apart from type 0.
  return v.isNumber() ? static_cast<int>(v.num()) : -1;
}

// --- constructors ---

BGetRef GETNEW(int row, int column, rt::BlockRef block, std::string name, std::string picture,
               std::string colour) {
  return std::make_shared<BGet>(row, column, std::move(block), std::move(name), std::move(picture),
                                std::move(colour));
}

namespace {
// Cuts the alias and the last subscript: "baza->ulica[2]" gives "ULICA". At most 10 characters are
// kept.
std::string fieldNameOf(const rt::Value& name) {
  if (!name.isText()) return "";
  std::string text = name.text();
  size_t arrow = text.find("->");
  if (arrow != std::string::npos) text = text.substr(arrow + 2);
  size_t bracket = text.rfind('[');
  if (bracket != std::string::npos) text = text.substr(0, bracket);
  return rt::UPPER(text).substr(0, std::min<size_t>(10, text.size()));
}
}  // namespace

BGetRef NORMALGET(rt::BlockRef block, const rt::Value& name, const std::string& picture, rt::BlockRef valid,
                  rt::BlockRef when) {
  int row = 0, column = 0;
  if (term::hasTerminal()) {
    row = scr().cursorRow();
    column = scr().cursorCol();
  }
  // The block is copied, not moved, because it is called below for the current value.
  BGetRef field = GETNEW(row, column, block, fieldNameOf(name), picture);
  field->postBlock = std::move(valid);
  field->preBlock = std::move(when);
  rt::Value current = block ? block->call() : rt::Value();
  int width = current.isNil() ? 0 : static_cast<int>(rt::TRANSFORM(current, picture).size());
  // The cursor goes just behind the field, so fields made one after another stand side by side:
  // one at column 5 and 10 wide puts the next at 15.
  if (term::hasTerminal()) scr().setCursor(row, column + width);
  return field;
}

BGetRef ALERTGET(rt::BlockRef block, const rt::Value& name, const std::string& picture, rt::BlockRef when,
                 rt::BlockRef valid, const rt::Value& prompt, const rt::Value& description,
                 const rt::Value& helpName, const rt::Value& keyCheck, const rt::Value& row,
                 const rt::Value& column) {
  // NORMALGET takes valid before when, the reverse of the order here.
  BGetRef field = NORMALGET(std::move(block), name, picture, std::move(valid), std::move(when));
  GETCARGOPREPARE(*field, helpName, prompt, description, keyCheck);
  // These replace the cursor position NORMALGET took. If all fields of a form stay at 0,
  // placeFields stacks them one per row.
  field->row = row.isNumber() ? static_cast<int>(row.num()) : 0;
  field->col = column.isNumber() ? static_cast<int>(column.num()) : 0;
  return field;
}

ui::Get& GETCARGOPREPARE(ui::Get& field, const rt::Value& helpName, const rt::Value& prompt,
                         const rt::Value& description, const rt::Value& keyCheck,
                         const rt::Value& valueBlock) {
  rt::ArrayRef slots = slotArray(field);
  // Slots of the right size are reused; otherwise the cargo is rebuilt.
  if (!slots || slots->size() != kCargoSlots) slots = makeSlots(field);
  slots->at(kSlotHelpName) = (helpName.isText() ? helpName : rt::Value(field.name));
  // The cleared flag makes the next help call look the item up under the new name.
  slots->at(kSlotHelpLooked) = (false);
  slots->at(kSlotPrompt) = (prompt.isText() ? prompt : rt::Value(""));
  slots->at(kSlotDescription) = (description.isText() ? description : rt::Value(""));
  slots->at(kSlotKeyCheck) = (keyCheck.isBlock() ? keyCheck : rt::Value());
  slots->at(kSlotValueBlock) = (valueBlock.isBlock() ? valueBlock : rt::Value());
  return field;
}

}  // namespace kvor
