// Creating index files from a work area's table: a new index from a key text and its scope, the same
// index built again (reindex), and a damaged file rebuilt from the texts in its header.  A file is
// always built beside its old self and renamed over it, so a failed build leaves the old one.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "db/order.h"
#include "rt/expression.h"

namespace db {

class OrderList;

// What an index is created with.  Without WHILE, NEXT or REST every record of the table is scanned
// in record order, deleted ones included; with one of them the scan starts at the current record.
struct IndexSpec {
  std::string path;  // the index file's DOS path (.NTX added when it has no extension)
  std::string keyText;
  std::string forText;                        // empty: every record is in
  rt::ExprMode mode = rt::ExprMode::Program;  // Restricted for texts that come from outside
  std::function<bool()> whileCondition;       // the scan stops at the first record failing it
  uint32_t next = 0;                          // scan at most this many records (0: no limit)
  // Records failing it are left out like those failing FOR, but nothing of it reaches the header:
  // only for an index that lives no longer than its builder uses it (a condition too long for
  // the header's FOR text).
  std::function<bool()> filter;
  bool rest = false;  // from the current record to the end
  bool unique = false;
  bool descending = false;
  uint64_t progressEvery = 0;  // records scanned between calls of progress (0: never)
  std::function<void(uint64_t scanned)> progress;
};

// Builds the index, adds it to the list as the controlling order and goes to its first record.  The
// key's type and size are those of its value on the current record: text its length (1 to 256),
// a number its field's width or the width STR gives, a date 8.
void createIndex(OrderList& list, const IndexSpec& request);

// The same index built again over the whole table, from the order's own texts and flags.
std::unique_ptr<Order> rebuildOrder(OrderList& list, const Order& order);

// Builds a damaged index again in the file it is in, from every record of the list's table as it is
// on the file (the order's repair: see IndexRepair); the current record stays, a change of it not
// yet written included.
void rebuildInPlace(OrderList& list, NtxFile& file, const IndexKey& key, const NtxHeader& found);

// Rebuilds an index file that cannot be opened (a writer died half way) from the key and FOR texts
// of its header, compiled restricted, and adds it to the list.  A header that cannot be read raises
// Corruption: the caller then creates the index from its own definition.
void repairIndex(OrderList& list, const std::string& path);

}  // namespace db
