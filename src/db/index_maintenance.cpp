#include "db/index_maintenance.h"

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

void IndexMaintenance::appended(Table& table) {
  // The blank record enters at once: on a shared table other processes already see it.
  std::vector<KeyState> now = evaluate();
  const uint32_t recno = table.recNo();
  auto& orders = list_.orders();
  for (size_t i = 0; i < orders.size(); ++i) {
    if (now[i].in) orders[i]->locked("DBAPPEND", [&](NtxIndex& ix) { return ix.insert(now[i].key, recno); });
  }
  before_ = std::move(now);
  beforeRecno_ = recno;
  list_.keysChanged();
}

void IndexMaintenance::written(Table& table) {
  const uint32_t recno = table.recNo();
  // The list writes a pending change before it opens an index, so every write here has a state.
  if (beforeRecno_ != recno || before_.size() != list_.orders().size()) return;
  std::vector<KeyState> now = evaluate();
  std::vector<KeyState> was = std::move(before_);
  before_.clear();
  beforeRecno_ = 0;
  auto& orders = list_.orders();
  for (size_t i = 0; i < orders.size(); ++i) {
    orders[i]->locked("DBCOMMIT", [&](NtxIndex& ix) {
      ix.replace(was[i].key, was[i].in, now[i].key, now[i].in, recno);
      return 0;
    });
  }
  list_.keysChanged();
}

void IndexMaintenance::zapped(Table&) {
  before_.clear();
  beforeRecno_ = 0;
  list_.reindex();
}

}  // namespace db
