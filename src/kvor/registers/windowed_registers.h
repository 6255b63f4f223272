// The register with a menu bar in place of the action bar (single letters and clicks run its
// actions), and the entry points that choose it, or a register in a window of its own, when the
// program-wide FLAGMTEWID is true and the ordinary engine and group run otherwise.
#pragma once

#include <string>

#include "kvor/registers/engine.h"
#include "rt/value.h"

namespace kvor {

// MTEWIDENGR when FLAGMTEWID is true, else the ordinary engine.  (MTAEWIDENGR)
void MTAEWIDENGR(int top, int left, int bottom, int right, const RegisterSetup& setup,
                 bool withActions = true);
// The register with a menu bar, until Esc.  withActions: "F-Spec" is the submenu of the register
// group's hot keys and registers (when there are any) instead of the special functions.  (MTEWIDENGR)
void MTEWIDENGR(int top, int left, int bottom, int right, const RegisterSetup& setup,
                bool withActions = true);
// Action n of the menu-bar register (1 search ... 9 special functions).  (MTDOEWID)
void MTDOEWID(int n);
// The group run, each register in a window of its own when FLAGMTEWID is true.  (MTEWGRDO)
void MTEWGRDO(const rt::Value& key);
// The register group's labelled hot keys and registers as menu items {caption, key, action, level};
// a register's action starts it in a window of its own.  (REDACTHOTACT)
void REDACTHOTACT(rt::Value& hotKeys, rt::Value& registers);
// One item of a menu definition {caption, keys, action block or submenu items, access level}.
rt::Value menuItem(const std::string& caption, const rt::Value& keys, const rt::Value& action,
                   const rt::Value& level = {});
// The keys of standard item n (1 to 8) and of "~F-Spec" (9): its letter in both cases.
rt::Value standardItemKeys(int n);
// The items "~F-Spec" drops down: the group's hot keys, then its registers (REDACTHOTACT).
rt::ArrayRef groupActionItems();
// The item's action becomes the start of the register of its key in a window of its own; the item.
// (SETRUNEWIDMT)
rt::Value SETRUNEWIDMT(const rt::Value& item);

}  // namespace kvor
