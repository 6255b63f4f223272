// The record-write hook of the open indexes: on every change of a record the old key leaves each
// index and the new key enters, the FOR condition deciding whether the record is in.  Deleted records
// keep their keys.  Before the record is written, every index whose entry moves is locked (in the
// same order in every process), brought up to date and marked; after it, each changes and loses its
// mark, and its lock goes.  So whatever point a writer dies at, each index is either sound or marked,
// and a live writer never writes a record while one of its indexes is damaged.
#pragma once

#include <string>
#include <vector>

#include "db/table_hooks.h"

namespace db {

class OrderList;

class IndexMaintenance : public RecordObserver {
 public:
  explicit IndexMaintenance(OrderList& list) : list_(list) {}

  void beforeChange(Table& table) override;
  void beforeWrite(Table& table, bool appending) override;
  void written(Table& table) override;
  void writeFailed(Table& table) override;
  void zapped(Table& table) override;

 private:
  // What a record is in one index: its key and whether the FOR condition lets it in.
  struct KeyState {
    std::string key;
    bool in = false;
  };
  std::vector<KeyState> evaluate();
  // Ends the updates begun, finishing (clearing the marks of) the ones not changed when finish.
  void release(bool finish);

  OrderList& list_;
  std::vector<KeyState> before_;  // each index's state of the record as read, while it is changed
  uint32_t beforeRecno_ = 0;      // the record before_ belongs to, 0 when none
  // Between beforeWrite and written: the states written and the indexes locked and marked, in the
  // order their locks were taken.
  std::vector<KeyState> after_;
  std::vector<size_t> updating_;
  uint32_t writeRecno_ = 0;  // the record being written
};

}  // namespace db
