/*
 * Shows the line of actions under a register form and waits until the user chooses an action or
 * asks the form to move. EWCHOICE builds the items, draws them and passes them to EWHANDLEMENU,
 * whose loop ends either with an item or with a code for the form. Actions can change the line
 * while it runs: DELMENU and RESTMENU edit the texts in AM_K and raise menuChanged, and the loop
 * then has its items rebuilt. The number of records a click asks for travels separately, through
 * ewchoiceRows.
 */
#include "kvor/registers/action_line.h"

#include <algorithm>
#include <cmath>

#include "kvor/registers/form_engine.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "term/keys.h"
#include "term/screen.h"
#include "ui/menu_loop.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

int rowsAsked = 0;

// Rounds down, so 2.7 gives 2 and -0.5 gives -1; a value that is not a number gives the fallback.
int whole(const rt::Value& v, int fallback) {
  return v.isNumber() ? static_cast<int>(std::floor(v.num())) : fallback;
}

// The help keys as many as the texts, each a text or nothing.
rt::Value sizedHelpKeys(const rt::Value& helpKeys, size_t count) {
  // The array is indexed from 1 like the texts, so a help key is found under the number of its
  // text.
  auto sized = rt::Array::make(count);
  if (helpKeys.isArray())
    for (size_t i = 1; i <= count; ++i) sized->at(i) = helpKeys.array()->get(i);
  return rt::Value(sized);
}

// A click on the form's active window: its scroll marks and its records give a move code, anything
// else 0 (the line takes the click).
int clickOnForm(int row, int column) {
  // The window's sides are members 1 to 4: top, left, bottom, right. A side that is not a number
  // reads as -1, and a negative left side means there is no window to click in.
  const rt::Value window = GETXY();
  const auto member = [&window](size_t i) { return whole(window.array()->get(i), -1); };
  const int top = member(1), left = member(2), bottom = member(3), right = member(4);
  // A single-record part has no list to click in and shows no marks.
  const int lines = GETXIL() > 0 ? activeLinesPerRecord() : 0;
  if (lines == 0 || left < 0) return 0;
  // The scroll marks stand one column right of the window and are tested before the records.
  if (MOUSEINDOWN(row, column, bottom, right + 1)) return kLineDown;
  if (MOUSEINUP(row, column, top, right + 1)) return kLineUp;
  const int offset = HITTEST(top, left, bottom, right, row, column, GETPOSITION(), lines);
  if (offset == 0) return 0;
  // The sign of the offset becomes the direction and its size the number of records: -3 stores 3
  // and returns kLineRowsUp.
  rowsAsked = std::abs(offset);
  return offset > 0 ? kLineRowsDown : kLineRowsUp;
}

// Esc and Enter are bound to the same move, so either ends the line with an item, not with a code.
const ui::MenuKeys& lineKeys() {
  static const ui::MenuKeys keys{{{term::K_LEFT, ui::MenuMove::Previous},
                                  {term::K_RIGHT, ui::MenuMove::Next},
                                  {term::K_ESC, ui::MenuMove::Choose},
                                  {term::K_ENTER, ui::MenuMove::Choose}},
                                 true,
                                 false};
  return keys;
}

// Zero means the key is no move, and the caller tests the answer as a condition, so no move code
// may be zero.
int navigationCode(int key) {
  switch (key) {
    case term::K_UP:
      return kLineUp;
    case term::K_DOWN:
      return kLineDown;
    case term::K_HOME:
      return kLineFirst;
    case term::K_END:
      return kLineLast;
    case term::K_PGUP:
      return kLinePreviousPage;
    case term::K_PGDN:
      return kLineNextPage;
    default:
      return 0;
  }
}

// Only 1 to 10 may be asked for; there is no check here, RESTMENU makes it.
const std::string& defaultText(int n) {
  static const std::string texts[] = {"Szukaj", "Następny"_cp852, "Poprzedni", "Dopisz", "Aktualizuj",
                                      "Kasuj",  "Różne"_cp852,    "Wydrukuj",  "F-spec", "Zakończ"_cp852};
  return texts[n - 1];
}

// The running form's action texts, or none.
rt::Array* actionTexts() {
  // The pointer is borrowed: it is good only as long as the array itself is held elsewhere, as by
  // AM_K.
  rt::Value* texts = rt::Variables::find("AM_K");
  return texts != nullptr && texts->isArray() ? texts->array().get() : nullptr;
}

// The line of the running form drawn again after one of its actions changed.
void redrawFormLine() {
  // The help keys are left out because these items serve only for drawing and are dropped
  // afterwards.
  std::vector<MenuItem> items;
  const int column = listInt("MW_POCZ");
  EWUPDMENU(items, {}, listInt("MW_ODST", 1), column);
  DISPALL(MW_LINIA(), column, items, listInt("MW_K"), "C_R", "C_I");
}

}  // namespace

// Meaningful only right after kLineRowsDown or kLineRowsUp; other codes leave the number of an
// earlier click in place.
int ewchoiceRows() { return rowsAsked; }

// Raised by DELMENU and RESTMENU, and lowered by EWHANDLEMENU once it has rebuilt its items.
bool& menuChanged() {
  static bool changed = false;
  return changed;
}

// A slot without a text adds no item, and the item keeps its slot number. With 0 in slot 3, slot 4
// becomes the third item on the line but still carries index 4.
void EWUSTMENU(const rt::Value& text, int index, std::vector<MenuItem>& items, const rt::Value& helpKeys,
               int spacing, int startColumn, int& column) {
  if (!text.isText() || text.text().empty()) return;
  MenuItem item;
  item.text = text.text();
  item.index = index;
  const rt::Value key = helpKeys.isArray() ? helpKeys.array()->get(size_t(index)) : rt::Value();
  if (key.isText()) item.helpKey = rt::Value(rt::ALLTRIM(key.text()));
  addBarItem(items, std::move(item), spacing, startColumn, column);
}

void EWUPDMENU(std::vector<MenuItem>& items, const rt::Value& helpKeys, int spacing, int startColumn) {
  int column = 0;
  items = barItems(rt::Variables::get("AM_K"), helpKeys, spacing, startColumn, column);
}

// Items count from 1 here, and a number outside the list draws nothing.
void DISPOPTION(int row, int column, const std::vector<MenuItem>& items, int i, std::string_view colour) {
  if (i >= 1 && i <= static_cast<int>(items.size())) drawMenuItem(row, column, items[size_t(i - 1)], colour);
}

// Without a box the whole screen row is cleared first, so a shortened line leaves no old text
// behind. A current number that matches no item simply leaves all of them in the plain colour.
void DISPALL(int row, int column, const std::vector<MenuItem>& items, int current, std::string_view colour,
             std::string_view currentColour, bool boxed, const std::string& frame, const rt::Value& title) {
  term::ScreenBatch batch(scr());
  if (!boxed) {
    scr().put(row, 0, rt::SPACE(scr().maxCol() + 1), variablePair(colour));
  } else if (!items.empty()) {
    // The right side ends up one past the longest reach of the items and carries the frame. One
    // text of six characters at column 10 fills 10 to 15, so the frame runs from 9 to 16.
    int bottom = row, right = column;
    for (const MenuItem& item : items) {
      bottom = std::max(bottom, row + item.rowOffset);
      right = std::max(right, column + item.columnOffset + static_cast<int>(item.text.size()));
    }
    scr().box(row - 1, column - 1, bottom + 1, right, frame.empty() ? term::kFrameSingle : frame,
              variablePair(colour));
    if (title.isText() && !rt::ALLTRIM(title.text()).empty()) {
      // The title is cut to two characters less than the first item, which leaves room for its
      // blanks, and is centred over the frame: in a frame eight wide, a caption of six starts one
      // column in.
      const std::string caption =
          " " + rt::LEFT(rt::ALLTRIM(title.text()), static_cast<long long>(items.front().text.size()) - 2) +
          " ";
      scr().put(row - 1, column - 1 + (right - column + 2 - static_cast<int>(caption.size())) / 2, caption,
                variablePair(colour));
    }
  }
  for (int i = 1; i <= static_cast<int>(items.size()); ++i)
    DISPOPTION(row, column, items, i, i == current ? currentColour : colour);
}

// No value means the item at position was chosen; a value is a code for the form, and 0 comes back
// for an empty list.
std::optional<int> EWHANDLEMENU(int row, int column, std::vector<MenuItem>& items, int& position,
                                const std::function<void()>& rebuild) {
  if (items.empty()) return 0;
  const int shape = scr().setCursorShape(0);
  AllEvents events;
  position = std::clamp(position, 1, static_cast<int>(items.size()));
  // These are views into the item texts, so the items must not change while the loop goes on. The
  // one branch that rebuilds them also ends it.
  std::vector<std::string_view> texts;
  for (const MenuItem& item : items) texts.push_back(item.text);
  std::optional<int> code;
  term::Event event;
  ui::MenuSteps steps;
  steps.wait = [&] {
    event = waitOnMenuItem(row, column, items[size_t(position - 1)]);
    return event.key;
  };
  // The order decides who gets a key: mouse events, then the item's help key, F2, the hot keys and
  // last the moves. What remains, such as left and right, goes to the loop's own table.
  steps.before = [&](int key) {
    if (key == term::K_MOUSEMOVE || key == term::K_RESIZE) return ui::MenuKeyAnswer::Handled;
    if (key == mouseCode("DODMOUSEBTN", term::K_LBUTTONDOWN)) {
      // The form is asked before the line, so a click on its records or scroll marks ends the line
      // with a move and leaves the position alone.
      if (const int move = clickOnForm(event.row, event.col)) {
        code = move;
        return ui::MenuKeyAnswer::End;
      }
      position = MOUSEMOVE(row, column, position, items, event.row, event.col);
      return ui::MenuKeyAnswer::Handled;
    }
    if (key == mouseCode("DODMOUSEDBL", term::K_LDBLCLK)) {
      // A double click beside the items is swallowed. On an item it moves there and ends without a
      // code, which chooses it.
      if (!MOUSEDBLCLICK(row, column, items, event.row, event.col)) return ui::MenuKeyAnswer::Handled;
      position = MOUSEMOVE(row, column, position, items, event.row, event.col);
      return ui::MenuKeyAnswer::End;
    }
    if (key == mouseCode("DODMOUSEDBLREV", term::K_RDBLCLK)) {
      keys().clear();
      return ui::MenuKeyAnswer::End;
    }
    // Passed on at once, so neither a help key nor a hot key can take Esc or Enter away from the
    // line.
    if (key == term::K_ESC || key == term::K_ENTER) return ui::MenuKeyAnswer::NotMine;
    if (menuHelpKey(row, column, items[size_t(position - 1)], key)) return ui::MenuKeyAnswer::Handled;
    if (key == term::K_F2) {
      code = kLineSwitchParts;
      return ui::MenuKeyAnswer::End;
    }
    if (rt::BlockRef block = keys().hotKeys().get(key)) {
      // The action gets the result by reference and may replace it. If it leaves it alone the line
      // is shown again, and a value that is not a number counts as 0.
      rt::Value result(kLineShowAgain);
      rt::Args args;
      args.pushRef(result);
      block->eval(args);
      // The action may have changed the texts, so the items are rebuilt before anything draws them
      // again. They may now be fewer than the position, hence the clamp after the loop.
      if (menuChanged() && rebuild) {
        rebuild();
        menuChanged() = false;
      }
      code = whole(result, 0);
      return ui::MenuKeyAnswer::End;
    }
    if (const int move = navigationCode(key)) {
      code = move;
      return ui::MenuKeyAnswer::End;
    }
    return ui::MenuKeyAnswer::NotMine;
  };
  ui::runMenuLoop(texts, position, lineKeys(), steps);
  // A move leaves the line on screen with its item marked as the one the form goes back to.
  if (code && *code >= kLineUp && *code <= kLineRowsDown && !items.empty())
    drawMenuItem(row, column, items[size_t(std::clamp(position, 1, static_cast<int>(items.size())) - 1)],
                 "C_I1");
  scr().setCursorShape(shape);
  return code;
}

int EWCHOICE(int row, int startColumn, const rt::Value& spacing, const rt::Value& texts, rt::Value& previous,
             const rt::Value& current, const rt::Value& helpKeys) {
  const int gap = whole(spacing, 1);
  const size_t count = texts.isArray() ? texts.array()->size() : 0;
  const rt::Value keysOfTexts = sizedHelpKeys(helpKeys, count);
  // A current item beyond the texts falls back to the previous choice: with five texts, 7 is not
  // used.
  const rt::Value first =
      current.isNumber() && current.num() > static_cast<double>(count) ? previous : current;
  int offset = 0;
  std::vector<MenuItem> items = barItems(texts, keysOfTexts, gap, startColumn, offset);
  int position = positionOf(items, first);
  DISPALL(row, startColumn, items, position, "C_R1", "C_I1");
  bool rebuilt = false;
  const std::optional<int> code = EWHANDLEMENU(row, startColumn, items, position, [&] {
    EWUPDMENU(items, keysOfTexts, gap, startColumn);
    rebuilt = true;
  });
  // The rebuilt line is drawn in C_R and C_I, the colours redrawFormLine uses, no longer in those
  // of the waiting line.
  if (rebuilt) DISPALL(row, startColumn, items, position, "C_R", "C_I");
  // A rebuild happens only with a hot key, which sets a code, so the index below is read from the
  // list as it was first built. Codes also leave the previous choice untouched.
  if (code) return *code;
  const int index = items[size_t(position - 1)].index;
  previous = rt::Value(index);
  return index;
}

int DELMENU(int n) {
  rt::Array* texts = actionTexts();
  if (texts == nullptr || n < 1 || n > static_cast<int>(texts->size())) return listInt("MW_K");
  // The slot is overwritten, not removed, so the later actions keep their numbers and RESTMENU can
  // fill it again.
  texts->at(size_t(n)) = rt::Value(0);
  menuChanged() = true;
  // The current item steps back when it stood at or behind the deleted one: 5 becomes 4 after
  // DELMENU(3).
  if (listInt("MW_K") >= n) setListInt("MW_K", listInt("MW_K") - 1);
  redrawFormLine();
  return listInt("MW_K");
}

// Brings back the standard text, not one set through PUTMENU, and only for the first ten slots,
// which are those that have one. MW_K stays as it is.
int RESTMENU(int n) {
  rt::Array* texts = actionTexts();
  if (texts == nullptr || n < 1 || n > static_cast<int>(std::min<size_t>(texts->size(), 10)))
    return listInt("MW_K");
  texts->at(size_t(n)) = rt::Value(defaultText(n));
  menuChanged() = true;
  redrawFormLine();
  return listInt("MW_K");
}

// Only swaps the text and hands back the old one, so that a caller can restore it. It neither
// raises menuChanged nor draws the line.
rt::Value PUTMENU(int n, const rt::Value& text) {
  rt::Array* texts = actionTexts();
  if (texts == nullptr || n < 1 || n > static_cast<int>(texts->size())) return {};
  rt::Value old = texts->at(size_t(n));
  texts->at(size_t(n)) = text;
  return old;
}

void registerActionLineRoutines() {
  rt::defineRoutine("EWCHOICE", [](rt::Args& a) {
    // The previous choice is both input and output, so it is copied out, changed by the call and
    // stored back in the fifth argument.
    rt::Value previous = a[4];
    const int code = EWCHOICE(whole(a[0], 0), whole(a[1], 0), a[2], a[3], previous, a[5], a[6]);
    a.set(4, previous);
    return rt::Value(code);
  });
  // A missing number becomes 0, which lies outside the slots, so these calls then change nothing.
  rt::defineRoutine("DELMENU", [](rt::Args& a) { return rt::Value(DELMENU(whole(a[0], 0))); });
  rt::defineRoutine("RESTMENU", [](rt::Args& a) { return rt::Value(RESTMENU(whole(a[0], 0))); });
  rt::defineRoutine("PUTMENU", [](rt::Args& a) { return PUTMENU(whole(a[0], 0), a[1]); });
}

}  // namespace kvor
