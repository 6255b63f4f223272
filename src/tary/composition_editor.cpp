/*
 * Runs the two-window editor of one price-list group: its items in composition order on the left,
 * the whole price list on the right. GRUPGC takes the current group, puts its code in FGRUPA,
 * declares the variables the windows share and gives control to the list EWIDTAB. The list hands
 * its keys to OBSKLAW1, found by name, which sends them on according to the active window. Single
 * items are written here under a record lock; block work and renumbering go to CE1BLOK and CE1F2.
 * The price list has to be the current work area meanwhile.
 */
#include "tary/composition_editor.h"

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/table_list.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "tary/composition_blocks.h"
#include "tary/composition_journal.h"
#include "tary/composition_windows.h"
#include "tary/help_texts.h"
#include "tary/register_kit.h"
#include "tary/tables.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

constexpr int kIndexOrder = 1;
constexpr int kNameOrder = 2;
// Shared by index and name in a window's row: with DSWW at 10 the name is left 26 columns (DLN).
constexpr int kNameColumns = 36;
// After "Wg Cennika", inside the left window for a group code of up to 13 characters.
constexpr int kGroupColumn = 20;

const auto& kNotUpdated = "Nie można zaktualizować cennika!!!"_cp852;

// Locks the current item, writes its group and position when asked and unlocks it; false when the
// lock was refused.
bool writeItem(const std::string& group, const std::string* position) {
  db::Table& t = editedPrices();
  const uint32_t record = t.recNo();
  if (!kvor::LOCKREC()) {
    kvor::UWAGA(std::string(kNotUpdated));
    return false;
  }
  putField("CENNIK", rt::Value(group));
  if (position) putField("CENNIKPOZ", rt::Value(*position));
  // Committed before the unlock, so that no other workstation can lock the record while its new
  // values are still to be written.
  t.commit();
  t.unlock(record);
  return true;
}

// Gives the highlighted item the group's code and the position "0000", whatever group it held
// before. The windows are redrawn only when the write went through.
void CE1INS() {
  rt::CallFrame frame("CE1INS");
  if (onListItem()) {
    const uint32_t record = editedPrices().recNo();
    const std::string head = positionText(0);
    if (writeItem(editedGroup(), &head)) {
      OKNOLE();
      kvor::WYSW_STR(record);
      OKNOPR();
    }
  }
  // Queued even when nothing was written, so repeated Ins or Enter walks down the list.
  kvor::keys().stuff(term::K_DOWN);
}

void CE1DEL() {
  rt::CallFrame frame("CE1DEL");
  if (!onListItem()) return;
  db::Table& t = editedPrices();
  const uint32_t record = t.recNo();
  // The neighbour is found before the write: with CENNIK blanked the item leaves its place in the
  // composition order, and a skip would start from elsewhere. The goTo brings back the item, since
  // writeItem works on the current record.
  t.skip(1);
  const uint32_t next = t.recNo();
  t.goTo(record);
  // No position is passed, so CENNIKPOZ keeps its old value.
  if (writeItem("", nullptr)) kvor::B_STRDEL(next);
}

void CE1ENTER() {
  rt::CallFrame frame("CE1ENTER");
  if (activeWindow() == kRightWindow) CE1INS();
}

// Shift+Tab on the right: the other order (index or upper-cased name), the typed search column with it.
void switchRightOrder() {
  db::OrderList& orders = kvor::workAreas().orders();
  // Any order other than the index order leads back to it, so the first switch from the index goes
  // to the name.
  const bool byIndex = orders.order() != kIndexOrder;
  orders.setOrder(byIndex ? kIndexOrder : kNameOrder);
  const int left = kvor::listInt("X_KP");
  // The name starts one column after the index: with DSWW at 10 the search column moves 11 to the
  // right of X_KP.
  kvor::setListInt("X_KI", byIndex ? left : left + kvor::listInt("DSWW") + 1);
}

// Returns 2 for each key it knows, also when the key does nothing in the active window (Ins on the
// left, Del on the right), so such a key never reaches the letter search.
int OBSKLAW1() {
  rt::CallFrame frame("OBSKLAW1");
  const bool left = activeWindow() == kLeftWindow;
  switch (kvor::listInt("ZN")) {
    case term::K_CTRL_B:
      CE1BLOK(false);
      return 2;
    case term::K_CTRL_L:
      CE1BLOK(true);
      return 2;
    case term::K_ENTER:
      CE1ENTER();
      return 2;
    case term::K_INS:
      if (!left) CE1INS();
      return 2;
    case term::K_DEL:
      if (left) CE1DEL();
      return 2;
    case term::K_TAB:
      CE1TAB();
      return 2;
    case term::K_SH_TAB:
      if (!left) switchRightOrder();
      redrawPage();
      return 2;
    case term::K_F2:
      // Renumbering asked for on the right goes through CE1TAB first, so that CE1F2 starts from
      // the group's window.
      if (!left) CE1TAB();
      CE1F2();
      return 2;
    default:
      return kvor::SZUKLIT();
  }
}

void DS_GC(int row) {
  rt::CallFrame frame("DS_GC");
  const int left = kvor::listInt("X_KP");
  put(row, left + 1, pictured(fieldValue("GRUPA"), "@X"));
  put(row, left + 7, pictured(fieldValue("NAZWA"), "@X"));
}

// Declares in GRUPGC's scope what the windows and the routines called by name share; the variables
// must exist before the first drawing.
void declareEditorState(rt::Scope& scope, const rt::Value& group) {
  scope.declare("DLG", static_cast<int>(group.textOr().size()));
  scope.declare("DLC", kvor::listInt("DCEN"));
  scope.declare("DLN", kNameColumns - kvor::listInt("DSWW"));
  scope.declare("WSKWYB", kRightWindow);
  for (const char* name : {"ROBNREK0", "ROBPR0", "ROBNREK1", "ROBPR1", "BLOKEND"}) scope.declare(name, 0);
  scope.declare("ROBWKL0", kListBottom);
  scope.declare("ROBWKL1", kListBottom);
  scope.declare("ROBORD1", kIndexOrder);
  scope.declare("TABBLOK", rt::Value(rt::Array::make(0)));
}

void drawEditorScreen() {
  term::Screen& s = kvor::scr();
  const int indexWidth = kvor::listInt("DSWW");
  s.clear(3, 0, 23, s.maxCol());
  s.box(3, 0, 23, s.maxCol(), term::kFrameSingle, kvor::variablePair("C_S"));
  drawWindowFrame(kRightWindow, true);
  put(4, 5, "Wg Cennika");
  put(4, 45, "Wg Indeksu");
  const std::string caption = rt::PADR("Indeks ", indexWidth + 1) + " Nazwa";
  put(5, 2, caption);
  put(5, 42, caption);
  // Row 2 carries the list's key hint; the group stands in the heading of its own window instead.
  put(4, kGroupColumn, "Grupa:" + editedGroup());
}

// The left window drawn from the group's first item; its place kept for the first switch.
void showGroupWindow() {
  db::OrderList& orders = kvor::workAreas().orders();
  orders.setOrder(kCompositionOrder);
  // The code is trimmed so that the seek goes by its own characters, without the field's padding.
  orders.seek(rt::Value(rt::TRIM(editedGroup())));
  POMEKR(kListTop, 1, kListBottom, 39, kListBottom - kListTop + 1, "CE1", rt::Value("FGRUPA"),
         rt::Value(groupCondition()));
  kvor::listVar("ROBNREK0") = rt::Value(static_cast<unsigned>(editedPrices().recNo()));
}

void runItemList() {
  // showGroupWindow left the composition order set; the right window starts by index, matching
  // ROBORD1.
  kvor::workAreas().orders().setOrder(kIndexOrder);
  POKAZHELP();
  kvor::ListOptions o;
  o.userRoutine = rt::Value("OBSKLAW1");
  o.frame = rt::Value(false);
  o.hint = rt::Value(true);
  o.letterSearch = rt::Value(true);
  o.searchLength = rt::Value(kvor::listInt("DSWW"));
  o.searchColumn = rt::Value(41);
  o.helpKey = rt::Value("_TARVIK");
  // The condition ".T." lets every item through, so items of other groups can be picked too.
  kvor::EWIDTAB(kListTop, 41, kListBottom, 78, rt::Value(""), rt::Value(".T."), "CE1", o);
}

}  // namespace

// Leaves before touching screen, help or work area when there is no current group or the price
// list is not open.
void GRUPGC() {
  rt::CallFrame frame("GRUPGC");
  db::Table* groups = kvor::workAreas().tableIn(kGroups);
  if (!groups || groups->eof() || !kvor::workAreas().tableIn(kPriceList)) return;
  const int groupField = groups->fieldIndex("GRUPA");
  if (groupField < 0) return;
  const rt::Value group = groups->get(groupField);
  // A blank code would make every item outside the groups look like one of its own.
  if (rt::TRIM(group.textOr()).empty()) return;
  const std::string previousHelp = USTHLP("DEF");
  const std::string screen = kvor::scr().save(0, 0, kvor::scr().maxRow(), kvor::scr().maxCol());
  rt::Variables::assign("FGRUPA", group);
  {
    rt::Scope scope;
    declareEditorState(scope, group);
    // Selected before finishPendingChanges, which takes the journal of the current work area's
    // table.
    kvor::workAreas().select(kPriceList);
    // What a workstation killed while it reordered a group left behind is finished first.
    finishPendingChanges();
    drawEditorScreen();
    showGroupWindow();
    runItemList();
    // The work may end in the name or composition order; the price list is handed back in index
    // order.
    kvor::workAreas().orders().setOrder(kIndexOrder);
  }
  kvor::workAreas().select(kGroups);
  kvor::scr().restore(0, 0, kvor::scr().maxRow(), kvor::scr().maxCol(), screen);
  USTHLP(previousHelp);
}

// Has to run before the editor is opened: the list is given OBSKLAW1 only as a name.
void registerCompositionRoutines() {
  rt::defineRoutine("GRUPGC", [](rt::Args&) { return GRUPGC(), rt::Value(); });
  rt::defineRoutine("OBSKLAW1", [](rt::Args&) { return rt::Value(OBSKLAW1()); });
  rt::defineRoutine("DS_CE1", [](rt::Args& a) {
    // A missing or non-logical third argument means a row that is not highlighted.
    const bool highlighted = a.count() > 2 && a[2].isLogical() && a[2].logical();
    DS_CE1(static_cast<int>(a[0].numOr(0)), highlighted);
    return rt::Value();
  });
  rt::defineRoutine("DS_GC", [](rt::Args& a) { return DS_GC(static_cast<int>(a[0].numOr(0))), rt::Value(); });
}

}  // namespace tary
