/*
 * Runs a register in a window over its caller and puts the caller's work areas back afterwards.
 * EWGRDOMT settles the action and title, refuses a title whose window is still open, and places
 * MASTERMTEWID between saving and restoring the areas. The saved areas are one program-wide set
 * that each MTSAVEAREAS replaces, so both restoring functions work from the latest save. The
 * started titles are program-wide too and only grow; whether a window is open is asked of the
 * window stack each time.
 */
#include "kvor/registers/register_windows.h"

#include <algorithm>
#include <vector>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/menu_bar.h"
#include "kvor/registers/register_groups.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "rt/strings.h"
#include "term/terminal.h"

namespace kvor {

namespace {

constexpr int kUsersTable = 3;
constexpr const char* kRegisterWindowTag = "ID_W_EWID";

// Titles of the registers started in windows of their own during the run, never removed.
std::vector<std::string>& startedTitles() {
  static std::vector<std::string> titles;
  return titles;
}

bool windowOpen(const std::string& title) {
  const term::WindowStack& stack = term::terminal().windows();
  // The lowest entry of the stack is not tested. Tag and title must both match, so another dialog
  // that happens to carry the same title does not count.
  for (size_t i = 1; i < stack.depth(); ++i)
    if (stack.at(i).tag == kRegisterWindowTag && stack.at(i).title == title) return true;
  return false;
}

// A table's place before a register ran; the alias tells later whether the area still holds the
// same table.
struct SavedArea {
  int area;
  uint32_t record;
  size_t order;
  std::string alias;
};

struct SavedAreas {
  std::vector<SavedArea> areas;
  int selected = 0;
};

SavedAreas& savedAreas() {
  static SavedAreas saved;
  return saved;
}

void reposition(const SavedArea& s) {
  db::Table* table = workAreas().tableIn(s.area);
  if (!table) return;
  db::OrderList& orders = workAreas().orders(s.area);
  // A table may come back with fewer orders than it had: order 3 saved with two now open becomes
  // 2. The record is set last, so it is the final position.
  orders.setOrder(std::min(s.order, orders.count()));
  table->goTo(s.record);
}

bool aliasOpen(std::string_view alias) {
  for (int a = 1; a <= db::WorkAreas::kAreaCount; ++a)
    if (workAreas().used(a) && workAreas().alias(a) == alias) return true;
  return false;
}

// The register window's stack of colours (its own, so that dialogs closing never close it).
std::vector<std::string>& windowColours() {
  static std::vector<std::string> stack;
  return stack;
}

}  // namespace

rt::ArrayRef CHECKMTEWID() {
  rt::ArrayRef open = rt::Array::make();
  // Without a terminal there is no window stack to ask, so the list is empty.
  if (!term::hasTerminal()) return open;
  for (const std::string& title : startedTitles())
    if (windowOpen(title)) open->add(rt::Value(title));
  return open;
}

void EWGRDOMT(const rt::Value& key, const rt::Value& action, const rt::Value& title) {
  rt::Value run = action;
  std::string name(title.textOr());
  if (key.isNumber() && GETEWID(key).isArray()) {
    name = REMOVEDOT(std::string(GETLABELEWID(key).textOr()));
    // The group entry replaces both given values, so an entry without an action block starts
    // nothing even when the caller passed one.
    run = GETACTIONEWID(key);
  }
  if (!run.isBlock() || name.empty()) return;
  std::vector<std::string>& started = startedTitles();
  if (std::find(started.begin(), started.end(), name) == started.end())
    started.push_back(name);
  else if (windowOpen(name))
    return;
  MTSAVEAREAS();
  MASTERMTEWID(run, name);
  MTRESTAREAS();
}

void MASTERMTEWID(const rt::Value& action, const std::string& title) {
  term::WindowSpec shape;
  shape.row = 1;
  shape.col = 1;
  shape.rows = 24;
  shape.cols = 79;
  shape.title = title;
  shape.titleBar = true;
  shape.tag = kRegisterWindowTag;
  shape.onTerminal = true;
  openDialogWindow(windowColours(), shape, rt::Value(scr().colourText()));
  // Closing happens in the destructor so that it also takes place when the action leaves by an
  // exception; the users table is closed before the window.
  struct Closing {
    bool usersOpened = false;
    ~Closing() {
      if (usersOpened) KVORCLOSE(rt::Value(kUsersTable));
      closeDialogWindow(windowColours());
    }
  } closing;
  // Only a users table opened here is closed here: the caller's stays open.
  if (!aliasOpen("UZ")) {
    // Opening a table may move the selection, and the action must start in the area that was
    // selected before.
    const int selected = workAreas().selected();
    closing.usersOpened = KVOROPEN(kUsersTable);
    workAreas().select(selected);
  }
  if (action.isBlock()) action.block()->call();
}

void MTSAVEAREAS() {
  SavedAreas& saved = savedAreas();
  saved.areas.clear();
  for (int a = 1; a <= db::WorkAreas::kAreaCount; ++a)
    if (db::Table* t = workAreas().tableIn(a))
      saved.areas.push_back({a, t->recNo(), workAreas().orders(a).order(), workAreas().alias(a)});
  saved.selected = workAreas().selected();
}

bool MTRESTAREAS() {
  const SavedAreas& saved = savedAreas();
  for (const SavedArea& s : saved.areas) {
    // An area may be in use by another table by now, so the alias is compared too; whatever it
    // holds is closed before the noted table is opened.
    if (!workAreas().used(s.area) || workAreas().alias(s.area) != s.alias) {
      workAreas().close(s.area);
      // Stopping here leaves the remaining areas and the selection as they are at this moment.
      if (!KVOROPEN(s.area, s.alias)) return false;
    }
    reposition(s);
  }
  workAreas().select(saved.selected);
  return true;
}

bool MTRESTAREA(const rt::Value& areaOrAlias) {
  for (const SavedArea& s : savedAreas().areas) {
    const bool match =
        areaOrAlias.isNumber()
            ? static_cast<int>(areaOrAlias.num()) == s.area
            : areaOrAlias.isText() && rt::UPPER(rt::ALLTRIM(areaOrAlias.text())) == rt::UPPER(s.alias);
    if (!match) continue;
    reposition(s);
    return true;
  }
  return false;
}

}  // namespace kvor
