// The index check of an open order against its table: the tree's structure and order under the
// collation, and that every record satisfying the FOR condition (deleted ones too: they keep their
// keys) has exactly its own key.
#pragma once

#include <cstddef>

#include "db/ntx_verify.h"

namespace db {

class OrderList;

// Checks order n (1-based; 0: the controlling one) under its update lock.  The table's record
// pointer is put back afterwards.
NtxVerifyResult checkOrder(OrderList& list, size_t n = 0);

}  // namespace db
