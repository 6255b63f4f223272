// The form engine's action line: its ten actions on one screen row, taken by keys, letters and the
// mouse, giving back either the chosen action's index or a move of the form's current record; and
// the changes the windowed register makes to its actions (hide, give back, rename).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kvor/screen/menus.h"
#include "rt/value.h"

namespace kvor {

// The codes the line gives besides an action's index (1 to 10).
enum ActionLineCode : int {
  kLineUp = 11,
  kLineDown = 12,
  kLineFirst = 13,
  kLineLast = 14,
  kLineNextPage = 17,
  kLinePreviousPage = 18,
  kLineSwitchParts = 19,
  kLineRowsUp = 20,
  kLineRowsDown = 21,
  kLineShowAgain = 99,
};

// The action line on `row` from `startColumn`, `spacing` blanks between its items (1 when not a
// number), over the action texts; `previous` is the last action chosen (kept when an action is
// chosen), `current` the one highlighted first (the previous one when past the texts).  The chosen
// action's index, a move code, or what a hot-key block left.  (EWCHOICE)
int EWCHOICE(int row, int startColumn, const rt::Value& spacing, const rt::Value& texts, rt::Value& previous,
             const rt::Value& current, const rt::Value& helpKeys);
// The rows a click asked for with the codes 20 and 21 (kept for the form's moves by rows).
int ewchoiceRows();

// Adds the action to the items when it fits before the screen's edge; column: where the next one
// goes.  (EWUSTMENU)
void EWUSTMENU(const rt::Value& text, int index, std::vector<MenuItem>& items, const rt::Value& helpKeys,
               int spacing, int startColumn, int& column);
// The items built again from the running form's action texts AM_K.  (EWUPDMENU)
void EWUPDMENU(std::vector<MenuItem>& items, const rt::Value& helpKeys, int spacing, int startColumn);
// The line's key and mouse loop over the items from `position` (1-based, left on the item used);
// `rebuild` builds the items again after a hot-key block changed the actions.  Nothing when the
// item at `position` was chosen, else the code (a move, or what a hot-key block left).
std::optional<int> EWHANDLEMENU(int row, int column, std::vector<MenuItem>& items, int& position,
                                const std::function<void()>& rebuild);

// The whole line: unboxed, the row is cleared in `colour` first; boxed, a box of `frame` goes around
// the items with the title on its top border.  (DISPALL)
void DISPALL(int row, int column, const std::vector<MenuItem>& items, int current, std::string_view colour,
             std::string_view currentColour, bool boxed = false, const std::string& frame = {},
             const rt::Value& title = {});
// Item i (1-based) in the colour.  (DISPOPTION)
void DISPOPTION(int row, int column, const std::vector<MenuItem>& items, int i, std::string_view colour);

// Hides action n (its text becomes 0) and redraws the running form's line; MW_K after it.  (DELMENU)
int DELMENU(int n);
// Gives action n its own text back and redraws the line; MW_K.  (RESTMENU)
int RESTMENU(int n);
// Action n's text replaced, the line not redrawn; the old text.  (PUTMENU)
rt::Value PUTMENU(int n, const rt::Value& text);
// The actions were changed since the line last built its items.
bool& menuChanged();

// Registers EWCHOICE, DELMENU, RESTMENU and PUTMENU by name.
void registerActionLineRoutines();

}  // namespace kvor
