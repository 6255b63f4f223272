// The prompt-line menu: items at given places (normally one row), one highlighted; Left and Right
// (and Up and Down) move, wrapping by SET WRAP, Home and End go to the ends, Enter chooses, a
// first letter chooses its item at once, Esc leaves with 0.  Hot keys run inside its wait.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ui {

struct PromptItem {
  int row = 0;
  int col = 0;
  std::string text;  // code page 852
};

class PromptMenu {
 public:
  // Called first with every key and the current item; true when it handled the key (help keys of
  // a dialog, for example).  It may change the current item through setCurrent.
  using KeyHandler = std::function<bool(int key, PromptMenu& menu)>;

  explicit PromptMenu(std::vector<PromptItem> items) : items_(std::move(items)) {}

  void setCurrent(int item);
  int current() const { return current_; }
  void setKeyHandler(KeyHandler h) { handler_ = std::move(h); }

  // The chosen item (1-based), or 0 after Esc or with no items.
  int run();

 private:
  void draw() const;

  std::vector<PromptItem> items_;
  KeyHandler handler_;
  int current_ = 1;  // highlighted item, 1-based
};

}  // namespace ui
