// What a browse moves over: rows in an order, one of them current.  skip moves by n rows and says
// how many it moved (fewer at an end); goTop and goBottom go to the first and last row.
#pragma once

namespace ui {

class RowCursor {
 public:
  virtual ~RowCursor() = default;
  virtual void goTop() = 0;
  virtual void goBottom() = 0;
  virtual long skip(long n) = 0;
};

}  // namespace ui
