/*
 * Computes menu positions in place: one routine steps from a parent menu to its submenu, the other
 * pulls a position back from the screen's far edges.
 */
#include "kvor/base/menu_placement.h"

#include <algorithm>

#include "term/terminal.h"

namespace kvor {

void MENUDATA(int& row, int& column, const rt::Value& level) {
  if (!level.isNumber()) return;
  int n = static_cast<int>(level.num());
  if (n == -1) {
    row = 3;
    column = 2;
  } else {
    row += 1 + n;
    column += 10;
  }
}

void CHECKMENUPOS(int& row, int& column, const rt::Value& texts) {
  if (!texts.isArray()) return;
  int count = static_cast<int>(texts.array()->size());
  int longest = 0;
  for (const rt::Value& t : texts.array()->items())
    if (t.isText()) longest = std::max(longest, static_cast<int>(t.text().size()));
  term::Screen& s = term::terminal().screen();
  // With a last row of 24 and 10 items, the row is at most 24 - 13 = 11.
  row = std::min(row, s.maxRow() - (count + 3));
  column = std::min(column, s.maxCol() - (longest + 3));
}

}  // namespace kvor
