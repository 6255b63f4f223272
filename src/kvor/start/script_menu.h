// The suite's shell menu: a menu script (wmenu.scr) read into a tree of items and run as nested
// vertical menus whose items start modules, run commands and built-in functions.  Only the shell
// program (start mode "M") runs it; a module keeps the menu-placement helpers.
//
// Items are arrays, as the user-menu editor takes them:
//   submenu            {1, module, text, key, help key, items}
//   ACTION 2, SHELL 3  {kind, module, text, key, help key, directory, command, keyboard flag,
//                       clear-screen flag, wait flag, script line number as text}
//   function           {4, 0, text, key, "", function code, script file (the editor's entry only)}
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

enum ScriptItemKind { kScriptSubmenu = 1, kScriptAction = 2, kScriptShell = 3, kScriptFunction = 4 };

// The codes of the built-in functions.
enum ScriptFunction {
  kFunctionEnd = 0,
  kFunctionCommandShell = 1,
  kFunctionColours = 2,
  kFunctionUser = 3,
  kFunctionPassword = 4,
  kFunctionClock = 5,
  kFunctionStandard = 6,
  kFunctionDefineMenu = 7,
  kFunctionReturn = 8,
  kFunctionRegistry = 9,
  kFunctionModules = 10,
  kFunctionMail = 11,
};

// Loads the script into the item tree (rebuild is taken and not needed: every call reads the file).
// A missing script is false, after a message unless `flat` is an array.  With an array the lines are
// read flat instead, each as {first field padded to 5, field 2, field 3, number of field 4, field 5,
// field 6, number of field 7, field 8, field 9 begins with "T"}, and put into the array.
bool MAKE_MENU(const std::string& scriptFile, const rt::Value& rebuild = {}, const rt::Value& flat = {});
// Runs the loaded script menu until the end question is answered "Tak" (false then).
bool START_MENU();
// With a loaded script: the next menu's row (column) plus n row (column) offsets; else the default.
int MENU_Y(const rt::Value& n, const rt::Value& defaultValue);
int MENU_X(const rt::Value& n, const rt::Value& defaultValue);

// The loaded item tree (the top level's items); empty before a load.
rt::ArrayRef scriptMenuItems();
// The position record {top row, top column, next row, next column, row offset, column offset}.
rt::ArrayRef scriptMenuPosition();
// Forgets the loaded script, the path of choices and the position (tests load more than one).
void resetScriptMenu();

}  // namespace kvor
