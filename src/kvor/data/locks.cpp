#include "kvor/data/locks.h"

#include <string>

#include "kvor/data/timed_retry.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "rt/error.h"
#include "rt/sets.h"

namespace kvor {

namespace {

const char* const kDeletedText = "UWAGA !;Rekord skasowany.";

rt::Value blankOf(const db::FieldDesc& f) {
  switch (f.type) {
    case 'N':
      return rt::Value(0.0, f.dec);
    case 'L':
      return rt::Value(false);
    case 'D':
      return rt::Value(rt::Date{});
    default:
      return rt::Value("");
  }
}

bool refuseDeleted(bool ask) {
  if (ask) MYALERT(rt::Value(kDeletedText));
  return false;
}

// Shows deleted records and lifts the filter while the reuse search runs; both come back after.
class SearchSettings {
 public:
  SearchSettings() : deleted_(rt::sets().deleted), filter_(workAreas().filterText()) {
    rt::sets().deleted = false;
    if (!filter_.empty()) workAreas().setFilter("");
  }
  ~SearchSettings() {
    rt::sets().deleted = deleted_;
    // The filter is compiled again from its text; one that no longer compiles stays off rather
    // than breaking the append that follows.
    if (!filter_.empty()) rt::guarded([&] { workAreas().setFilter(filter_); });
  }
  SearchSettings(const SearchSettings&) = delete;
  SearchSettings& operator=(const SearchSettings&) = delete;

 private:
  bool deleted_;
  std::string filter_;
};

// Walks the unbroken run of deleted records at the top of the current order and locks the first
// one it can.  The lock reads the record again: one that another workstation reused in the
// meantime is live now, is released and ends the run.
bool lockReusable(db::Table& t, bool keepOthers) {
  SearchSettings settings;
  t.goTop();
  while (!t.eof() && t.deleted()) {
    uint32_t record = t.recNo();
    if (t.lockRecord(record, keepOthers)) {
      if (t.deleted()) return true;
      t.unlock(record);
      return false;
    }
    t.skip(1);
  }
  return false;
}

}  // namespace

bool LOCKREC(bool ask, bool checkDeleted, bool keepOthers) {
  db::Table& t = workAreas().current();
  if (checkDeleted && t.deleted()) return refuseDeleted(ask);
  const uint32_t record = t.recNo();
  bool locked = LOOPTIMEOUTED([&] { return t.lockRecord(record, keepOthers); }, lockBudget("PRNTR"),
                              "Prosz\xA9 czeka\x86 na dost\xA9p do rekordu z " + workAreas().alias(),
                              "Rekord chwilowo niedost\xA9pny", ask);
  if (!locked) return false;
  // The lock read the record again: another workstation may have deleted it while we waited.
  if (checkDeleted && t.deleted()) {
    t.unlock(record);
    return refuseDeleted(ask);
  }
  return true;
}

bool LOCKFILE(bool ask) {
  db::Table& t = workAreas().current();
  return LOOPTIMEOUTED([&] { return t.lockFile(); }, lockBudget("PRNTF"),
                       "Prosz\xA9 czeka\x86 na dost\xA9p do zbioru", "Zbi\xA2r chwilowo niedost\xA9pny", ask);
}

bool ADDREC(bool ask, bool keepOthers) {
  db::Table& t = workAreas().current();
  const uint32_t before = t.recNo();
  bool added = LOOPTIMEOUTED([&] { return t.appendBlank(!keepOthers); }, lockBudget("PRNTR"),
                             "Prosz\xA9 czeka\x86 na dost\xA9p do rekordu",
                             "Zapisanie danych chwilowo niemo\xBEliwe", ask);
  if (!added) t.goTo(before);
  return added;
}

bool ADDRECALL(bool ask, bool keepOthers) {
  db::Table& t = workAreas().current();
  const uint32_t before = t.recNo();
  if (lockReusable(t, keepOthers)) {
    t.recall();
    CZYSCREK();
    return true;
  }
  if (ADDREC(ask, keepOthers)) return true;
  t.goTo(before);
  return false;
}

void CZYSCREK() {
  db::Table& t = workAreas().current();
  const auto& fields = t.layout().fields();
  for (size_t i = 0; i < fields.size(); ++i) t.put(static_cast<int>(i), blankOf(fields[i]));
}

bool REMOVEREC(bool ask, bool checkDeleted, bool keepOthers) {
  if (!LOCKREC(ask, checkDeleted, keepOthers)) return false;
  CZYSCREK();
  workAreas().current().markDeleted();
  return true;
}

}  // namespace kvor
