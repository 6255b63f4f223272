#include "db/order_list.h"

#include "db/index_create.h"
#include "db/table_error.h"

namespace db {

using rt::ErrorCode;

OrderList::OrderList(rt::FieldAccess& access, int area, Table& table)
    : access_(access),
      area_(area),
      table_(table),
      maintenance_(*this),
      // An index a writer left marked is built again on the spot, without asking: the mark proves
      // its entries cannot be trusted, and under its update lock no live writer is changing it.
      repair_([this](NtxFile& file, const IndexKey& key, const NtxHeader& found) {
        rebuildInPlace(*this, file, key, found);
      }) {}

OrderList::~OrderList() {
  table_.setOrder(nullptr);
  table_.setObserver(nullptr);
}

void OrderList::attach() {
  soughtKey_.reset();  // a seek's key means nothing in another order
  table_.setObserver(orders_.empty() ? nullptr : &maintenance_);
  table_.setOrder(controlling_ == 0 ? nullptr : this);
}

void OrderList::add(std::string_view dosPath, const OrderTexts* texts) {
  table_.flush();
  add(Order::open(dosPath, table_.shared(), table_.readOnly(), texts, repair_));
}

void OrderList::add(std::unique_ptr<Order> order) {
  table_.flush();
  if (!table_.readOnly()) order->setRepair(repair_);
  orders_.push_back(std::move(order));
  if (controlling_ == 0 && orders_.size() == 1) controlling_ = 1;
  attach();
}

void OrderList::clear() {
  table_.flush();
  orders_.clear();
  controlling_ = 0;
  attach();
}

void OrderList::closeFile(const std::string& fullPath) {
  table_.flush();
  for (size_t i = 0; i < orders_.size(); ++i) {
    if (orders_[i]->fullPath() != fullPath) continue;
    orders_.erase(orders_.begin() + long(i));
    if (controlling_ == i + 1) controlling_ = 0;
    if (controlling_ > i + 1) --controlling_;
    break;
  }
  attach();
}

void OrderList::setOrder(size_t n) {
  if (n > orders_.size())
    failTable(ErrorCode::NoOrder, "Brak indeksu o tym numerze", table_.path(), 0, "DBSETORDER");
  controlling_ = n;
  positionStale_ = true;
  attach();
}

Order& OrderList::at(size_t n) {
  size_t i = n == 0 ? controlling_ : n;
  if (i == 0 || i > orders_.size())
    failTable(ErrorCode::NoOrder, "Brak indeksu o tym numerze", table_.path(), 0, "ORDKEY");
  return *orders_[i - 1];
}

std::string OrderList::keyText(size_t n) const {
  size_t i = n == 0 ? controlling_ : n;
  return i >= 1 && i <= orders_.size() ? orders_[i - 1]->key().keyText() : std::string();
}

std::string OrderList::forText(size_t n) const {
  size_t i = n == 0 ? controlling_ : n;
  return i >= 1 && i <= orders_.size() ? orders_[i - 1]->key().forText() : std::string();
}

std::string OrderList::fullPath(size_t n) const {
  size_t i = n == 0 ? controlling_ : n;
  return i >= 1 && i <= orders_.size() ? orders_[i - 1]->fullPath() : std::string();
}

void OrderList::reindex() {
  table_.flush();
  for (auto& o : orders_) {
    o = rebuildOrder(*this, *o);
    if (!table_.readOnly()) o->setRepair(repair_);
  }
  positionStale_ = true;
  attach();
}

// --- navigation ---

namespace {

// The record of the index position after a step that answered ok, 0 when the step ran off the end.
uint32_t recordAfter(bool ok, const NtxIndex& ix) { return ok && !ix.atEnd() ? ix.recno() : 0; }

}  // namespace

bool OrderList::syncToRecord(Order& o, NtxIndex& ix) {
  const uint32_t recno = table_.recNo();
  if (!positionStale_ && !ix.atEnd() && ix.recno() == recno) return true;
  std::string key;
  {
    rt::AreaSelection in(access_, area_);
    key = o.key().evaluate();
  }
  // The caller clears the stale mark once its read stands: a read without the lock that is given
  // up runs again, and must find the mark still there.
  return ix.locate(key, recno);
}

void OrderList::prefetchAhead(NtxIndex& ix) {
  // Records in key order lie all over the file; asking for them early lets their reads overlap.
  // They are asked for in batches rather than one a step: each request waits for the translation
  // of its record's page, and requests issued together wait for theirs together.  Only an
  // exclusive table's view can take the hint.
  if (table_.shared()) return;
  if (prefetched_ > 0) --prefetched_;
  if (prefetched_ >= kPrefetchLow) return;
  uint32_t records[kPrefetchDistance];
  const size_t got = ix.recnosAhead(prefetched_ + 1, kPrefetchDistance - prefetched_, records);
  for (size_t k = 0; k < got; ++k) table_.prefetch(records[k]);
  prefetched_ += got;
}

bool OrderList::landVisible(Order& o, uint32_t recno, int direction) {
  while (recno != 0) {
    table_.place(recno);
    // An entry past the table's end (a record another process has not finished appending) is passed.
    if (!table_.eof() && table_.visible()) return true;
    if (direction > 0 && prefetched_ > 0) --prefetched_;
    recno = o.read("DBSKIP",
                   [&](NtxIndex& ix) { return recordAfter(direction > 0 ? ix.next() : ix.previous(), ix); });
  }
  return false;
}

void OrderList::goTop(Table& table) {
  table.flush();
  found_ = false;
  prefetched_ = 0;
  Order& o = at();
  uint32_t first = o.read("DBGOTOP", [](NtxIndex& ix) { return recordAfter(ix.goTop(), ix); });
  // The index now stands on the entry it found: a step from there goes from that entry, wherever the
  // record's key lies now (another workstation may have written the record and not yet its entry).
  positionStale_ = false;
  bool seen = landVisible(o, first, 1);
  if (!seen) table.place(0);
  table.finishMove(!seen);
}

void OrderList::goBottom(Table& table) {
  table.flush();
  found_ = false;
  prefetched_ = 0;
  Order& o = at();
  uint32_t last = o.read("DBGOBOTTOM", [](NtxIndex& ix) { return recordAfter(ix.goBottom(), ix); });
  positionStale_ = false;
  bool seen = landVisible(o, last, -1);
  if (!seen) table.place(0);
  table.finishMove(!seen);
}

void OrderList::skip(Table& table, long count) {
  table.flush();
  found_ = false;
  // The position may be found again elsewhere, or move the other way: what was asked for ahead of
  // it counts for nothing.
  prefetched_ = 0;
  Order& o = at();
  for (long i = 0; i < std::labs(count); ++i) {
    if (count > 0) {
      if (table.eof()) break;
      uint32_t next = o.read("DBSKIP", [&](NtxIndex& ix) {
        // Off the index (a record the FOR condition leaves out), the position already follows it.
        bool on = syncToRecord(o, ix);
        uint32_t r = recordAfter(on ? ix.next() : true, ix);
        prefetchAhead(ix);
        return r;
      });
      positionStale_ = false;
      if (!landVisible(o, next, 1)) {
        table.place(0);
        break;
      }
    } else {
      // From where a seek left the table (the entry it landed on, or the end), the first step back
      // is to the last entry below its key as the index holds it now: another workstation may have
      // put entries between the key and the landing since, or above the key when the seek ran off
      // the end, and the entry before the landing (or the index's bottom) would be one of them.
      // Once the record landed on was written here, its key may lie elsewhere: the step goes from
      // there.
      const bool belowSeekKey =
          i == 0 && soughtKey_ && table.moves() == soughtMoves_ && (table.eof() || !positionStale_);
      uint32_t prev = o.read("DBSKIP", [&](NtxIndex& ix) {
        if (belowSeekKey) {
          ix.seek(*soughtKey_);
          return recordAfter(ix.previous(), ix);
        }
        if (table.eof()) return recordAfter(ix.goBottom(), ix);
        syncToRecord(o, ix);
        return recordAfter(ix.previous(), ix);
      });
      if (!table.eof()) positionStale_ = false;
      if (!landVisible(o, prev, -1)) {
        // Before the first record: on the first one, with the begin flag.
        uint32_t first = o.read("DBSKIP", [](NtxIndex& ix) { return recordAfter(ix.goTop(), ix); });
        if (!landVisible(o, first, 1)) table.place(0);
        table.finishMove(true);
        return;
      }
    }
  }
  table.finishMove(false);
}

bool OrderList::stepForward(Table& table) {
  // A walk's next step: the index already stands on the current record (nothing was written since
  // it was put there), so it moves on from there without finding that record again.
  if (controlling_ == 0 || positionStale_) return false;
  Order& o = *orders_[controlling_ - 1];
  const uint32_t here = table.recNo();
  constexpr uint64_t kElsewhere = ~uint64_t(0);
  const uint64_t next = o.read("DBSKIP", [&](NtxIndex& ix) -> uint64_t {
    if (ix.atEnd() || ix.recno() != here) return kElsewhere;
    const uint32_t r = recordAfter(ix.next(), ix);
    prefetchAhead(ix);
    return r;
  });
  if (next == kElsewhere) return false;
  found_ = false;
  if (!landVisible(o, uint32_t(next), 1)) table.place(0);
  table.finishMove(false);
  return true;
}

bool OrderList::seek(const rt::Value& value, bool soft) {
  table_.flush();
  prefetched_ = 0;
  Order& o = at();
  const std::string key = o.key().searchKey(value);
  auto matches = [&](NtxIndex& ix) { return ix.key().compare(0, key.size(), key) == 0; };
  struct Landing {
    uint32_t recno;
    bool matches;
  };
  const Landing first = o.read("DBSEEK", [&](NtxIndex& ix) {
    ix.seek(key);
    return Landing{recordAfter(true, ix), matches(ix)};
  });
  bool found = false, hardMiss = false;
  if (landVisible(o, first.recno, 1)) {
    // On the entry the seek found (no entry has the record twice), its key was compared there and
    // then; past hidden records the position's key is compared now.
    found = table_.recNo() == first.recno ? first.matches : o.read("DBSEEK", matches);
    // A skip goes on from the entry landed on.  The record was read after the index, so another
    // workstation may have moved its key meanwhile; found again by that key, a skip back from
    // "key" + chr(255) would start beside the record's new place, far from the key's block.
    hardMiss = !found && !soft;
    if (hardMiss)
      table_.place(0);
    else
      positionStale_ = false;
  } else {
    table_.place(0);
  }
  found_ = found;
  table_.finishMove(false);
  // A hard seek that missed ends where any move past the last record does.
  soughtKey_.reset();
  if (!hardMiss) {
    soughtKey_ = key;
    soughtMoves_ = table_.moves();
  }
  return found;
}

}  // namespace db
