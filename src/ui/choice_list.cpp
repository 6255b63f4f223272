/*
 * Shows a scrolling list of text items and returns the number of the chosen one, or 0 for none.
 * run() first settles on a selectable item and a first visible row, then repeats drawing, waiting
 * for a key and letting navigate() move. A key that moves nothing goes to the user function
 * through ask(); without that function Enter selects, Esc aborts and other keys that are not
 * navigation search by letter. Items count from 1, and 0 stands for no item. moveTo() changes
 * current_ and first_ together, which keeps the current item in the window.
 */
#include "ui/choice_list.h"

#include <algorithm>

#include "rt/strings.h"
#include "term/keys.h"
#include "term/terminal.h"
#include "ui/menu_loop.h"

namespace ui {

ChoiceList::ChoiceList(int top, int left, int bottom, int right, std::vector<std::string> items)
    : top_(top),
      left_(left),
      bottom_(std::max(top, bottom)),
      right_(std::max(left, right)),
      items_(std::move(items)) {}

void ChoiceList::setStart(int item, int windowRow) {
  // Not checked against the list here; run() replaces an item that is out of range or not
  // selectable.
  current_ = item;
  startRow_ = std::max(0, windowRow);
}

void ChoiceList::setItem(int item, std::string text) {
  if (item >= 1 && item <= static_cast<int>(items_.size())) items_[size_t(item - 1)] = std::move(text);
}

bool ChoiceList::selectable(int item) const {
  if (item < 1 || item > static_cast<int>(items_.size())) return false;
  // Items beyond the end of selectable_ count as selectable, so an empty vector leaves the whole
  // list open.
  return size_t(item - 1) >= selectable_.size() || selectable_[size_t(item - 1)];
}

int ChoiceList::step(int from, int direction) const {
  // The starting item itself is not tested, so callers may start just outside the list, as step(0,
  // 1) does to find the first selectable item.
  for (int i = from + direction; i >= 1 && i <= static_cast<int>(items_.size()); i += direction)
    if (selectable(i)) return i;
  return 0;
}

// The selectable item at or before (direction -1) or after (1) item, else the list's edge that way.
int ChoiceList::nearest(int item, int direction) const {
  if (selectable(item)) return item;
  int found = step(item, direction);
  if (found) return found;
  // Catches pages that run off the list: from item 3 with a page of 9, nearest(-6, -1) ends at the
  // first selectable item.
  return direction < 0 ? firstSelectable() : lastSelectable();
}

int ChoiceList::firstSelectable() const { return step(0, 1); }
int ChoiceList::lastSelectable() const { return step(static_cast<int>(items_.size()) + 1, -1); }

void ChoiceList::moveTo(int item) {
  if (!selectable(item)) return;
  current_ = item;
  if (current_ < first_) first_ = current_;
  // Scrolls just far enough to show the item on the last row: with 5 rows and first_ at 1, moving
  // to item 8 sets first_ to 4.
  if (current_ > first_ + height() - 1) first_ = current_ - height() + 1;
}

// Letters compare in upper case, the Polish ones included, from the item after the current one
// round to the current one.
bool ChoiceList::goToLetter(int key) {
  int n = static_cast<int>(items_.size());
  for (int k = 1; k <= n; ++k) {
    // With 5 items and current_ at 4 the order is 5, 1, 2, 3, 4, so pressing a letter again goes
    // on to the next match.
    int item = (current_ - 1 + k) % n + 1;
    if (selectable(item) && beginsWithKey(items_[size_t(item - 1)], key)) {
      moveTo(item);
      return true;
    }
  }
  return false;
}

void ChoiceList::draw() const {
  term::Screen& screen = term::terminal().screen();
  term::ScreenBatch batch(screen);
  const term::ColourSpec& colours = screen.colour();
  int width = right_ - left_ + 1;
  for (int r = 0; r < height(); ++r) {
    int item = first_ + r;
    std::string text;
    term::Attr attr = colours.pairs[term::kStandard];
    if (item <= static_cast<int>(items_.size())) {
      text = items_[size_t(item - 1)];
      if (item == current_ && selectable(item))
        attr = colours.pairs[term::kEnhanced];
      else if (!selectable(item))
        attr = colours.pairs[term::kUnselected];
    }
    screen.put(top_ + r, left_, rt::PADR(text, width), attr);
  }
  screen.setCursor(top_ + current_ - first_, left_);
}

ChoiceList::Nav ChoiceList::navigate(int key) {
  int target = 0;
  // One item less than the window height, but at least 1 so that a one-row list still moves.
  int page = height() - 1 > 0 ? height() - 1 : 1;
  switch (key) {
    case term::K_UP:
      target = step(current_, -1);
      break;
    case term::K_DOWN:
      target = step(current_, 1);
      break;
    case term::K_PGUP:
      if (current_ != firstSelectable()) target = nearest(current_ - page, -1);
      break;
    case term::K_PGDN:
      if (current_ != lastSelectable()) target = nearest(current_ + page, 1);
      break;
    case term::K_CTRL_PGUP:
    case term::K_HOME:
      target = firstSelectable();
      break;
    case term::K_CTRL_PGDN:
    case term::K_END:
      target = lastSelectable();
      break;
    case term::K_CTRL_HOME:
      // Starts one before the first shown item so that this item is tested too; Ctrl+End does the
      // same from below the window.
      target = step(first_ - 1, 1);
      break;
    case term::K_CTRL_END:
      target = step(std::min<int>(first_ + height(), int(items_.size()) + 1), -1);
      break;
    default:
      return Nav::NotNavigation;
  }
  // Having nowhere to go and staying in place both count as hitting an edge, so Home on the first
  // selectable item reports HitTop.
  if (target == 0 || target == current_) {
    bool up = key == term::K_UP || key == term::K_PGUP || key == term::K_CTRL_PGUP || key == term::K_HOME ||
              key == term::K_CTRL_HOME;
    return up ? Nav::HitTop : Nav::HitBottom;
  }
  moveTo(target);
  return Nav::Moved;
}

ChoiceAnswer ChoiceList::ask(ChoiceMode mode, int key) {
  ChoiceState state;
  state.mode = mode;
  state.key = key;
  state.event = term::terminal().keyboard().lastEvent();
  state.current = current_;
  state.row = current_ - first_;
  state.count = static_cast<int>(items_.size());
  ChoiceAnswer answer = user_(state);
  // Applied before the letter search, which therefore starts from the wanted item. moveTo()
  // ignores a number that is out of range or not selectable.
  if (state.wanted > 0) moveTo(state.wanted);
  if (answer == ChoiceAnswer::GoToLetter) goToLetter(key);
  return answer;
}

int ChoiceList::run() {
  term::Keyboard& keyboard = term::terminal().keyboard();
  // With nothing to select the user function is told once, its answer is ignored, and the loop is
  // not entered.
  if (firstSelectable() == 0) {
    if (user_) ask(ChoiceMode::NoItem, 0);
    return 0;
  }
  // An unusable start moves on to the next selectable item, and to the first one only when none
  // follows.
  if (!selectable(current_)) current_ = step(std::clamp<int>(current_, 0, int(items_.size())), 1);
  if (!current_) current_ = firstSelectable();
  int lastFirst = std::max(1, static_cast<int>(items_.size()) - height() + 1);
  // Keeps the wanted window row unless that would leave blank rows at the end: item 9 of 10 in 4
  // rows with startRow_ 0 asks for first_ 9, but lastFirst holds it at 7.
  first_ = std::clamp(current_ - std::min(startRow_, height() - 1), 1, lastFirst);
  first_ = std::min(first_, current_);

  for (;;) {
    draw();
    // Idle is reported only when no key is waiting. The list is drawn again afterwards because the
    // call may have moved the current item.
    if (user_ && keyboard.nextKey() == 0) {
      ChoiceAnswer a = ask(ChoiceMode::Idle, 0);
      if (a == ChoiceAnswer::Abort) return 0;
      if (a == ChoiceAnswer::Select) return current_;
      draw();
    }
    int key = keyboard.inkeyHot(0, {rt::Value(current_)});
    Nav nav = navigate(key);
    // Successful moves are not reported to the user function; it hears of edges and of keys that
    // are not navigation.
    if (nav == Nav::Moved) continue;
    ChoiceAnswer a;
    if (user_) {
      ChoiceMode mode = nav == Nav::HitTop      ? ChoiceMode::HitTop
                        : nav == Nav::HitBottom ? ChoiceMode::HitBottom
                                                : ChoiceMode::KeyException;
      a = ask(mode, key);
    } else if (nav != Nav::NotNavigation) {
      continue;
    } else if (key == term::K_ENTER) {
      a = ChoiceAnswer::Select;
    } else if (key == term::K_ESC) {
      a = ChoiceAnswer::Abort;
    } else {
      goToLetter(key);
      continue;
    }
    // Any other answer continues the loop, and the next draw shows a position changed by ask().
    if (a == ChoiceAnswer::Abort) return 0;
    if (a == ChoiceAnswer::Select) return current_;
  }
}

}  // namespace ui
