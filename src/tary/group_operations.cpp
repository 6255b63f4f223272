#include "tary/group_operations.h"

#include <string>

#include "db/order_list.h"
#include "db/table.h"
#include "db/work_areas.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/regions.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/calculation.h"
#include "tary/price_formulas.h"
#include "term/keys.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

std::string groupPrefix() { return rt::TRIM(rt::Variables::get("FGRUPA").textOr()); }

// Esc waiting in the queue stops a run; it is taken so that it ends nothing else.
bool escapeWaiting() {
  if (!term::hasTerminal() || kvor::keys().nextKey() != term::K_ESC) return false;
  kvor::keys().inkey();
  return true;
}

std::string groupLine(const std::string& prefix) {
  return prefix.empty() ? "dla wszystkich indeksów"_cp852
                        : "dla indeksów zaczynających się od "_cp852 + prefix;
}

// Runs the step over every product of the group from its first one, with the index shown on `row`.
template <typename Step>
GroupCounts overGroup(Step step, int indexRow, int indexCol) {
  GroupCounts counts;
  db::WorkAreas& areas = kvor::workAreas();
  const int area = areas.aliasArea("CE");
  if (area <= 0) return counts;
  areas.select(area);
  db::Table& t = areas.current();
  db::OrderList& orders = areas.orders(area);
  orders.setOrder(1);
  const std::string prefix = groupPrefix();
  if (prefix.empty())
    t.goTop();
  else
    orders.seek(rt::Value(prefix), true);
  const int indexField = t.fieldIndex("SWW");
  bool stopped = false;
  for (; !t.eof(); t.skip(1)) {
    const std::string index(t.get(indexField).textOr());
    if (index.compare(0, prefix.size(), prefix) != 0) break;
    if (!stopped && escapeWaiting()) stopped = true;
    if (stopped) {
      ++counts.left;
      continue;
    }
    if (term::hasTerminal()) kvor::scr().put(indexRow, indexCol, index, kvor::variablePair("C_K"));
    step(t, counts);
  }
  t.unlockAll();
  return counts;
}

void recalculateRecord(db::Table& t, GroupCounts& counts) {
  // Locked first: the lock reads the record again, so another workstation's change made since the
  // walk read it is what gets recalculated, not overwritten.
  if (!kvor::LOCKREC(false)) {
    ++counts.locked;
    return;
  }
  USTOBL();
  if (OBLP4() && writeCalculation())
    ++counts.changed;
  else
    ++counts.refused;
  t.unlock(t.recNo());
}

std::string countsText(const char* outcome, const GroupCounts& c) {
  std::string text =
      rt::utf8ToCp852(outcome) + ";;Przeliczone i zapisane: "_cp852 + std::to_string(c.changed);
  if (c.locked) text += ";Pominięte (zajęte przez inne stanowisko): "_cp852 + std::to_string(c.locked);
  if (c.refused) text += ";Pominięte (prowizja 100% lub więcej): "_cp852 + std::to_string(c.refused);
  if (c.left) text += ";Nieprzeliczone po przerwaniu (Esc): "_cp852 + std::to_string(c.left);
  return text;
}

}  // namespace

GroupCounts recalculateGroup() { return overGroup(recalculateRecord, 9, 29); }

void PRZELICZGR() {
  const rt::Value saved = kvor::SSCREEN();
  const std::string previous = kvor::KOLORS();
  term::Attr a = kvor::variablePair("C_K");
  kvor::scr().clear(5, 20, 10, 60, a);
  kvor::scr().box(5, 20, 10, 60, term::kFrameSingle, a);
  kvor::scr().put(6, 21, "Proszę czekać - trwa przeliczanie cen"_cp852, a);
  kvor::scr().put(7, 21, rt::LEFT(groupLine(groupPrefix()), 39), a);
  kvor::scr().put(8, 21, "klawisz Esc przerywa", a);
  kvor::scr().put(9, 21, "Indeks", a);
  GroupCounts counts = recalculateGroup();
  kvor::RSCREEN(saved);
  kvor::MYALERT(
      rt::Value(countsText(counts.left ? "Przeliczanie przerwane" : "Przeliczanie skończone", counts)),
      rt::Value(kvor::warningSeconds(), 1));
  kvor::scr().setColour(previous);
}

bool USTGRUPY() { return true; }

void OPER_GRUPA() {}

void GLOB_ZMKOD() {}

void PRZELICZ_GR() {}

void PRZENTARYSUG() {}

void PRZEN_TARYSUG() {}

void ZAOGR() {}

GroupCounts ZMGR(const std::function<void(db::Table&)>&, const std::string&, const std::string&) {
  return {};
}

void registerGroupOperationRoutines() {}

}  // namespace tary
