/*
 * Keeps the return stack of a register group and carries positions between its top frame and the
 * work areas. ENDEWID, F_PSETIMAGE and EWGREPILOG copy order, record and row into the frame;
 * STARTGREWID, F_PGETIMAGE and F_NGETIMAGE put them back. An order of 0 marks a position as not
 * saved, and for the main area firstPageRow then works out a row that fills the page. With an
 * empty stack the saving functions do nothing.
 */
#include "kvor/registers/register_groups.h"

#include <algorithm>
#include <functional>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/callbacks.h"
#include "kvor/registers/form_engine.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"

namespace kvor {

std::vector<GroupFrame>& groupFrames() {
  static std::vector<GroupFrame> frames;
  return frames;
}

// UNSET_T repeats the same test, so the stack must not turn from empty to filled, or back, between
// a SET_T and its UNSET_T; otherwise the keys released are not the ones that were bound.
void SET_T() {
  if (!groupRunning()) {
    callHook("LOCALSET");
    return;
  }
  EGKEYSET();
  HKKEYSET();
}

void UNSET_T() {
  if (!groupRunning()) {
    callHook("LOCALUNSET");
    return;
  }
  EGKEYUNSET();
  HKKEYUNSET();
}

GroupFrame INITACTPOWROT(const rt::Value& key) {
  GroupFrame frame;
  frame.key = key;
  frame.selectedWhich = 0;
  return frame;
}

// Blanks the frame where it lies; a frame of the stack still counts for groupRunning().
void DELPOWROT(GroupFrame& frame) { frame = INITACTPOWROT(rt::Value()); }

size_t SCANPOWROT(const rt::Value& key) {
  const std::vector<GroupFrame>& frames = groupFrames();
  for (size_t i = 0; i < frames.size(); ++i)
    if (frames[i].key.identical(key)) return i + 1;
  return 0;
}

void NATOP(size_t place) {
  std::vector<GroupFrame>& frames = groupFrames();
  if (place == 0 || place > frames.size()) return;
  // With frames A, B, C and place 1 the result is B, C, A: the other frames keep their order.
  std::rotate(frames.begin() + static_cast<long>(place - 1), frames.begin() + static_cast<long>(place),
              frames.end());
}

void ZABIJ_EWID(size_t place) {
  std::vector<GroupFrame>& frames = groupFrames();
  if (place == 0 || place > frames.size()) return;
  // Frames above the removed one move down by one, so places got earlier from SCANPOWROT no longer
  // hold for them.
  frames.erase(frames.begin() + static_cast<long>(place - 1));
}

void CLEARPOWROT() { groupFrames().clear(); }

bool ISACTIV(const rt::Value& key) { return SCANPOWROT(key) > 0; }

bool ISONTOP(const rt::Value& key) { return groupRunning() && groupFrames().back().key.identical(key); }

std::optional<GroupFrame> SETIMAGE(const std::optional<GroupFrame>& frame) {
  if (!groupRunning()) return std::nullopt;
  // Copied before the replacement, so that the caller gets the frame that was on top until now.
  GroupFrame top = groupFrames().back();
  if (frame) groupFrames().back() = *frame;
  return top;
}

namespace {

// The highlighted row that lets a page of perPage records show the most of them, counting the
// current record and those after it within the scope first, then those above it.
int firstPageRow(int perPage, const std::function<bool()>& inScope) {
  // With perPage 10 and three records from the current one to the end of the scope, after is 3 and
  // at most 7 records above are counted. Both scans move the table, hence the goTo after each.
  db::Table& t = workAreas().current();
  if (t.eof()) return 0;
  const uint32_t here = t.recNo();
  int after = 0;
  while (after < perPage && !t.eof() && inScope()) {
    ++after;
    t.skip(1);
  }
  t.goTo(here);
  int before = 0;
  while (before < perPage - after) {
    t.skip(-1);
    if (t.bof() || !inScope()) break;
    ++before;
  }
  t.goTo(here);
  return before;
}

// Order and record of an area, the order 1 at least so that 0 keeps meaning "nothing saved".
void savePosition(int area, int& order, long& record) {
  order = std::max<int>(static_cast<int>(workAreas().orders(area).order()), 1);
  record = static_cast<long>(workAreas().tableIn(area)->recNo());
}

void restorePosition(int area, int order, long record) {
  // orders() and current() work on the selected area, so the area is selected for these calls and
  // the caller's selection is put back at the end.
  const int selected = workAreas().selected();
  workAreas().select(area);
  workAreas().orders().setOrder(static_cast<size_t>(order));
  workAreas().current().goTo(static_cast<uint32_t>(record));
  workAreas().select(selected);
}

bool detailOpen() { return GETNAREA() > 0 && workAreas().used(GETNAREA()); }
bool mainOpen() { return GETPAREA() > 0 && workAreas().used(GETPAREA()); }

}  // namespace

void POZYCJA() {
  const int lines = std::max(listInt("X_LIN", 1), 1);
  // Rows 5 to 20 with two lines a record give 16 / 2 = 8 records. The lower limits of 1 prevent a
  // division by zero and an empty page.
  const int perPage = std::max((listInt("X_WK") - listInt("X_WP") + 1) / lines, 1);
  if (workAreas().current().eof()) return;
  setListInt("PR", firstPageRow(perPage, ISE_F));
}

// Unlike POZYCJA, this counts by the form's scope alone and hands the row to SETPOSITION; E_F and
// PR play no part.
void F_POZYCJA(int top, int bottom, int rowsPerRecord) {
  const int perPage = std::max((bottom - top + 1) / std::max(rowsPerRecord, 1), 1);
  if (workAreas().current().eof()) return;
  const rt::Value scope = GETS_F();
  SETPOSITION(rt::Value(firstPageRow(perPage, [&scope] { return ISINSCOPE(scope); })));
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
  // The saved record may no longer belong to the list, so it is tested again and the first record
  // of the scope is taken instead if it has dropped out.
  if (!ISE_F()) SCOPEHOME(listVar("S_F"));
  listVar("GO_TOP") = rt::Value(false);
  // A saved position serves one start only: with the order at 0 the next STARTGREWID computes the
  // row anew, unless a position has been saved in between.
  top.order = 0;
}

bool ENDEWID(int code, bool save) {
  if (code != 9 || !save || !groupRunning()) return true;
  GroupFrame& top = groupFrames().back();
  const bool form = GETNFORM();
  int area = form ? GETPAREA() : listInt("SELS", workAreas().selected());
  if (!workAreas().used(area)) area = workAreas().selected();
  savePosition(area, top.order, top.record);
  top.row = form ? GETPOSITION() : listInt("PR");
  top.scope = form ? GETS_F() : listVar("S_F");
  top.area = workAreas().selected();
  // Cleared first, so that a form ending with its detail area closed leaves no old detail position
  // for F_NGETIMAGE. With the area open, EWGREPILOG below fills these fields and sets
  // selectedWhich again.
  top.detailOrder = 0;
  top.detailRecord = 0;
  top.selectedWhich = 1;
  if (form && detailOpen()) EWGREPILOG();
  return true;
}

// The saved detail order is not reset here, unlike the main order in STARTGREWID, so a second call
// restores the same position.
bool F_NGETIMAGE() {
  if (!groupRunning() || !detailOpen()) return false;
  const GroupFrame& top = groupFrames().back();
  if (top.detailOrder <= 0) return false;
  restorePosition(GETNAREA(), top.detailOrder, top.detailRecord);
  return true;
}

bool EWGRPROLOG() { return F_NGETIMAGE(); }

void F_NSETIMAGEEPILOG() {
  if (!groupRunning() || !detailOpen()) return;
  GroupFrame& top = groupFrames().back();
  savePosition(GETNAREA(), top.detailOrder, top.detailRecord);
}

void EWGREPILOG() {
  if (!groupRunning() || !detailOpen()) return;
  F_NSETIMAGEEPILOG();
  groupFrames().back().selectedWhich = workAreas().selected() == GETNAREA() ? 2 : 1;
}

void F_PSETIMAGE() {
  if (!groupRunning() || !mainOpen()) return;
  GroupFrame& top = groupFrames().back();
  savePosition(GETPAREA(), top.order, top.record);
  top.row = GETPOSITION();
}

void F_PGETIMAGE(rt::Value* which) {
  if (!groupRunning()) return;
  const GroupFrame& top = groupFrames().back();
  if (top.order <= 0 || !mainOpen()) {
    // One row a record makes the page exactly GETXIL() records long. *which keeps its value on
    // this path.
    F_POZYCJA(GETXWP(), GETXWP() + GETXIL() - 1, 1);
    return;
  }
  restorePosition(GETPAREA(), top.order, top.record);
  SETPOSITION(rt::Value(top.row));
  if (which && which->isNumber()) *which = rt::Value(top.selectedWhich);
}

// A range may run downwards: first -10, last -19 and code -12 give |-12 + 10| + 1 = 3. Outside the
// range name is left as it was.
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
  // Code -1 gives F2 and -9 gives F10; F1 has a code of its own in the switch.
  if (code >= -9 && code <= -1) return "F" + std::to_string(-code + 1);
  // The prefix already holds the tens digit: -40 gives "F1" + "1" = F11 and -41 gives F12.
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
