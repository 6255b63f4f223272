#include "kvor/registers/register_groups.h"

#include <algorithm>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/callbacks.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"

namespace kvor {

std::vector<GroupFrame>& groupFrames() {
  static std::vector<GroupFrame> frames;
  return frames;
}

void SET_T() {
  // The group's own key bindings come with the register groups; outside a group the module binds.
  if (!groupRunning()) callHook("LOCALSET");
}

void UNSET_T() {
  if (!groupRunning()) callHook("LOCALUNSET");
}

void POZYCJA() {
  db::Table& t = workAreas().current();
  if (t.eof()) return;
  const int lines = std::max(listInt("X_LIN", 1), 1);
  const int perPage = std::max((listInt("X_WK") - listInt("X_WP") + 1) / lines, 1);
  const uint32_t here = t.recNo();
  int after = 0;
  while (after < perPage && !t.eof() && ISE_F()) {
    ++after;
    t.skip(1);
  }
  t.goTo(here);
  int before = 0;
  while (before < perPage - after) {
    t.skip(-1);
    if (t.bof() || !ISE_F()) break;
    ++before;
  }
  t.goTo(here);
  setListInt("PR", before);
}

void STARTGREWID() {
  if (!groupRunning()) return;
  GroupFrame& top = groupFrames().back();
  if (top.order == 0) {
    POZYCJA();
    return;
  }
  setListInt("PR", top.row);
  listVar("S_F") = top.scope;
  workAreas().orders().setOrder(static_cast<size_t>(top.order));
  workAreas().current().goTo(static_cast<uint32_t>(top.record));
  if (!ISE_F()) SCOPEHOME(listVar("S_F"));
  listVar("GO_TOP") = rt::Value(false);
  top.order = 0;
}

bool ENDEWID(int code, bool save) {
  if (code != 9 || !save || !groupRunning()) return true;
  GroupFrame& top = groupFrames().back();
  int area = rt::Variables::find("SELS") ? listInt("SELS", workAreas().selected()) : workAreas().selected();
  if (!workAreas().used(area)) area = workAreas().selected();
  top.order = std::max<int>(static_cast<int>(workAreas().orders(area).order()), 1);
  top.record = static_cast<long>(workAreas().tableIn(area)->recNo());
  top.row = listInt("PR");
  top.scope = listVar("S_F");
  top.area = workAreas().selected();
  top.selectedWhich = 1;
  return true;
}

bool KEYCONV(int code, int first, int last, std::string& name, const std::string& prefix) {
  int low = std::min(first, last), high = std::max(first, last);
  if (code < low || code > high) return false;
  name = prefix + std::to_string(std::abs(code - first) + 1);
  return true;
}

std::string FKEYDESC(const rt::Value& key) {
  if (!key.isNumber()) return "";
  const int code = static_cast<int>(key.num());
  switch (code) {
    case 28:
      return "F1";
    case 32:
      return "[Spacja]";
    case 281:
      return "ALT+P";
    case 305:
      return "ALT+N";
    case 274:
      return "ALT+E";
    case 401:
      return std::string("Ctrl+") + '\x19';
    case 397:
      return std::string("Ctrl+") + '\x18';
    case 30:
      return "Ctrl+PgDn";
    case 31:
      return "Ctrl+PgUp";
    case 23:
      return "Ctrl+End";
    case 29:
      return "Ctrl+Home";
    default:
      break;
  }
  std::string name;
  if (code >= -9 && code <= -1) return "F" + std::to_string(-code + 1);
  if (KEYCONV(code, -40, -41, name, "F1")) return name;
  if (KEYCONV(code, -10, -19, name, "Shift+F")) return name;
  if (KEYCONV(code, -42, -43, name, "Shift+F1")) return name;
  if (KEYCONV(code, -20, -29, name, "Ctrl+F")) return name;
  if (KEYCONV(code, -44, -45, name, "Ctrl+F1")) return name;
  if (KEYCONV(code, -30, -39, name, "Alt+F")) return name;
  if (KEYCONV(code, -46, -47, name, "Alt+F1")) return name;
  return "";
}

}  // namespace kvor
