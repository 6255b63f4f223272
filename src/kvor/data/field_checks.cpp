/*
 * Validates a form field against itself or against the records of the current table. The two table
 * checks share walkHolders, which finds records holding a value through an index or by a full scan
 * and lets a callback decide where to stop. The walk changes both the controlling order and the
 * record position: KeepOrder restores the first, and NKONTRD alone restores the second. Failures
 * with a message go through refuse, whose false result becomes the answer of the check.
 */
#include "kvor/data/field_checks.h"

#include <optional>

#include "db/index_key.h"
#include "db/order.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "rt/cp852_literal.h"
#include "rt/codepage852.h"
#include "rt/compare.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "term/terminal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// The tone needs a terminal, so it is skipped when there is none; the message is shown either way.
bool refuse(const std::string& cp852) {
  if (term::hasTerminal()) term::terminal().tone(100, 1);
  MYALERT(rt::Value(cp852));
  return false;
}

rt::Value checkedValue(const ui::Get& field, const rt::Value& transform) {
  rt::Value value = field.varGet();
  return transform.isBlock() ? transform.block()->call(value) : value;
}

bool sameValue(const rt::Value& a, const rt::Value& b) {
  // Values of different types never match, so a number is not compared with a text that looks like
  // it.
  if (a.type() != b.type()) return false;
  if (a.isText() || a.isNumber() || a.isDate() || a.isLogical()) return rt::valuesEqual(a, b, true);
  return a.identical(b);
}

// The order number to seek in: a number whose index has a key; 0 otherwise.
size_t indexedOrder(const rt::Value& orderOrKeyBlock) {
  if (!orderOrKeyBlock.isNumber() || !workAreas().used()) return 0;
  double n = orderOrKeyBlock.num();
  db::OrderList& orders = workAreas().orders();
  // The range test comes before the cast, so keyText is asked just for orders that exist. With
  // three orders open, 0 and 4 both give 0, and walkHolders then has no index to use.
  if (n < 1 || n > static_cast<double>(orders.count())) return 0;
  return orders.keyText(static_cast<size_t>(n)).empty() ? 0 : static_cast<size_t>(n);
}

// Puts the current area's controlling order back when it goes out of scope.
class KeepOrder {
 public:
  KeepOrder() : order_(workAreas().orders().order()) {}
  // Runs on every way out of the scope, including an exception from a key or transform block.
  ~KeepOrder() { workAreas().orders().setOrder(order_); }
  KeepOrder(const KeepOrder&) = delete;
  KeepOrder& operator=(const KeepOrder&) = delete;

 private:
  size_t order_;
};

// Walks the records holding the value, first to last, and stops when visit answers true; the
// table is then on that record.  True when visit stopped the walk.
template <class Visit>
bool walkHolders(const rt::Value& value, const rt::Value& orderOrKeyBlock, Visit visit) {
  db::Table& table = workAreas().current();
  db::OrderList& orders = workAreas().orders();
  if (size_t order = indexedOrder(orderOrKeyBlock)) {
    orders.setOrder(order);
    const db::IndexKey& key = orders.at(order).key();
    // An exact match: the stored key of the value, not a prefix of it.
    std::string wanted = db::IndexKey::keyBytes(value, key.shape());
    // The seek lands on the first record of the run, since equal keys stand together in an index.
    if (!orders.seek(value)) return false;
    for (; !table.eof(); table.skip(1)) {
      // The first different key ends the run, so later records need not be read.
      if (key.evaluate() != wanted) return false;
      if (visit(table.recNo())) return true;
    }
    return false;
  }
  if (!orderOrKeyBlock.isBlock()) return false;
  // Order 0 is the natural record order, so the scan is not limited by an index that leaves
  // records out.
  orders.setOrder(0);
  for (table.goTop(); !table.eof(); table.skip(1))
    if (sameValue(orderOrKeyBlock.block()->call(), value) && visit(table.recNo())) return true;
  return false;
}

}  // namespace

// A text message replaces the default one; any other kind of message value is ignored.
bool NKONTRW(const ui::Get& field, const rt::Value& test, const rt::Value& message) {
  rt::Value value = field.varGet();
  if (test.isBlock()) value = test.block()->call(value);
  if (!rt::EMPTY(value)) return true;
  if (message.isText()) return refuse(message.text());
  return refuse(
      test.isBlock() ? "Wprowadzono błędne/niepełne dane!"_cp852 : "Pole musi być wypełnione!"_cp852);
}

bool NKONTRD(const ui::Get& field, bool newRecord, const rt::Value& orderOrKeyBlock,
             const rt::Value& transform) {
  if (!workAreas().used()) return true;
  rt::Value value = checkedValue(field, transform);
  db::Table& table = workAreas().current();
  // Remembered before the walk, both to leave this record out of the comparison and to return to
  // it.
  uint32_t current = table.recNo();
  bool duplicate;
  {
    KeepOrder keep;
    // When record 7 is edited and 7 and 12 hold the value, the walk passes 7 and stops at 12, a
    // duplicate. If 7 is the sole holder, the walk runs out and the check passes.
    duplicate =
        walkHolders(value, orderOrKeyBlock, [&](uint32_t record) { return newRecord || record != current; });
  }
  // Done after KeepOrder has restored the order and before the message, so the dialog opens with
  // the edited record current again.
  table.goTo(current);
  if (!duplicate) return true;
  return refuse("Powtórzenie wartości pola!"_cp852);
}

bool NKONTRR(const ui::Get& field, const rt::Value& orderOrKeyBlock, const rt::Value& transform,
             const rt::Value& message) {
  if (!workAreas().used()) return false;
  rt::Value value = checkedValue(field, transform);
  bool found;
  {
    KeepOrder keep;
    // The first holder is enough. The position is deliberately not restored, so the caller can
    // read the other fields of the record found.
    found = walkHolders(value, orderOrKeyBlock, [](uint32_t) { return true; });
  }
  if (found) return true;
  if (message.isBlock()) {
    rt::Value text = message.block()->call(value);
    return refuse(text.isText() ? text.text() : "");
  }
  if (message.isText()) return refuse(message.text());
  return refuse("Brak " + rt::ALLTRIM(value.isNil() ? "" : rt::TRANSFORM(value, "")));
}

}  // namespace kvor
