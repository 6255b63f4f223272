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
  // One record forwards when that needs none of skip's general work (the order's position is on
  // the current record): the same move skip(table, 1) makes.  False when nothing moved, and the
  // caller then skips in full.
  virtual bool stepForward(Table&) { return false; }
};

// Told of every change to the records, so that each open index can take the old key out and put the
// new one in.  A write of the current record comes in two calls around it, so that the indexes it
// changes are marked before the record reaches the file and a writer dying in between leaves them
// marked.
class RecordObserver {
 public:
  virtual ~RecordObserver() = default;
  // The current record is about to change for the first time since it was read: it still holds what
  // is on the file.
  virtual void beforeChange(Table& table) = 0;
  // The current record, as it is in memory, is about to be written: a new record (appending: it was
  // in no index) or a changed one.  Throwing stops the write before anything reaches the file.
  virtual void beforeWrite(Table& table, bool appending) = 0;
  // The record told of by beforeWrite is on the file (a shared append: its count too).
  virtual void written(Table& table) = 0;
  // The record's write failed after beforeWrite: it may be on the file in part.
  virtual void writeFailed(Table& table) = 0;
  // Every record is gone.
  virtual void zapped(Table& table) = 0;
};

}  // namespace db
