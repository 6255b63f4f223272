// A row cursor over a table in its index order, optionally limited to the records whose key begins
// with a prefix.  The top of such a scope is a soft seek of the prefix; its bottom is a soft seek of
// the prefix followed by the byte 255 and one step back, so the order must sort 255 after every
// character of the keys.  The table is reached through OrderedTable, which the table engine's
// adapter implements.
#pragma once

#include <string>
#include <string_view>

#include "ui/row_cursor.h"

namespace ui {

// What the table cursor needs of a table in its current order.
class OrderedTable {
 public:
  virtual ~OrderedTable() = default;
  virtual void goTop() = 0;
  virtual void goBottom() = 0;
  // Moves n records (negative: back) and returns how many it moved; stops at the ends.
  virtual long skip(long n) = 0;
  // Seeks the key; soft leaves the table on the first key after it when there is no equal one.
  virtual bool seek(std::string_view key, bool soft) = 0;
  virtual std::string key() const = 0;  // the current record's index key
  virtual long recNo() const = 0;
  virtual bool eof() const = 0;
  virtual bool bof() const = 0;
};

class TableCursor : public RowCursor {
 public:
  explicit TableCursor(OrderedTable& table, std::string prefix = {})
      : table_(table), prefix_(std::move(prefix)) {}

  void goTop() override;
  void goBottom() override;
  long skip(long n) override;

  // The current record belongs to the scope.
  bool inScope() const;
  const std::string& prefix() const { return prefix_; }
  OrderedTable& table() { return table_; }

 private:
  OrderedTable& table_;
  std::string prefix_;  // empty: the whole table
};

}  // namespace ui
