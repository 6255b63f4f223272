// The editor of a user's own menu: the programs the user put into his submenu of the script menu are
// listed, inserted, edited and deleted in dialogs and written back to his script file, two lines per
// item, which the script menu reads when it is loaded again.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// The members of a menu item record the editor uses (1-based).
enum UserMenuMember : size_t {
  kItemKind = 1,  // 2 starts the program normally ("ACTION"), 3 is a quick call ("SHELL")
  kItemModule = 2,
  kItemName = 3,
  kItemKey = 4,
  kItemHelp = 5,
  kItemDirectory = 6,
  kItemProgram = 7,
  kItemPolish = 8,  // the three logicals
  kItemClear = 9,
  kItemPause = 10,
  kItemLine = 11,
  kItemMembers = 11,
};

// The user submenu's items, whose last member is the entry that opened the editor (neither shown nor
// written): lists them in "Definicja menu" until Esc, changes the array in place and, when asked to,
// writes the file.  At most 14 items besides the entry can be made.
void DEF_MENU(const rt::ArrayRef& items, const std::string& fileName);

// The form of one item, number `number` of the list; true when it was confirmed, the item then
// changed in place.
bool ED_MENU(const rt::ArrayRef& item, int number);

// A new item: a normal start with empty texts and the three logicals on.
rt::ArrayRef newUserMenuItem();

// The file content DEF_MENU writes for the items (without the last member), before the end-of-file
// byte: two lines ending with CR LF per item.
std::string userMenuText(const rt::ArrayRef& items);

}  // namespace kvor
