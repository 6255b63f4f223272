#include "ui/table_cursor.h"

namespace ui {

bool TableCursor::inScope() const {
  if (table_.eof()) return false;
  return prefix_.empty() || table_.key().compare(0, prefix_.size(), prefix_) == 0;
}

void TableCursor::goTop() {
  if (prefix_.empty())
    table_.goTop();
  else
    table_.seek(prefix_, true);
}

void TableCursor::goBottom() {
  if (prefix_.empty()) {
    table_.goBottom();
    return;
  }
  table_.seek(prefix_ + '\xFF', true);
  table_.skip(-1);
  // An empty scope: the step back landed before it; stay on the end of the table.
  if (!inScope()) table_.seek(prefix_ + '\xFF', true);
}

// One record at a time, so that a step out of the scope is taken back at once.
long TableCursor::skip(long n) {
  long moved = 0;
  long step = n > 0 ? 1 : -1;
  while (moved != n) {
    if (table_.skip(step) == 0) break;
    if (!inScope()) {
      table_.skip(-step);
      break;
    }
    moved += step;
  }
  return moved;
}

}  // namespace ui
