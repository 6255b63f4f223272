/*
 * Shows vertical box menus and horizontal bar menus and returns the caller's index of the chosen
 * item, or 0 after Esc. VACHOICE and HACHOICE turn the caller's array into items with offsets from
 * the menu's corner, draw them and pass them to HANDLEMENU, which gives the shared menu loop its
 * callbacks for waiting, help, hot keys and the mouse. Entries without text are dropped, so a
 * position among the shown items and an index in the caller's array can differ; positionOf and
 * resultOf convert between them. The way a menu ended is told by the last key read, so no key may
 * be read between HANDLEMENU and resultOf.
 */
#include "kvor/screen/menus.h"

#include <algorithm>

#include "kvor/base/upward_calls.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/title_lines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"
#include "ui/menu_loop.h"

namespace kvor {

namespace {
// Outlives a single menu: SETKBUFFER fills it and each VACHOICE takes one character from its
// front.
std::string& pendingKeys() {
  static std::string keys;
  return keys;
}

// Looked up at each use, so a changed variable works at once; a value that is not a number gives
// the fallback.
int mouseCode(std::string_view variable, int fallback) {
  rt::Value v = rt::Variables::get(variable);
  return v.isNumber() ? static_cast<int>(v.num()) : fallback;
}

rt::Value helpKeyAt(const rt::Value& helpKeys, size_t index) {
  // An array gives each item its own key, by the caller's index; a single value serves the whole
  // menu.
  rt::Value key = helpKeys.isArray() ? helpKeys.array()->get(index) : helpKeys;
  return key.isText() ? rt::Value(rt::ALLTRIM(key.text())) : rt::Value();
}

// The shown items of a menu: texts that are non-empty texts, with their caller's index.
std::vector<MenuItem> menuItems(const rt::Value& items, const rt::Value& helpKeys) {
  std::vector<MenuItem> shown;
  if (!items.isArray()) return shown;
  for (size_t i = 1; i <= items.array()->size(); ++i) {
    const rt::Value& text = items.array()->at(i);
    if (!text.isText() || text.text().empty()) continue;
    MenuItem item;
    item.text = text.text();
    // The place in the caller's array, from 1: of "A", "" and "B" the shown items get 1 and 3.
    item.index = static_cast<int>(i);
    item.helpKey = helpKeyAt(helpKeys, i);
    shown.push_back(std::move(item));
  }
  return shown;
}

void drawItems(int top, int left, const std::vector<MenuItem>& items, int position, std::string_view colour,
               std::string_view highlight) {
  for (size_t i = 0; i < items.size(); ++i)
    drawMenuItem(top, left, items[i], static_cast<int>(i) + 1 == position ? highlight : colour);
}

int resultOf(const std::vector<MenuItem>& items, int position) {
  // The position still points at an item after Esc, so it is the last key that tells leaving from
  // choosing.
  if (keys().lastKey() == term::K_ESC || position < 1) return 0;
  return items[size_t(position - 1)].index;
}

void lookUpHelp(MenuItem& item) {
  item.helpItem = callAbove("GETHELPITEM", {item.helpKey});
  // Set whatever the lookup returned, so an item without help is not looked up again at each wait.
  item.lookedUp = true;
}

}  // namespace

// The reverse of resultOf: with shown indexes 1 and 3, a current value of 3 gives position 2. An
// index that is not shown, or no number at all, gives the first item.
int positionOf(const std::vector<MenuItem>& items, const rt::Value& current) {
  if (current.isNumber())
    for (size_t i = 0; i < items.size(); ++i)
      if (items[i].index == static_cast<int>(current.num())) return static_cast<int>(i) + 1;
  return 1;
}

void drawMenuItem(int top, int left, const MenuItem& item, std::string_view colour) {
  scr().put(top + item.rowOffset, left + item.columnOffset, item.text, variablePair(colour));
}

bool addBarItem(std::vector<MenuItem>& shown, MenuItem item, int gap, int left, int& offset) {
  const int length = static_cast<int>(item.text.size());
  // The gap after the item counts too. With left 1, gap 1 and offset 70, nine characters fit (80
  // is not over 80) and ten do not. A refused item leaves the offset as it was.
  if (offset + length + gap > 81 - left) return false;
  item.columnOffset = offset;
  offset += length + gap;
  shown.push_back(std::move(item));
  return true;
}

std::vector<MenuItem> barItems(const rt::Value& texts, const rt::Value& helpKeys, int gap, int left,
                               int& offset) {
  std::vector<MenuItem> shown;
  offset = 0;
  // A refused item is simply left out, and a shorter one after it may still fit. The offset ends
  // as the width of the whole bar, last gap included, which HACHOICE uses to blank it.
  for (MenuItem& item : menuItems(texts, helpKeys)) addBarItem(shown, std::move(item), gap, left, offset);
  return shown;
}

term::Event waitOnMenuItem(int top, int left, MenuItem& item, bool shellWait) {
  // Help is read only while no key waits, so keys typed ahead go through without table reads.
  if (keys().nextKey() == 0) {
    if (!item.lookedUp) lookUpHelp(item);
    callAbove("DISPHELPLINE", {item.helpItem});
  }
  drawMenuItem(top, left, item, "C_I1");
  DISPMEMO();
  term::Event event;
  // In the suite's shell the vertical menu's wait also removes the started modules that have ended.
  if (shellWait && callAbove("IAMSHELL").logicalOr(false) && callAbove("SHELLINKEY").numOr(0) != 0)
    event = keys().lastEvent();
  else
    event = keys().waitEvent(0);
  // After a mouse move the item keeps its highlight, since the position has not changed and the
  // next wait would only draw it again.
  if (event.key != term::K_MOUSEMOVE) drawMenuItem(top, left, item, "C_R1");
  return event;
}

bool menuHelpKey(int top, int left, MenuItem& item, int key) {
  if (key == term::K_F1) {
    // The item loses its highlight while the help text is shown; the next wait draws it
    // highlighted again.
    drawMenuItem(top, left, item, "C_I");
    if (!item.lookedUp) lookUpHelp(item);
    callAbove("DISPHELPTEXT", {item.helpItem});
    return true;
  }
  // Shift+F1 counts as used even for an item without a help key, so it does not go on to the hot
  // keys.
  if (key != term::K_SH_F1) return false;
  if (item.helpKey.isText() && !item.helpKey.text().empty()) {
    callAbove("EDITHELP", {item.helpKey});
    // Looked up again although it may be known already, as the text may just have been edited.
    lookUpHelp(item);
    callAbove("DISPHELPLINE", {item.helpItem});
  }
  return true;
}

void SETKBUFFER(const rt::Value& keys) {
  // Replaces what was pending rather than adding to it; a value that is not text changes nothing.
  if (keys.isText()) pendingKeys() = keys.text();
}

const std::string& keyBuffer() { return pendingKeys(); }

bool MOUSEDBLCLICK(int top, int left, const std::vector<MenuItem>& items, int row, int column) {
  if (items.empty()) return false;
  // The last item alone gives the far corner: box items are padded to one width and bar items run
  // from left to right.
  const MenuItem& last = items.back();
  return row >= top && row <= top + last.rowOffset && column >= left &&
         column <= left + last.columnOffset + static_cast<int>(last.text.size());
}

int MOUSEMOVE(int top, int left, int position, const std::vector<MenuItem>& items, int row, int column) {
  if (!MOUSEDBLCLICK(top, left, items, row, column)) return position;
  for (size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    // A row offset of 0 marks a bar item, matched by column; box items are matched by row. The
    // column just after the text counts too: with "File" at offset 0 and "Edit" at 5, columns 0 to
    // 4 are the first and 5 to 9 the second.
    bool hit = item.rowOffset == 0
                   ? column - left >= item.columnOffset &&
                         column - left <= item.columnOffset + static_cast<int>(item.text.size())
                   : row == top + item.rowOffset;
    if (hit) return static_cast<int>(i) + 1;
  }
  return position;
}

namespace {
// The keys both menus move with: the cursor keys go round the ends.
const ui::MenuKeys& menuKeys() {
  static const ui::MenuKeys keys{{{term::K_LEFT, ui::MenuMove::Previous},
                                  {term::K_UP, ui::MenuMove::Previous},
                                  {term::K_MWFORWARD, ui::MenuMove::Previous},
                                  {term::K_RIGHT, ui::MenuMove::Next},
                                  {term::K_DOWN, ui::MenuMove::Next},
                                  {term::K_MWBACKWARD, ui::MenuMove::Next},
                                  {term::K_HOME, ui::MenuMove::First},
                                  {term::K_PGUP, ui::MenuMove::First},
                                  {term::K_END, ui::MenuMove::Last},
                                  {term::K_PGDN, ui::MenuMove::Last},
                                  {term::K_ENTER, ui::MenuMove::Choose},
                                  {term::K_ESC, ui::MenuMove::Leave}},
                                 true,
                                 false};
  return keys;
}
}  // namespace

namespace {

int numberAt(const rt::Value& array, size_t i) {
  const rt::Value& v = array.array()->get(i);
  // The -1 for a value that is not a number makes clickOnList refuse the whole rectangle.
  return v.isNumber() ? static_cast<int>(v.num()) : -1;
}

bool truthAbove(std::string_view name, std::initializer_list<rt::Value> args) {
  // An answer that is not logical counts as false.
  rt::Value v = callAbove(name, args);
  return v.isLogical() && v.logical();
}

// A register list's move, with its highlight taken off before and put back after; false when the
// current record did not change (the end of the table).
bool listMove(const char* move) {
  const rt::Value before = callAbove("RECNO");
  callAbove("ZGAS_REK");
  callAbove(move);
  callAbove("ZAPL_REK");
  return !callAbove("RECNO").identical(before);
}

// A click offered to the register list {top, left, bottom, right} below a menu bar: its scroll marks
// move one record, a row moves the highlight there one record at a time.  False when the click
// missed the list (the menu takes it).
bool clickOnList(const rt::Value& rect, int row, int column) {
  if (!rect.isArray() || rect.array()->size() < 4) return false;
  const int top = numberAt(rect, 1), left = numberAt(rect, 2), bottom = numberAt(rect, 3),
            right = numberAt(rect, 4);
  if (top < 0 || left < 0 || bottom < top || right < left) return false;
  const rt::Value r(row), c(column);
  // The scroll marks are in the column right of the list, so they are tested before the bounds
  // check below, which would turn that column away.
  if (truthAbove("MOUSEINUP", {r, c, rt::Value(top), rt::Value(right + 1)})) {
    listMove("LUP");
    return true;
  }
  if (truthAbove("MOUSEINDOWN", {r, c, rt::Value(bottom), rt::Value(right + 1)})) {
    listMove("LDOWN");
    return true;
  }
  if (row < top || row > bottom || column < left || column > right) return false;
  const int current = static_cast<int>(rt::Variables::get("PR").numOr(0));
  const int lines = static_cast<int>(rt::Variables::get("X_LIN").numOr(1));
  const int offset =
      static_cast<int>(callAbove("HITTEST", {rt::Value(top), rt::Value(left), rt::Value(bottom),
                                             rt::Value(right), r, c, rt::Value(current), rt::Value(lines)})
                           .numOr(0));
  // The sign gives the direction, so at most one of the two loops runs: 3 means three moves down,
  // -2 two moves up. Both stop early at the end of the table, where the record no longer changes.
  for (int i = 0; i < offset && listMove("LDOWN"); ++i) {
  }
  for (int i = 0; i > offset && listMove("LUP"); --i) {
  }
  // True even when the highlight did not move, so that the menu does not take a click that was
  // meant for the list.
  return true;
}

}  // namespace

int HANDLEMENU(int top, int left, std::vector<MenuItem>& items, int position, const rt::Value& listRect) {
  const int lastRow = scr().maxRow();
  std::string savedRow = scr().save(lastRow, 0, lastRow, scr().maxCol());
  int shape = scr().setCursorShape(0);
  // Menus take every event kind, the mouse included.
  int mask = keys().setEventMask(term::kMaskAll);
  // The upper bound is kept at 1 or more because std::clamp needs its limits in order, which an
  // empty list would break.
  position = std::clamp(position, 1, std::max(static_cast<int>(items.size()), 1));
  std::vector<std::string_view> texts;
  // These are views into the items' own texts, so the items must not be changed or moved while the
  // loop runs.
  for (const MenuItem& item : items) texts.push_back(item.text);

  // Shared by the callbacks: the loop passes on only the key, and `after` needs the row and column
  // of the same event.
  term::Event event;
  ui::MenuSteps steps;
  steps.wait = [&] {
    event = waitOnMenuItem(top, left, items[size_t(position - 1)], true);
    return event.key;
  };
  steps.before = [&](int key) {
    // Esc and Enter end the menu even when a hot key is set on them.
    if (key == term::K_ESC || key == term::K_ENTER) return ui::MenuKeyAnswer::NotMine;
    // Help keys come before hot keys, so a hot key set on F1 is not run here. The handler of a hot
    // key gets the current position.
    if (!menuHelpKey(top, left, items[size_t(position - 1)], key) &&
        !keys().runHotKey(key, {rt::Value(position)}))
      return ui::MenuKeyAnswer::NotMine;
    return ui::MenuKeyAnswer::Handled;
  };
  steps.after = [&](int key) {
    if (key == term::K_RESIZE || key == term::K_MOUSEMOVE) return ui::MenuKeyAnswer::Handled;
    if (key == mouseCode("DODMOUSEBTN", term::K_LBUTTONDOWN)) {
      // The list is offered the click first. A click on the menu moves the highlight but does not
      // choose.
      if (clickOnList(listRect, event.row, event.col)) return ui::MenuKeyAnswer::Handled;
      position = MOUSEMOVE(top, left, position, items, event.row, event.col);
      return ui::MenuKeyAnswer::Handled;
    }
    // Ends the menu at the position it already has; the double click does not move it.
    if (key == mouseCode("DODMOUSEDBL", term::K_LDBLCLK))
      return MOUSEDBLCLICK(top, left, items, event.row, event.col) ? ui::MenuKeyAnswer::End
                                                                   : ui::MenuKeyAnswer::Handled;
    if (key == mouseCode("DODMOUSEDBLREV", term::K_RDBLCLK)) {
      // Makes the right double click count as Esc: the key is put into the emptied queue and read
      // at once, so resultOf finds it as the last key and none is left over for the next reader.
      keys().clear();
      keys().stuff(term::K_ESC);
      keys().inkey();
      return ui::MenuKeyAnswer::End;
    }
    return ui::MenuKeyAnswer::NotMine;
  };
  ui::runMenuLoop(texts, position, menuKeys(), steps);  // the last key tells the caller how it ended

  scr().restore(lastRow, 0, lastRow, scr().maxCol(), savedRow);
  scr().setCursorShape(shape);
  keys().setEventMask(mask);
  return position;
}

int VACHOICE(int top, int left, const rt::Value& items, const rt::Value& current, const rt::Value& title,
             const rt::Value& helpKeys) {
  std::vector<MenuItem> shown = menuItems(items, helpKeys);
  size_t width = 0;
  for (const MenuItem& item : shown) width = std::max(width, item.text.size());
  for (size_t i = 0; i < shown.size(); ++i) {
    // Padding to one width makes the highlight equally wide on each row. The offsets step over the
    // frame and one blank column.
    shown[i].text = rt::PADR(shown[i].text, static_cast<long long>(width));
    shown[i].rowOffset = static_cast<int>(i) + 1;
    shown[i].columnOffset = 2;
  }
  int position = positionOf(shown, current);
  // Three items of at most 10 characters at top 5 and left 20 give bottom 9 and right 33, with the
  // texts on rows 6 to 8 from column 22.
  const int bottom = top + static_cast<int>(shown.size()) + 1, right = left + static_cast<int>(width) + 3;
  std::string caption;
  // The title is cut to two characters less than the width, leaving room for the blank on each
  // side.
  if (title.isText() && !rt::ALLTRIM(title.text()).empty())
    caption = " " + rt::LEFT(rt::ALLTRIM(title.text()), static_cast<long long>(width) - 2) + " ";
  auto drawMenu = [&](const char* frame, std::string_view colour, std::string_view highlight) {
    term::ScreenBatch batch(scr());
    scr().box(top, left, bottom, right, std::string(frame) + " ", variablePair(colour));
    if (!caption.empty())
      scr().put(top, left + (right - left + 1 - static_cast<int>(caption.size())) / 2, caption,
                variablePair(colour));
    drawItems(top, left, shown, position, colour, highlight);
  };
  drawMenu(term::kFrameDouble, "C_R1", "C_I1");

  // One character answers one menu, so "23" gives '2' to this menu and '3' to the next. The cast
  // keeps codes above 127 from turning negative, and with a key waiting the first wait skips the
  // help lookup.
  if (!pendingKeys().empty()) {
    keys().stuff(static_cast<unsigned char>(pendingKeys()[0]));
    pendingKeys().erase(0, 1);
  }
  position = HANDLEMENU(top, left, shown, position);
  // The menu stays on the screen after the choice, with a single frame and other colours to show
  // it is no longer active.
  drawMenu(term::kFrameSingle, "C_R", "C_I");
  return resultOf(shown, position);
}

int HACHOICE(int row, int left, const rt::Value& gapArg, const rt::Value& items, const rt::Value&,
             const rt::Value& current, const rt::Value& helpKeys, const rt::Value& listRect) {
  const int gap = gapArg.isNumber() ? static_cast<int>(gapArg.num()) : 1;
  int offset = 0;
  std::vector<MenuItem> shown = barItems(items, helpKeys, gap, left, offset);
  int position = positionOf(shown, current);
  {
    // The batch ends with this block, before HANDLEMENU waits for a key.
    term::ScreenBatch batch(scr());
    // Blanks the whole bar first, so the gaps between the items get the menu's colour as well.
    scr().put(row, left, rt::SPACE(offset), variablePair("C_R1"));
    drawItems(row, left, shown, position, "C_R1", "C_I1");
  }
  position = HANDLEMENU(row, left, shown, position, listRect);
  drawItems(row, left, shown, position, "C_R", "C_I");
  return resultOf(shown, position);
}

}  // namespace kvor
