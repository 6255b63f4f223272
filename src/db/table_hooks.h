// What a table calls out to so that indexes can follow it without the table knowing expressions or
// index files: an order it moves in instead of record-number order, and an observer of record writes.
#pragma once

namespace db {

class Table;

// Moves through a table in another order than record numbers (the controlling index).  The table
// hands its goTop, goBottom and skip to it while one is set.
class RecordOrder {
 public:
  virtual ~RecordOrder() = default;
  virtual void goTop(Table& table) = 0;
  virtual void goBottom(Table& table) = 0;
  virtual void skip(Table& table, long count) = 0;
};

// Told of every change to the records, so that each open index can take the old key out and put the
// new one in.
class RecordObserver {
 public:
  virtual ~RecordObserver() = default;
  // The current record is about to change for the first time since it was read: it still holds what
  // is on the file.
  virtual void beforeChange(Table& table) = 0;
  // A blank record was appended and is current (on a shared table it is already on the file).
  virtual void appended(Table& table) = 0;
  // The changed current record has been written.
  virtual void written(Table& table) = 0;
  // Every record is gone.
  virtual void zapped(Table& table) = 0;
};

}  // namespace db
