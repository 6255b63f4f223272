#include "tary/group_walk.h"

#include <optional>
#include <string>

#include "db/order_list.h"
#include "db/table.h"
#include "db/work_areas.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/alert_box.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/progress.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

// Esc waiting in the queue stops a run; it is taken so that it ends nothing else.
bool escapeWaiting() {
  if (!term::hasTerminal() || kvor::keys().nextKey() != term::K_ESC) return false;
  kvor::keys().inkey();
  return true;
}

std::string lockedMessage(const std::string& index) {
  return "Brak dostępu do rekordu;indeks:"_cp852 + rt::TRIM(index);
}

}  // namespace

const CountLabels kRecalculationLabels = {
    "Przeliczone i zapisane: ", "Pominięte (prowizja 100% lub więcej): "_cp852,
    "Nieprzeliczone po przerwaniu (Esc): "};
const CountLabels kChangeLabels = {"Zmienione: ", "Pominięte (wartość nie mieści się w polu): "_cp852,
                                   "Niezmienione po przerwaniu (Esc): "};

std::string groupPrefix() { return rt::TRIM(rt::Variables::get("FGRUPA").textOr()); }

std::string groupLine(const std::string& prefix) {
  return prefix.empty() ? "dla wszystkich indeksów"_cp852
                        : "dla indeksów zaczynających się od "_cp852 + prefix;
}

db::Table* selectPriceList() {
  db::WorkAreas& areas = kvor::workAreas();
  const int area = areas.aliasArea("CE");
  if (area <= 0) return nullptr;
  areas.select(area);
  return &areas.current();
}

int indexWidth() {
  if (const int dsww = kvor::listInt("DSWW"); dsww > 0) return dsww;
  db::Table* t = selectPriceList();
  const int field = t ? t->fieldIndex("SWW") : -1;
  return field < 0 ? 10 : t->layout().fields()[static_cast<size_t>(field)].len;
}

GroupCounts walkGroup(const std::string& prefix, const GroupStep& step, const IndexShown& shown,
                      bool reportLocked, WaitShows waitShows) {
  GroupCounts counts;
  db::Table* table = selectPriceList();
  if (!table) return counts;
  db::Table& t = *table;
  db::OrderList& orders = kvor::workAreas().orders();
  orders.setOrder(1);
  if (prefix.empty())
    t.goTop();
  else
    orders.seek(rt::Value(prefix), true);
  const int indexField = t.fieldIndex("SWW");
  bool stopped = false;
  kvor::ProgressPace pace;
  std::optional<std::string> unshown;  // the last index taken, when its draw was not due
  for (; !t.eof(); t.skip(1)) {
    const std::string index(t.get(indexField).textOr());
    if (index.compare(0, prefix.size(), prefix) != 0) break;
    // The keyboard is asked at the progress's pace, not for every item: asking costs a system call,
    // a few per cent of a long run, and an Esc seen a twentieth of a second later changes nothing for
    // the user.
    const bool due = pace.due();
    if (!stopped && due && escapeWaiting()) stopped = true;
    if (stopped) {
      ++counts.left;
      continue;
    }
    if (due) {
      if (shown) shown(index);
      unshown.reset();
    } else {
      unshown = index;
    }
    // A lock not granted at once is waited for; the paced draw may have left the record's index
    // out, and the window would then name another record during the wait.
    const bool lockedAtOnce = t.lockRecord(t.recNo());
    if (!lockedAtOnce && waitShows == WaitShows::kWaitedIndex && unshown) {
      if (shown) shown(*unshown);
      unshown.reset();
    }
    // Locked first: the lock reads the record again, so what another workstation wrote since the
    // walk read it is what gets changed, not overwritten.
    if (!lockedAtOnce && !kvor::LOCKREC(false)) {
      ++counts.locked;
      if (reportLocked) kvor::MYALERT(rt::Value(lockedMessage(index)));
      continue;
    }
    switch (step(t)) {
      case StepResult::kWritten:
        ++counts.changed;
        break;
      case StepResult::kRefused:
        ++counts.refused;
        break;
      case StepResult::kNoRate:
        ++counts.noRate;
        break;
    }
    t.unlock(t.recNo());
  }
  if (shown && unshown) shown(*unshown);
  t.unlockAll();
  return counts;
}

ProgressWindow::ProgressWindow(const std::vector<std::string>& lines) {
  if (!term::hasTerminal()) return;
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : ";") + line;
  kvor::AlertBoxRequest request;
  request.text = rt::Value(text);
  width_ = indexWidth();
  request.withForm(1, width_ + 8);
  kvor::AlertBoxLayout box = kvor::MYALERTBOX(request);
  row_ = box.contentTop;
  column_ = box.contentLeft;
  kvor::scr().put(row_, column_, "Indeks");
}

ProgressWindow::~ProgressWindow() {
  if (term::hasTerminal()) kvor::DLGALERTEPILOG();
}

void ProgressWindow::showIndex(const std::string& index) {
  if (term::hasTerminal()) kvor::scr().put(row_, column_ + 8, rt::PADR(index, width_));
}

std::string countsText(const std::string& heading, const GroupCounts& c, const CountLabels& labels) {
  std::string text = heading + ";;" + labels.changed + std::to_string(c.changed);
  if (c.locked) text += ";Pominięte (zajęte przez inne stanowisko): "_cp852 + std::to_string(c.locked);
  if (c.refused) text += ";" + std::string(labels.refused) + std::to_string(c.refused);
  if (c.noRate) text += ";Pominięte (brak kursu waluty): "_cp852 + std::to_string(c.noRate);
  if (c.left) text += ";" + std::string(labels.left) + std::to_string(c.left);
  return text;
}

void showCounts(const std::string& heading, const GroupCounts& counts, const CountLabels& labels) {
  if (!term::hasTerminal()) return;
  kvor::MYALERT(rt::Value(countsText(heading, counts, labels)), rt::Value(kvor::warningSeconds(), 1));
}

}  // namespace tary
