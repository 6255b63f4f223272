// A row cursor over the rows 1..count of an array; the column blocks read current().
#pragma once

#include <cstddef>

#include "ui/row_cursor.h"

namespace ui {

class ArrayCursor : public RowCursor {
 public:
  explicit ArrayCursor(size_t count) : count_(count) {}

  void goTop() override { current_ = 1; }
  void goBottom() override { current_ = count_ > 0 ? count_ : 1; }
  long skip(long n) override;

  // The current row, 1-based; 0 when the array is empty.
  size_t current() const { return count_ > 0 ? current_ : 0; }
  void setCurrent(size_t row);
  void setCount(size_t count);

 private:
  size_t count_;
  size_t current_ = 1;  // 1-based
};

}  // namespace ui
