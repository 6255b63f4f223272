/*
 * Builds a menu from the texts in AM_K and the register group, then runs the register under it.
 * MTEWIDENGR declares the register's variables first, because the menu is made from them, and
 * enters the key loop only once the first page has been shown. A chosen standard item leads
 * through its block to MTDOEWID, which runs the numbered action. The group's entries become items
 * in REDACTHOTACT, where SETRUNEWIDMT redirects those of registers to EWGRDOMT.
 */
#include "kvor/registers/windowed_registers.h"

#include <string>
#include <vector>

#include "kvor/base/current_user.h"
#include "kvor/registers/callbacks.h"
#include "kvor/registers/form_engine.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/menu_bar.h"
#include "kvor/registers/register_groups.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/register_windows.h"
#include "kvor/screen/draw.h"
#include "rt/cp852_literal.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

bool flagMtEwid() { return rt::Variables::get("FLAGMTEWID").logicalOr(false); }

// The number is captured by value because the block is run long after the loop that made it has
// ended.
rt::Value runsAction(int n) {
  return rt::Value(rt::makeBlock([n](rt::Args&) {
    MTDOEWID(n);
    return rt::Value();
  }));
}

// The register's menu: the standard items the action texts offer (the first three with their
// letter marked only when AM_K marks it), then "~F-Spec".
rt::Value registerMenu(bool withActions) {
  const rt::Value bar = listVar("AM_K");
  rt::ArrayRef items = rt::Array::make();
  for (int n = 1; n <= 8; ++n) {
    // An action without a text gets no item, but the others keep their numbers: with text 2
    // absent, the third item still runs action 3.
    const rt::Value text = bar.isArray() ? bar.array()->get(static_cast<size_t>(n)) : rt::Value();
    if (!text.isText()) continue;
    items->add(menuItem(n <= 3 ? text.text() : standardMenuCaption(n), standardItemKeys(n), runsAction(n)));
  }
  // The ninth text decides whether the item appears at all; with withActions an empty group leaves
  // it out too, so no empty submenu can drop down.
  if (bar.isArray() && bar.array()->get(9).isText()) {
    rt::ArrayRef group = groupActionItems();
    if (withActions && !group->empty())
      items->add(menuItem("~F-Spec", standardItemKeys(9), rt::Value(group)));
    else if (!withActions)
      items->add(menuItem("~F-Spec", standardItemKeys(9), runsAction(9)));
  }
  return rt::Value(items);
}

}  // namespace

void MTAEWIDENGR(int top, int left, int bottom, int right, const RegisterSetup& setup, bool withActions) {
  if (flagMtEwid())
    MTEWIDENGR(top, left, bottom, right, setup, withActions);
  else
    EWIDENGR(top, left, bottom, right, setup);
}

void MTEWGRDO(const rt::Value& key) { EWGRDO(key, flagMtEwid()); }

void MTEWIDENGR(int top, int left, int bottom, int right, const RegisterSetup& setup, bool withActions) {
  // These objects undo their work in reverse order when the function ends, on the early returns as
  // well.
  RegisterRunState runState;
  MenuBarScope barScope;
  rt::Scope scope;
  declareRegisterVariables(scope, top, left, bottom, right, setup);
  if (USER_RIGHT(4)) {
    // This must come before registerMenu, which reads the first three captions from this same
    // array; the later ones come from standardMenuCaption and need no change here.
    rt::Array& texts = *listVar("AM_K").array();
    texts.at(1) = rt::Value("~Szukaj");
    texts.at(2) = rt::Value("~Następny"_cp852);
    texts.at(3) = rt::Value("~Poprzedni");
  }
  MenuBarInput input;
  SETEWIDMENUBAR(SETMENU(registerMenu(withActions)));
  callHook("STARTEWID", {}, true);
  STARTGREWID();
  prepareListConditions();
  // Checked before the first page is shown; the handler below still catches a callback found
  // missing while drawing.
  if (!requireCallbacks({1, 4, 5})) return;
  try {
    showFirstPage();
    CONTROL(5, "M");
  } catch (const MissingCallback& missing) {
    reportMissingCallback(missing);
    return;
  }
  listVar("WSK_KON") = rt::Value(true);
  drawMenuBar();
  MenuBarKeys waiting(SETT, UNSETT);
  SETEXIT(rt::Value(1));
  ZAPL_REK();
  menuBarLoop(
      waiting,
      [](const rt::BlockRef& handler) {
        // Caught for each handler separately, so a missing callback is reported and the loop goes
        // on instead of ending the register.
        try {
          handler->call();
        } catch (const MissingCallback& missing) {
          reportMissingCallback(missing);
        }
      },
      [] { return false; });
  waiting.release();
  setListInt("MW_K", 0);
}

void MTDOEWID(int n) {
  ZGAS_REK();
  const int row = MW_LINIA();
  scr().clear(row, 0, row, scr().maxCol());
  runRegisterAction(n);
  ZAPL_REK();
}

rt::Value menuItem(const std::string& caption, const rt::Value& keys, const rt::Value& action,
                   const rt::Value& level) {
  return rt::Value(rt::Array::of({rt::Value(caption), keys, action, level}));
}

rt::Value standardItemKeys(int n) {
  // The letters of the standard items and of "~F-Spec": upper and lower case both run the item.
  constexpr char kLetters[] = "SNPDAKGWF";
  // The ASCII letters differ by 32 between the cases: item 1 gives 83 for "S" and 115 for "s".
  const int upper = n >= 1 && n <= 9 ? kLetters[n - 1] : 0;
  return rt::Value(rt::Array::of({rt::Value(upper), rt::Value(upper + 32)}));
}

rt::ArrayRef groupActionItems() {
  rt::Value hot, registers;
  REDACTHOTACT(hot, registers);
  rt::ArrayRef group = rt::Array::make();
  for (const rt::Value* list : {&hot, &registers})
    for (const rt::Value& item : list->array()->items()) group->add(item);
  return group;
}

void REDACTHOTACT(rt::Value& hotKeys, rt::Value& registers) {
  // An entry holds {action, label, level}. The key's description follows the label after a tab, so
  // that a key described as F5 ends the caption with "[F5]".
  auto items = [](const rt::ArrayRef& dictionary, const char* after, bool ownWindow) {
    rt::ArrayRef list = rt::Array::make();
    for (const rt::Value& pair : dictionary->items()) {
      const rt::Value key = pair.array()->get(1);
      const rt::Value entry = pair.array()->get(2);
      if (!entryLabelled(entry)) continue;
      const rt::Array& e = *entry.array();
      const std::string caption = REMOVEDOT(std::string(e.get(2).textOr())) + "\t [" + FKEYDESC(key) + after;
      rt::Value item = menuItem(caption, key, e.get(1), e.get(3));
      list->add(ownWindow ? SETRUNEWIDMT(item) : item);
    }
    return rt::Value(list);
  };
  hotKeys = items(HKEYGET(), "]", false);
  registers = items(EWGRGET(), "] ", true);
}

rt::Value SETRUNEWIDMT(const rt::Value& item) {
  if (!item.isArray()) return item;
  const rt::Value key = item.array()->get(2);
  // The item is changed in place, so every holder of this array sees the new action; the key is
  // copied out first for the block to keep.
  item.array()->at(3) = rt::Value(rt::makeBlock([key](rt::Args&) {
    EWGRDOMT(key);
    return rt::Value();
  }));
  return item;
}

}  // namespace kvor
