/*
 * Shows two views of one price-list work area side by side through a single running list. The
 * list's state lives in list variables, so a switch first stores the active window's record, row
 * and mark position under names ending in its number, then loads the other's columns, scope, order
 * and position. readGroup and readRecords move the same shared table and put its record back
 * before they return, since the page is painted from the current record.
 */
#include "tary/composition_windows.h"

#include <algorithm>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/column_views.h"
#include "tary/register_kit.h"
#include "term/screen.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

constexpr int kFrameTop = 3;

struct WindowColumns {
  int left, right;
};
constexpr WindowColumns kColumns[] = {{1, 39}, {41, 78}};

std::string field(const char* name) {
  rt::Value v = fieldValue(name);
  return v.isText() ? v.text() : std::string();
}

// The saved place of a window: ROBNREK, ROBPR, ROBWKL (and ROBORD1 for the right one), with the cells
// its scroll marks cover.
std::string suffixed(const char* name, int window) { return name + std::to_string(window); }

// Must run while WSKWYB still names the window being left, as that number picks the variables: row
// 4 of the right window goes to ROBPR1.
void saveWindow() {
  const int w = activeWindow();
  kvor::listVar(suffixed("ROBNREK", w)) = rt::Value(static_cast<unsigned>(editedPrices().recNo()));
  kvor::setListInt(suffixed("ROBPR", w), kvor::listInt("PR"));
  kvor::setListInt(suffixed("ROBWKL", w), kvor::listInt("X_WKL"));
  // The left window has no saved order because restoreWindow gives it kCompositionOrder each time.
  if (w == kRightWindow) kvor::setListInt("ROBORD1", static_cast<int>(kvor::workAreas().orders().order()));
}

void restoreWindow(int w) {
  kvor::setListInt("WSKWYB", w);
  kvor::setListInt("X_KP", kColumns[w].left);
  kvor::setListInt("X_KK", kColumns[w].right);
  kvor::listVar("S_F") = rt::Value(w == kLeftWindow ? "FGRUPA" : "");
  kvor::listVar("E_F") = rt::Value(w == kLeftWindow ? groupCondition() : ".T.");
  kvor::workAreas().orders().setOrder(w == kLeftWindow ? kCompositionOrder
                                                       : size_t(kvor::listInt("ROBORD1", 1)));
  editedPrices().goTo(static_cast<uint32_t>(kvor::listInt(suffixed("ROBNREK", w))));
  kvor::setListInt("PR", kvor::listInt(suffixed("ROBPR", w)));
  kvor::setListInt("X_WKL", kvor::listInt(suffixed("ROBWKL", w), kListBottom));
  kvor::saveMarkCells();
}

void switchTo(int w) {
  saveWindow();
  restoreWindow(w);
}

}  // namespace

db::Table& editedPrices() { return kvor::workAreas().current(); }

bool onListItem() { return !editedPrices().eof() && kvor::ISE_F(); }

std::string editedGroup() { return std::string(rt::Variables::get("FGRUPA").textOr()); }

// DLG has to be the length of FGRUPA, since == compares whole strings: with DLG 3 and FGRUPA
// "ABC", CENNIK "ABC01" belongs and "ABD01" does not.
std::string groupCondition() { return "SUBSTR(FIELD->CENNIK,1,DLG)==FGRUPA"; }

Member currentMember() { return {editedPrices().recNo(), field("SWW"), field("CENNIK"), field("CENNIKPOZ")}; }

// Seeks the group and walks forward to the first record outside it, which is enough because the
// composition order keeps a group's records together.
std::vector<Member> readGroup(bool* endsTable) {
  db::Table& t = editedPrices();
  db::OrderList& orders = kvor::workAreas().orders();
  const uint32_t record = t.recNo();
  const size_t order = orders.order();
  const std::string group = editedGroup();
  orders.setOrder(kCompositionOrder);
  std::vector<Member> out;
  orders.seek(rt::Value(group), true);
  for (; !t.eof(); t.skip(1)) {
    Member m = currentMember();
    if (!inGroup(m, group)) break;
    // A deleted record is left out but does not end the walk.
    if (!t.deleted()) out.push_back(std::move(m));
  }
  // Has to be read before goTo puts the record back and moves the table off its end.
  if (endsTable) *endsTable = t.eof();
  orders.setOrder(order);
  t.goTo(record);
  return out;
}

// Keeps the order given and repeats duplicates. Deleted records and numbers that lead to the end
// of the table are dropped, so the result must not be paired with the input by index.
std::vector<Member> readRecords(const std::vector<uint32_t>& records) {
  db::Table& t = editedPrices();
  const uint32_t record = t.recNo();
  std::vector<Member> out;
  for (uint32_t r : records) {
    t.goTo(r);
    if (!t.eof() && !t.deleted()) out.push_back(currentMember());
  }
  t.goTo(record);
  return out;
}

int activeWindow() { return kvor::listInt("WSKWYB"); }

void OKNOLE() { switchTo(kLeftWindow); }

void OKNOPR() { switchTo(kRightWindow); }

// The box lies one cell outside the text area: the left window's spans columns 0 to 40 and the
// right's 40 to 79, both on rows 3 to 23. They overlap in column 40, where the frame drawn last
// stays visible.
void drawWindowFrame(int window, bool active) {
  rt::CallFrame frame("OKNOLE");
  const WindowColumns& c = kColumns[window];
  kvor::scr().box(kFrameTop, c.left - 1, kListBottom + 1, c.right + 1,
                  active ? term::kFrameDouble : term::kFrameSingle,
                  kvor::variablePair(active ? "C_R1" : "C_S"));
}

void CE1TAB() {
  rt::CallFrame frame("CE1TAB");
  const int leaving = activeWindow();
  const int coming = 1 - leaving;
  // The leaving frame goes first so that the double frame ends up in the shared column 40.
  drawWindowFrame(leaving, false);
  drawWindowFrame(coming, true);
  switchTo(coming);
  kvor::setListInt("X_KI", kColumns[coming].left + 1);
  kvor::listVar("ZM_S") = rt::Value("");
  redrawPage();
}

// The name follows the code after DSWW columns and a gap: with X_KP 41 and DSWW 14 they begin at
// columns 42 and 57.
void DS_CE1(int row, bool highlighted) {
  rt::CallFrame frame("DS_CE1");
  const int left = kvor::listInt("X_KP");
  const int indexWidth = kvor::listInt("DSWW");
  put(row, left + 1, pictured(fieldValue("SWW"), pictureVariable("MKCPICIND")));
  const int nameWidth = std::max(kvor::listInt("DLN"), 0);
  put(row, left + indexWidth + 2, rt::PADR(field("NAZWA"), nameWidth));
  if (!highlighted) return;
  const std::string detail = rt::TRIM(field("NAZWA")) + " " + rt::TRIM(field("NAZWA1"));
  // In the 70 columns the help line leaves free before its "F1-POMOC", as the column views do.
  KOM70(detail);
}

// Steps back up to PR rows to find the top of the page, paints from there, then returns to the
// record. With PR 5 and only three list records before it, the record lands on row 3 and PR
// becomes 3. If the record is outside the list, the page starts where SCOPEHOME lands and PR is 0.
void redrawPage(const std::vector<uint32_t>& marked) {
  db::Table& t = editedPrices();
  const int perPage = kvor::listInt("X_IL", 1);
  const uint32_t record = t.recNo();
  int row = std::clamp(kvor::listInt("PR"), 0, perPage - 1);
  int back = 0;
  const bool wasInList = onListItem();
  if (wasInList) {
    for (; back < row; ++back) {
      t.skip(-1);
      // A step out of the list is taken back, but at the beginning of the table the pointer has
      // not left the first record, so there is nothing to undo.
      if (t.bof() || !onListItem()) {
        if (!t.bof()) t.skip(1);
        break;
      }
    }
  } else {
    kvor::SCOPEHOME(kvor::listVar("S_F"));
  }
  const uint32_t top = t.recNo();
  term::ScreenBatch batch(kvor::scr());
  kvor::CZPOL();
  kvor::WYSCAL(0, kvor::listInt("X_WP"), perPage);
  if (!marked.empty()) {
    const std::string previous = kvor::scr().setColour(kvor::colourVariable("C_1"));
    int r = 0;
    for (t.goTo(top); r < perPage && onListItem(); ++r, t.skip(1))
      if (std::find(marked.begin(), marked.end(), t.recNo()) != marked.end())
        DS_CE1(kvor::listInt("X_WP") + r, false);
    kvor::scr().setColour(previous);
  }
  if (wasInList) {
    t.goTo(record);
    kvor::setListInt("PR", back);
  } else {
    t.goTo(top);
    kvor::setListInt("PR", 0);
  }
}

// The declarations live in a scope of their own, so the running list's variables of the same names
// come back when it closes. With top 6 and 17 rows, X_WKL is 22, the last row.
void POMEKR(int top, int left, int bottom, int right, int rows, const std::string& code,
            const rt::Value& prefix, const rt::Value& condition) {
  rt::CallFrame frame("POMEKR");
  rt::Scope scope;
  scope.declare("X_WP", top);
  scope.declare("X_KP", left);
  scope.declare("X_WK", bottom);
  scope.declare("X_KK", right);
  scope.declare("X_LIN", 1);
  scope.declare("X_IL", rows);
  scope.declare("X_WKL", top + rows - 1);
  scope.declare("PEL_STR", 0);
  scope.declare("S_F", prefix);
  scope.declare("E_F", condition);
  scope.declare("POD_S1", kvor::scr().save(top, right + 1, top, right + 1));
  scope.declare("POD_S2", kvor::scr().save(bottom, right + 1, bottom, right + 1));
  scope.declare("AM_P", rt::Value(rt::Array::of({rt::Value("Ds_" + code)})));
  kvor::prepareListConditions();
  term::ScreenBatch batch(kvor::scr());
  kvor::CZPOL();
  kvor::WYSCAL(0, top, rows);
}

bool reportApply(const ApplyResult& result) {
  const std::string refused = "Nie można zaktualizować cennika!!! "_cp852;
  switch (result.kind) {
    case ApplyResult::Done:
      return true;
    case ApplyResult::Locked:
      kvor::UWAGA(refused + "Pozycja " + rt::TRIM(result.index) + " zajęta - bez zmian."_cp852);
      return false;
    case ApplyResult::Changed:
      kvor::UWAGA(refused + "Pozycja " + rt::TRIM(result.index) + " zmieniona - bez zmian."_cp852);
      return false;
    case ApplyResult::Busy:
      kvor::UWAGA(refused + "Zbiór chwilowo niedostępny."_cp852);
      return false;
  }
  return false;
}

}  // namespace tary
