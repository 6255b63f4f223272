/*
 * Builds a conditional index over the current work area and keeps that area's list of open index
 * files. CRTINDEX clears the list before it builds, so ADDINDEX first takes the paths with INFOIND
 * and the position with SS_AREA, then hands the paths plus the new one to RESTIND. The shared
 * state is the area's order list, whose positions count from 1. Errors raised while opening or
 * building are caught and come back as false.
 */
#include "kvor/data/index_helpers.h"

#include <algorithm>

#include "db/index_create.h"
#include "kvor/base/error_texts.h"
#include "kvor/data/area_position.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/common_texts.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/progress.h"
#include "kvor/screen/regions.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/expression.h"
#include "rt/strings.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

db::OrderList &currentOrders() { return workAreas().orders(0); }

void tell(const std::string &text) { MYALERT(rt::Value(text), rt::arrayOf({kPressEnterOrEscWide})); }

// The screen as it was, put back however the creation ends.
class ScreenKeeper {
 public:
  ScreenKeeper() {
    // Without a terminal saved_ stays an empty value, and the destructor still passes it to
    // RSCREEN.
    if (term::hasTerminal()) saved_ = SSCREEN();
  }
  ~ScreenKeeper() { RSCREEN(saved_); }

 private:
  rt::Value saved_;
};

}  // namespace

rt::ArrayRef INFOIND() {
  rt::ArrayRef paths = rt::Array::make();
  if (!workAreas().used()) return paths;
  db::OrderList &orders = currentOrders();
  for (size_t i = 1; i <= orders.count(); ++i) paths->add(rt::Value(orders.fullPath(i)));
  return paths;
}

// The old list is cleared before the first path is opened, so a path that fails leaves open the
// ones added before it and not the former list.
bool RESTIND(const rt::Value &list) {
  if (!list.isArray() || !workAreas().used()) return false;
  rt::ErrorRef error = rt::guarded([&] {
    db::OrderList &orders = currentOrders();
    orders.clear();
    for (const rt::Value &path : list.array()->items()) orders.add(path.textOr());
  });
  return !error;
}

void DELINDEX(std::string_view name) {
  if (!workAreas().used()) return;
  // Only the beginning is compared, so "c:\dane\a" matches C:\DANE\A.NTX. The directory belongs in
  // the name, because full paths are tested. The first match ends the search.
  std::string prefix = rt::UPPER(name);
  db::OrderList &orders = currentOrders();
  for (size_t i = 1; i <= orders.count(); ++i) {
    std::string path = orders.fullPath(i);
    if (rt::UPPER(path).starts_with(prefix)) {
      orders.closeFile(path);
      return;
    }
  }
}

int LASTINDEX() { return workAreas().used() ? static_cast<int>(currentOrders().count()) : 0; }

bool CRTINDEX(const ConditionalIndex &index) {
  ScreenKeeper screen;
  if (term::hasTerminal()) CMT("");
  if (!workAreas().used()) return false;
  if (!index.claimed && os::exists(index.file)) {
    if (int rc = os::eraseFile(index.file)) {
      tell("Skasowanie starego zbioru indeksowego;" + index.file + kFileProbablyInUseText + ERRDOSDESC(rc));
      return false;
    }
  }
  rt::ErrorRef error = rt::guarded([&] {
    db::Table &table = workAreas().current();
    db::OrderList &orders = currentOrders();
    uint64_t total = table.recCount();
    // About forty progress calls for a large table: 1000 records give a step of 25. Below 40
    // records the division gives 0, which max raises to 1.
    uint64_t every = std::max<uint64_t>(1, total / 40);
    db::IndexSpec request;
    request.path = index.file;
    request.keyText = index.key;
    request.forText = index.forText;
    request.mode = rt::ExprMode::Restricted;
    // An empty text gives a null function, meaning no condition. A text that does not compile
    // throws, and as this happens before orders.clear(), the indexes open until then stay open.
    auto condition = [](const std::string &text) -> std::function<bool()> {
      if (text.empty()) return nullptr;
      rt::ErrorRef compileError;
      rt::ExpressionRef compiled = rt::compileExpression(text, rt::ExprMode::Restricted, &compileError);
      if (!compiled) rt::throwError(compileError);
      return [compiled] { return compiled->eval().logicalOr(false); };
    };
    request.whileCondition = condition(index.whileText);
    request.filter = condition(index.filterText);
    request.next = index.next > 0 ? static_cast<uint32_t>(index.next) : 0;
    request.rest = index.rest;
    request.descending = index.descending;
    request.unique = index.unique;
    request.progressEvery = every;
    uint64_t done = 0;
    PacedProgress progress([&] {
      ODOMETER1("Indeksowanie bieżącego zbioru"_cp852, "Indeks: " + index.file, static_cast<double>(total),
                static_cast<double>(done));
    });
    request.progress = [&](uint64_t scanned) {
      done = scanned;
      progress.step();
    };
    orders.clear();
    db::createIndex(orders, request);
    // A scope or WHILE text may end the scan early, so the count is set to the total for the last
    // step.
    done = total;
    progress.step();
    progress.finish();
    table.commit();
  });
  if (error) tell(ERRDESC(*error) + ERRDOS(*error));
  return !error;
}

bool ADDINDEX(const ConditionalIndex &index) {
  rt::ArrayRef previous = INFOIND();
  rt::ArrayRef position = SS_AREA();
  if (!CRTINDEX(index)) {
    RESTIND(rt::Value(previous));
    SR_AREA(rt::Value(position));
    return false;
  }
  // CRTINDEX leaves the new index as the only one open, hence position 1.
  std::string created = currentOrders().fullPath(1);
  previous->add(rt::Value(created));
  if (!RESTIND(rt::Value(previous))) {
    SR_AREA(rt::Value(position));
    return false;
  }
  // The new path was added last, so the count is its position: after two earlier indexes it is 3.
  currentOrders().setOrder(currentOrders().count());
  workAreas().current().goTop();
  return true;
}

}  // namespace kvor
