// The module's three menus over one menu routine: each time the menu shows, its item texts, help
// keys and actions are built afresh and the items the user may not use are blanked (user " 0" sees
// every item); the chosen item's action runs until an action sets the end flag.  Esc chooses item 0.
// A hot key that changed the screen sets WSK_KON false and queues Enter: the menu then shows itself
// again without running the item.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rt/value.h"

namespace tary {

// An item's action: the end flag (false on entry), the item text and the choice, all by reference.
using MenuAction = std::function<void(bool& end, rt::Value& text, int& choice)>;

// One item of a menu as its builder lists it; level -1 marks an item without access test.
struct MenuEntry {
  std::string text;
  std::string helpKey;
  MenuAction action;
  int level = -1;
};

// Whether the current user may use an item of the level.
bool itemAllowed(int level);

// The menu routine: title (nothing for none), placement from the parent's choice, row and column.
int runMenu(const rt::Value& title, bool first, int parentChoice, int row, int column,
            const std::function<std::vector<MenuEntry>(int& row, int& column)>& build);

int MAINMENU(bool first, int parentChoice, int row, int column);
int TARYADMIN(bool first, int parentChoice, int row, int column);
int TARYONZ(bool first, int parentChoice, int row, int column);

}  // namespace tary
