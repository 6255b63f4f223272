/*
 * Shows items at given screen places and lets the user pick one through the shared menu loop.
 * run() supplies the loop with views of the texts and with steps that work on this object. The
 * loop and the key handler change the same current_, and the wait step draws before each key, so
 * either change is seen in the next round.
 */
#include "ui/prompt_menu.h"

#include "term/keys.h"
#include "term/terminal.h"
#include "ui/menu_loop.h"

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
  // Needs at least one item and a current_ within range; run() makes sure of both before the first
  // draw.
  const PromptItem& cur = items_[size_t(current_ - 1)];
  screen.setCursor(cur.row, cur.col);
}

namespace {
// The platform's keys: the cursor keys move, going round the ends under SET WRAP.
const MenuKeys& promptKeys() {
  static const MenuKeys keys{{{term::K_LEFT, MenuMove::Previous},
                              {term::K_UP, MenuMove::Previous},
                              {term::K_RIGHT, MenuMove::Next},
                              {term::K_DOWN, MenuMove::Next},
                              {term::K_HOME, MenuMove::First},
                              {term::K_END, MenuMove::Last},
                              {term::K_ENTER, MenuMove::Choose},
                              {term::K_ESC, MenuMove::Leave}},
                             false,
                             true};
  return keys;
}
}  // namespace

int PromptMenu::run() {
  if (items_.empty()) return 0;
  if (current_ < 1 || current_ > static_cast<int>(items_.size())) current_ = 1;
  term::Keyboard& keyboard = term::terminal().keyboard();
  std::vector<std::string_view> texts;
  // The views point into the strings of items_, so items_ must stay unchanged until the loop
  // returns.
  for (const PromptItem& item : items_) texts.push_back(item.text);
  MenuSteps steps;
  steps.wait = [&] {
    draw();
    return keyboard.inkeyHot(0, {rt::Value(current_)});
  };
  // Without a handler the step stays empty, which the loop takes as a declined key. A handler sees
  // keys before the bound ones and can so take over even Enter or Esc.
  if (handler_)
    steps.before = [this](int key) {
      return handler_(key, *this) ? MenuKeyAnswer::Handled : MenuKeyAnswer::NotMine;
    };
  switch (runMenuLoop(texts, current_, promptKeys(), steps)) {
    case MenuEnd::ChosenByLetter:
      // The letter moved the highlight after the last draw; Enter chooses the item already shown
      // and needs no redraw.
      draw();
      return current_;
    case MenuEnd::Chosen:
      return current_;
    default:
      return 0;
  }
}

}  // namespace ui
