#include "db/index_maintenance.h"

#include <algorithm>
#include <exception>

#include "db/order_list.h"

namespace db {

std::vector<IndexMaintenance::KeyState> IndexMaintenance::evaluate() {
  rt::AreaSelection in(list_.access(), list_.area());
  std::vector<KeyState> out;
  for (auto& o : list_.orders()) out.push_back({o->key().evaluate(), o->key().included()});
  return out;
}

void IndexMaintenance::beforeChange(Table& table) {
  before_ = evaluate();
  beforeRecno_ = table.recNo();
}

void IndexMaintenance::beforeWrite(Table& table, bool appending) {
  auto& orders = list_.orders();
  const uint32_t recno = table.recNo();
  // A new record is in no index yet; a change without a state of its own (the list writes a pending
  // change before it opens an index, so there is none) moves nothing.
  std::vector<KeyState> was = appending ? std::vector<KeyState>(orders.size()) : before_;
  if (!appending && (beforeRecno_ != recno || was.size() != orders.size())) return;
  std::vector<KeyState> now = evaluate();
  std::vector<size_t> moving;
  for (size_t i = 0; i < orders.size(); ++i)
    if (was[i].in != now[i].in || (now[i].in && was[i].key != now[i].key)) moving.push_back(i);
  // One order of the locks for every writer, so two writers of one table never wait on each other's
  // second lock.
  std::sort(moving.begin(), moving.end(),
            [&](size_t a, size_t b) { return orders[a]->lockName() < orders[b]->lockName(); });
  const char* operation = appending ? "DBAPPEND" : "DBCOMMIT";
  updating_.clear();
  try {
    for (size_t k = 0; k < moving.size(); ++k) {
      const size_t i = moving[k];
      orders[i]->beginUpdate(operation);
      updating_.push_back(i);
      // The pages this index's change needs are read now, before the next index's lock is asked
      // for: that lock is usually still held by the writer before us, changing that index, so the
      // reads cost no time of their own, where after the record they would lengthen the hold of
      // this lock, the one the next writer queues for.  The last index has nothing to wait for:
      // it reads its pages when it changes, after the earlier locks are let go.
      if (k + 1 < moving.size())
        orders[i]->prepareReplace(was[i].key, was[i].in, now[i].key, now[i].in, recno);
    }
  } catch (...) {
    // Nothing is written: the indexes marked so far are as sound as before.
    release(true);
    throw;
  }
  before_ = std::move(was);
  after_ = std::move(now);
  beforeRecno_ = writeRecno_ = recno;
}

void IndexMaintenance::written(Table& table) {
  if (writeRecno_ == 0 || writeRecno_ != table.recNo()) return;
  auto& orders = list_.orders();
  const uint32_t recno = writeRecno_;
  writeRecno_ = 0;
  // Every index gets its change even when one fails: that one stays marked, the others are sound.
  // Each lock goes as soon as its index is changed: writers waiting for it need not wait for the
  // indexes after it too (they take the locks in the same order, so none waits for one we still hold
  // while holding one we want).
  std::exception_ptr failure;
  for (size_t i : updating_) {
    try {
      orders[i]->locked("DBCOMMIT", [&](NtxIndex& ix) {
        ix.replace(before_[i].key, before_[i].in, after_[i].key, after_[i].in, recno);
        return 0;
      });
      orders[i]->endUpdate(true);
    } catch (...) {
      if (!failure) failure = std::current_exception();
      orders[i]->endUpdate(false);
    }
  }
  release(true);
  // The record as written is the state its next change starts from.
  before_ = std::move(after_);
  after_.clear();
  beforeRecno_ = recno;
  list_.keysChanged();
  if (failure) std::rethrow_exception(failure);
}

void IndexMaintenance::writeFailed(Table&) {
  writeRecno_ = 0;
  release(false);
}

void IndexMaintenance::release(bool finish) {
  auto& orders = list_.orders();
  for (size_t i : updating_) orders[i]->endUpdate(finish);
  updating_.clear();
}

void IndexMaintenance::zapped(Table&) {
  before_.clear();
  beforeRecno_ = 0;
  list_.reindex();
}

}  // namespace db
