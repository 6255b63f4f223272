/*
 * Moves a 1-based row within an array's bounds; row 1 is kept while the array is empty.
 */
#include "ui/array_cursor.h"

#include <algorithm>

namespace ui {

long ArrayCursor::skip(long n) {
  // The result is the distance really moved: at row 8 of 10, skip(5) returns 2.
  if (count_ == 0) return 0;
  long target = std::clamp(static_cast<long>(current_) + n, 1L, static_cast<long>(count_));
  long moved = target - static_cast<long>(current_);
  current_ = static_cast<size_t>(target);
  return moved;
}

void ArrayCursor::setCurrent(size_t row) {
  current_ = std::clamp<size_t>(row, 1, std::max<size_t>(count_, 1));
}

void ArrayCursor::setCount(size_t count) {
  count_ = count;
  setCurrent(current_);
}

}  // namespace ui
