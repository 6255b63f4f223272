/*
 * Gathers the keys of the included records in record order, then has the index file verified
 * against them.
 */
#include "db/order_check.h"

#include "db/order_list.h"

namespace db {

NtxVerifyResult checkOrder(OrderList& list, size_t n) {
  Order& order = list.at(n);
  Table& table = list.table();
  table.flush();
  const uint32_t was = table.eof() ? 0 : table.recNo();
  std::vector<NtxEntry> expected;
  {
    rt::AreaSelection in(list.access(), list.area());
    const uint32_t count = table.recCount();
    table.dropWindow();
    // visit applies no filter, so records hidden from navigation are still checked.
    for (uint32_t r = 1; r <= count; ++r) {
      table.visit(r);
      if (order.key().included()) expected.push_back({order.key().evaluate(), r});
    }
  }
  NtxVerifyResult result =
      order.locked("ORDCHECK", [&](NtxIndex&) { return verifyNtx(order.file(), &expected); });
  // A was of 0 matches no record, so place restores the end position.
  table.place(was);
  table.finishMove(false);
  return result;
}

}  // namespace db
