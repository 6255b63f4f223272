// The indexes open with one work area's table: the list of orders, the controlling one (0: record
// numbers) and navigation in its order together with the table's filter and SET DELETED.  While
// orders are open every record write keeps all of them up to date (see index_maintenance.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/index_maintenance.h"
#include "db/order.h"
#include "db/table.h"
#include "db/table_hooks.h"
#include "rt/fields.h"

namespace db {

class OrderList : public RecordOrder {
 public:
  // The orders of the table in an area; access evaluates keys with that area selected.
  OrderList(rt::FieldAccess& access, int area, Table& table);
  ~OrderList() override;
  OrderList(const OrderList&) = delete;
  OrderList& operator=(const OrderList&) = delete;

  // Opens an index file and adds it to the list; the first order opened into an empty list
  // becomes the controlling one.  texts: the caller's key and FOR texts in place of the file's.  A
  // file a writer left marked (it died in a change) is built again in place first, unasked.
  void add(std::string_view dosPath, const OrderTexts* texts = nullptr);
  void add(std::unique_ptr<Order> order);
  // Closes every index (the table stays in record-number order).
  void clear();
  // Closes the index of that file when it is open here (before it is built again).
  void closeFile(const std::string& fullPath);

  size_t count() const { return orders_.size(); }
  // Chooses the controlling order (0: record numbers); the record stays.  Above count raises NoOrder.
  void setOrder(size_t n);
  size_t order() const { return controlling_; }
  // The order of a number (1-based; 0: the controlling one); raises NoOrder when there is none.
  Order& at(size_t n = 0);
  // Key text, FOR text and full path of an order (0: the controlling one); empty when none.
  std::string keyText(size_t n = 0) const;
  std::string forText(size_t n = 0) const;
  std::string fullPath(size_t n = 0) const;

  // Seeks a key in the controlling order: the first visible record whose key is not below it (a
  // shorter text matches as a prefix).  Found: on it; not found: on it when soft, else at the end.
  bool seek(const rt::Value& key, bool soft = false);
  bool found() const { return found_; }

  // Builds every order again from the table (after damage, or when the table was emptied).
  void reindex();

  // --- RecordOrder ---
  void goTop(Table& table) override;
  void goBottom(Table& table) override;
  void skip(Table& table, long count) override;
  bool stepForward(Table& table) override;

  // Evaluation with the area selected, for the write hook and the index builders.
  rt::FieldAccess& access() { return access_; }
  int area() const { return area_; }
  Table& table() { return table_; }
  std::vector<std::unique_ptr<Order>>& orders() { return orders_; }
  // The write hook tells the list that the current record's keys may have moved.
  void keysChanged() { positionStale_ = true; }

 private:
  void attach();
  // Puts the controlling order's position on the current record: true when it has an entry there,
  // else the position is the entry that would follow it.  Leaves positionStale_ to the caller.
  bool syncToRecord(Order& o, NtxIndex& ix);
  // Moves the table to recno and on in direction through the index to the first record seen; false
  // when the index ends first (recno 0: already past its end).
  bool landVisible(Order& o, uint32_t recno, int direction);
  // Asks the table for the records of the next entries of the index, after a step forwards.
  void prefetchAhead(NtxIndex& ix);
  // How many entries ahead of the position have their records asked for, at most, and how far that
  // may fall before it is topped up again.
  static constexpr size_t kPrefetchDistance = 24;
  static constexpr size_t kPrefetchLow = 8;

  rt::FieldAccess& access_;
  int area_;
  Table& table_;
  std::vector<std::unique_ptr<Order>> orders_;
  size_t controlling_ = 0;      // 1-based; 0 for record numbers
  bool found_ = false;          // the last seek's answer
  bool positionStale_ = false;  // the current record was written since the index was positioned
  size_t prefetched_ = 0;       // entries after the position whose records were asked for
  // The key of the last seek that left the table on an entry or ran off the end, and the table's
  // move count after it.  A step back from there goes below the key, wherever the entries next to
  // the landing (or the index's bottom) have moved since.
  std::optional<std::string> soughtKey_;
  uint64_t soughtMoves_ = 0;
  IndexMaintenance maintenance_;
  IndexRepair repair_;  // rebuilds an index left marked from this list's table
};

}  // namespace db
