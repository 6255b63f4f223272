#include "ui/prompt_menu.h"

#include "rt/sets.h"
#include "rt/strings.h"
#include "term/keys.h"
#include "term/terminal.h"

namespace ui {

void PromptMenu::setCurrent(int item) {
  if (item >= 1 && item <= static_cast<int>(items_.size())) current_ = item;
}

void PromptMenu::draw() const {
  term::Screen& screen = term::terminal().screen();
  term::ScreenBatch batch(screen);
  for (size_t i = 0; i < items_.size(); ++i) {
    const PromptItem& item = items_[i];
    bool lit = static_cast<int>(i) + 1 == current_;
    screen.put(item.row, item.col, item.text, lit ? screen.enhanced() : screen.standard());
  }
  const PromptItem& cur = items_[size_t(current_ - 1)];
  screen.setCursor(cur.row, cur.col);
}

void PromptMenu::move(int direction) {
  int n = static_cast<int>(items_.size());
  int next = current_ + direction;
  if (next < 1) next = rt::sets().wrap ? n : 1;
  if (next > n) next = rt::sets().wrap ? 1 : n;
  current_ = next;
}

int PromptMenu::itemOfLetter(int key) const {
  if (key < 32 || key > 255) return 0;
  uint8_t wanted = rt::upperByte(static_cast<uint8_t>(key));
  for (size_t i = 0; i < items_.size(); ++i) {
    std::string text = rt::LTRIM(items_[i].text);
    if (!text.empty() && rt::upperByte(static_cast<uint8_t>(text[0])) == wanted)
      return static_cast<int>(i) + 1;
  }
  return 0;
}

int PromptMenu::run() {
  if (items_.empty()) return 0;
  if (current_ < 1 || current_ > static_cast<int>(items_.size())) current_ = 1;
  term::Keyboard& keyboard = term::terminal().keyboard();
  for (;;) {
    draw();
    int key = keyboard.inkeyHot(0, {rt::Value(current_)});
    if (handler_ && handler_(key, *this)) continue;
    switch (key) {
      case term::K_LEFT:
      case term::K_UP:
        move(-1);
        break;
      case term::K_RIGHT:
      case term::K_DOWN:
        move(1);
        break;
      case term::K_HOME:
        current_ = 1;
        break;
      case term::K_END:
        current_ = static_cast<int>(items_.size());
        break;
      case term::K_ENTER:
        return current_;
      case term::K_ESC:
        return 0;
      default:
        if (int item = itemOfLetter(key)) {
          current_ = item;
          draw();
          return current_;
        }
        break;
    }
  }
}

}  // namespace ui
