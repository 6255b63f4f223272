// The key loop the program's menus share (the pop-up menu, the menu bar and the prompt-line menu of
// dialogs): a highlighted position among the shown items that keys move, and the choice of an item
// by its first letter.  Each kind of menu says which keys move how; drawing, waiting and the keys only
// it knows (help, the mouse) stay with it, as steps the loop calls.
#pragma once

#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace ui {

// Whether the key is the character the text begins with, letters compared in upper case (the Polish
// letters of code page 852 too).  Keys that are no character match nothing.
bool beginsWithKey(std::string_view text, int key);

enum class MenuMove { Previous, Next, First, Last, Choose, Leave };

// How one kind of menu answers keys.
struct MenuKeys {
  std::vector<std::pair<int, MenuMove>> moves;  // keys and what they do
  bool wrapAlways = true;          // false: Previous and Next go round the ends only under SET WRAP
  bool letterAfterBlanks = false;  // an item's letter is the first character after its leading blanks
};

// What a menu's own step made of a key.
enum class MenuKeyAnswer { NotMine, Handled, End };

// The steps of one menu; the before and after steps may move the position.
struct MenuSteps {
  std::function<int()> wait;                     // shows the position, waits and gives the key
  std::function<MenuKeyAnswer(int key)> before;  // keys asked before the moves (may be empty)
  std::function<MenuKeyAnswer(int key)> after;   // keys asked after the moves, before the letters
};

enum class MenuEnd { Chosen, ChosenByLetter, Left, EndedByStep };

// Runs the loop over the items' texts from position (1-based, kept in place, so that the steps see
// and change it); an empty menu ends at once as left.
MenuEnd runMenuLoop(const std::vector<std::string_view>& texts, int& position, const MenuKeys& keys,
                    const MenuSteps& steps);

// The first item (1-based) whose text begins with the key, 0 when none.
int itemOfKey(const std::vector<std::string_view>& texts, int key, bool afterBlanks = false);

}  // namespace ui
