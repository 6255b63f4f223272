// The vertical choice list: items in a window, one highlighted, moved by the cursor keys.  A user
// function, when given, sees the list when it is idle, at its top or bottom edge, on every key the
// list does not handle (mouse events included) and when no item can be chosen, and its answer
// decides what happens next.  Hot keys run inside the list's wait.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "term/event.h"

namespace ui {

enum class ChoiceMode { Idle = 0, HitTop = 1, HitBottom = 2, KeyException = 3, NoItem = 4 };

enum class ChoiceAnswer {
  Abort = 0,       // leave; the list returns 0
  Select = 1,      // leave choosing the current item
  Continue = 2,    // go on
  GoToLetter = 3,  // go to the next item beginning with the key, then go on
};

// What the user function is told; it may move the highlight with setCurrent.
struct ChoiceState {
  ChoiceMode mode = ChoiceMode::Idle;
  int key = 0;        // the key of HitTop, HitBottom and KeyException
  term::Event event;  // the whole event (mouse cell)
  int current = 0;    // 1-based item
  int row = 0;        // row of the current item in the window, from 0
  int count = 0;      // items in the list

  void setCurrent(int item) { wanted = item; }
  int wanted = 0;  // item asked for by the user function, 0 none
};

class ChoiceList {
 public:
  using UserFunction = std::function<ChoiceAnswer(ChoiceState&)>;

  ChoiceList(int top, int left, int bottom, int right, std::vector<std::string> items);

  // One flag per item (missing flags count as true), or one for all.
  void setSelectable(std::vector<bool> flags) { selectable_ = std::move(flags); }
  void setAllSelectable(bool flag) { selectable_.assign(items_.size(), flag); }
  void setUserFunction(UserFunction fn) { user_ = std::move(fn); }
  // Replaces an item's text (1-based); the list shows it at its next redraw.  User functions use
  // it for lists whose items show a state, such as a mark.
  void setItem(int item, std::string text);
  // The item highlighted first and its row in the window (from 0).
  void setStart(int item, int windowRow = 0);

  // Runs the list; the chosen item (1-based), or 0 when it was left without a choice.
  int run();
  int current() const { return current_; }
  int windowRow() const { return current_ - first_; }

 private:
  bool selectable(int item) const;
  int firstSelectable() const;
  int lastSelectable() const;
  int step(int from, int direction) const;  // next selectable item that way, 0 none
  int nearest(int item, int direction) const;
  void moveTo(int item);
  bool goToLetter(int key);
  void draw() const;
  int height() const { return bottom_ - top_ + 1; }
  // Applies a navigation key; returns the edge mode when the move was refused at an edge.
  enum class Nav { Moved, NotNavigation, HitTop, HitBottom };
  Nav navigate(int key);
  ChoiceAnswer ask(ChoiceMode mode, int key);

  int top_, left_, bottom_, right_;
  std::vector<std::string> items_;
  std::vector<bool> selectable_;
  UserFunction user_;
  int current_ = 1;   // highlighted item, 1-based
  int first_ = 1;     // item on the window's first row
  int startRow_ = 0;  // window row asked for the first item
};

}  // namespace ui
