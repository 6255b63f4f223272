// The record-write hook of the open indexes: on every change of a record the old key leaves each
// index and the new key enters, the FOR condition deciding whether the record is in.  Deleted records
// keep their keys.  Each index changes under its own update lock, after seeing other processes'
// changes.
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
  void appended(Table& table) override;
  void written(Table& table) override;
  void zapped(Table& table) override;

 private:
  // What a record is in one index: its key and whether the FOR condition lets it in.
  struct KeyState {
    std::string key;
    bool in = false;
  };
  std::vector<KeyState> evaluate();

  OrderList& list_;
  std::vector<KeyState> before_;  // each index's state of the record as read, while it is changed
  uint32_t beforeRecno_ = 0;      // the record before_ belongs to, 0 when none
};

}  // namespace db
