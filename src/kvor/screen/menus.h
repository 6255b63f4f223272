// The two choice menus: the framed vertical pop-up menu and the one-row menu bar.  Both show only
// the items whose text is a non-empty text, run the same key loop with lazily looked-up help and
// give back the index of the chosen item in the caller's full array (0 after Esc).  The keys of the
// command line's "KEYB=" are handed to the vertical menus one per menu.
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"
#include "term/event.h"

namespace kvor {

// One shown menu item.
struct MenuItem {
  std::string text;      // vertical menus: padded to the longest text
  int rowOffset = 0;     // from the menu's top row (vertical: 1 for the first item; bar: 0)
  int columnOffset = 0;  // from the menu's left column (vertical: 2; bar: running offset)
  int index = 0;         // position in the caller's arrays
  rt::Value helpItem;    // nothing until looked up
  rt::Value helpKey;     // trimmed text, or nothing
  bool lookedUp = false;
};

// The position (1-based) among the shown items of the item with the caller's index `current`; 1
// when none has it.
int positionOf(const std::vector<MenuItem>& items, const rt::Value& current);
// One item at its place from (top, left), in the pair of the colour variable.
void drawMenuItem(int top, int left, const MenuItem& item, std::string_view colour);
// A menu bar's items: each placed after the one before with `gap` blanks, from column `left`.  An
// item that would pass the screen's edge is left out (false); a later, shorter one may still fit.
// offset: the columns taken so far, grown by the item's length and the gap.
bool addBarItem(std::vector<MenuItem>& shown, MenuItem item, int gap, int left, int& offset);
// A menu bar's items from the caller's texts (shown: non-empty texts) and help keys.
std::vector<MenuItem> barItems(const rt::Value& texts, const rt::Value& helpKeys, int gap, int left,
                               int& offset);
// A menu's wait on its current item: the item's help on the help line while no key waits, the item
// highlighted, the memo line; after any event but a mouse move the item is drawn plain again.  With
// shellWait (the vertical menu) the suite's shell waits through SHELLINKEY.
term::Event waitOnMenuItem(int top, int left, MenuItem& item, bool shellWait = false);
// F1 (the item's full help) and Shift+F1 (its help text edited, when it has a help key); false for
// any other key.
bool menuHelpKey(int top, int left, MenuItem& item, int key);

// Replaces the queue of "KEYB=" keys when given a text.
void SETKBUFFER(const rt::Value& keys);
// The "KEYB=" keys not handed to a menu yet.
const std::string& keyBuffer();

// Vertical menu at (top, left).  current: the caller's index highlighted first; title: shown in the
// top frame line; helpKeys: an array parallel to the items or one text for all.
int VACHOICE(int top, int left, const rt::Value& items, const rt::Value& current = {},
             const rt::Value& title = {}, const rt::Value& helpKeys = {});
// Menu bar on `row` from column `left` with `gap` blanks between items (1 when not a number).  Clicks
// on the list rectangle {top, left, bottom, right} of a register below the bar move its current
// record (through the register list's routines, registered by the registers folder).
int HACHOICE(int row, int left, const rt::Value& gap, const rt::Value& items, const rt::Value& fifth = {},
             const rt::Value& current = {}, const rt::Value& helpKeys = {}, const rt::Value& listRect = {});

// The key loop of both menus over the shown items, starting on `position` (1-based among them);
// returns the final position.  The last key tells how it ended.
// listRect: the register list a menu bar offers clicks to first (see HACHOICE); nothing for none.
int HANDLEMENU(int top, int left, std::vector<MenuItem>& items, int position, const rt::Value& listRect = {});

// Whether the pointer cell is inside the menu: rows from the top to the last item's row, columns from
// the left to the end of the last item's text.
bool MOUSEDBLCLICK(int top, int left, const std::vector<MenuItem>& items, int row, int column);
// The position of the item under the pointer when it is inside the menu, else `position`.
int MOUSEMOVE(int top, int left, int position, const std::vector<MenuItem>& items, int row, int column);

}  // namespace kvor
