/*
 * Runs the key loop that several kinds of menu share. Each key is offered in a fixed order: to the
 * before step, the bound keys, the after step and last the first letters of the items. Whatever
 * takes the key ends the round or the loop, so a bound key never reaches the after step or the
 * letters. The position is the caller's own variable, which therefore holds the chosen item at the
 * end.
 */
#include "ui/menu_loop.h"

#include <algorithm>

#include "rt/sets.h"
#include "rt/strings.h"

namespace ui {

namespace {

int step(int position, int count, MenuMove move, bool wrap) {
  switch (move) {
    case MenuMove::Previous:
      // With 5 items, Previous from 1 gives 5 when wrapping and stays at 1 otherwise.
      return position > 1 ? position - 1 : (wrap ? count : 1);
    case MenuMove::Next:
      return position < count ? position + 1 : (wrap ? 1 : count);
    case MenuMove::First:
      return 1;
    case MenuMove::Last:
      return count;
    default:
      return position;
  }
}

MenuKeyAnswer ask(const std::function<MenuKeyAnswer(int)>& stepOf, int key) {
  return stepOf ? stepOf(key) : MenuKeyAnswer::NotMine;
}

}  // namespace

bool beginsWithKey(std::string_view text, int key) {
  // The range is tested before the cast to a byte, which would turn a key code of 321 into 65, the
  // letter A.
  if (key < 32 || key > 255 || text.empty()) return false;
  return rt::upperByte(static_cast<uint8_t>(text[0])) == rt::upperByte(static_cast<uint8_t>(key));
}

int itemOfKey(const std::vector<std::string_view>& texts, int key, bool afterBlanks) {
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string_view text = texts[i];
    // For a text of blanks only the search gives npos; min cuts that to the length, leaving an
    // empty view that matches no key.
    if (afterBlanks) text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (beginsWithKey(text, key)) return static_cast<int>(i) + 1;
  }
  return 0;
}

MenuEnd runMenuLoop(const std::vector<std::string_view>& texts, int& position, const MenuKeys& keys,
                    const MenuSteps& steps) {
  const int count = static_cast<int>(texts.size());
  if (count == 0) return MenuEnd::Left;
  for (;;) {
    const int key = steps.wait();
    MenuKeyAnswer own = ask(steps.before, key);
    if (own == MenuKeyAnswer::End) return MenuEnd::EndedByStep;
    if (own == MenuKeyAnswer::Handled) continue;

    auto bound =
        std::find_if(keys.moves.begin(), keys.moves.end(), [key](const auto& b) { return b.first == key; });
    if (bound != keys.moves.end()) {
      if (bound->second == MenuMove::Choose) return MenuEnd::Chosen;
      if (bound->second == MenuMove::Leave) return MenuEnd::Left;
      position = step(position, count, bound->second, keys.wrapAlways || rt::sets().wrap);
      continue;
    }

    own = ask(steps.after, key);
    if (own == MenuKeyAnswer::End) return MenuEnd::EndedByStep;
    if (own == MenuKeyAnswer::Handled) continue;
    if (int found = itemOfKey(texts, key, keys.letterAfterBlanks)) {
      position = found;
      return MenuEnd::ChosenByLetter;
    }
  }
}

}  // namespace ui
