// The record actions of the register's bar: append, update and delete under the record locks with
// the change register, and search, group, print and the special functions.
#include <algorithm>
#include <optional>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/change_register.h"
#include "kvor/data/locks.h"
#include "kvor/data/timed_retry.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/callbacks.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/messages.h"
#include "kvor/start/help.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

db::Table& table() { return workAreas().current(); }

int currentRow() { return listInt("X_WP") + listInt("PR") * std::max(listInt("X_LIN", 1), 1); }

// "Esc - ..." on the bar row while a form is open.
void showEscHint(const std::string& text) {
  const int row = MW_LINIA();
  scr().clear(row, 0, row, scr().maxCol());
  scr().put(row, 1, "Esc", standardPair(colourVariable("C_I")));
  scr().put(row, 4, text);
}

void clearLastRow() { scr().clear(scr().maxRow(), 0, scr().maxRow(), scr().maxCol()); }

bool accepted(const rt::Value& v) { return v.isLogical() && v.logical(); }

bool formLeftByEsc() { return keys().lastKey() == term::K_ESC; }

// The table's append lock, waited for as an append waits, held from the check of a new record
// (slot 9) until the record is written and committed: two workstations confirming the same new key
// at the same moment cannot both find it free and both append it.
class AppendHold {
 public:
  explicit AppendHold(db::Table& t) : table_(t) {
    held_ = LOOPTIMEOUTED([&t] { return t.lockAppend(); }, lockBudget("PRNTR"),
                          "Proszę czekać na dostęp do rekordu"_cp852,
                          "Zapisanie danych chwilowo niemożliwe"_cp852, true);
  }
  ~AppendHold() { release(); }
  AppendHold(const AppendHold&) = delete;
  AppendHold& operator=(const AppendHold&) = delete;
  bool held() const { return held_; }
  void release() {
    if (held_) table_.unlockAppend();
    held_ = false;
  }

 private:
  db::Table& table_;
  bool held_ = false;
};

void redrawPageKeepingRow() {
  term::ScreenBatch batch(scr());
  CZPOL();
  WYSCAL(-listInt("PR"), listInt("X_WP"), listInt("X_IL"));
}

}  // namespace

SavedRows::SavedRows()
    : bar_(MW_LINIA()),
      last_(scr().maxRow()),
      barCells_(scr().save(bar_, 0, bar_, scr().maxCol())),
      lastCells_(scr().save(last_, 0, last_, scr().maxCol())) {}

SavedRows::~SavedRows() {
  scr().restore(bar_, 0, bar_, scr().maxCol(), barCells_);
  scr().restore(last_, 0, last_, scr().maxCol(), lastCells_);
}

bool DODAJREK(bool severalLocks) {
  if (listVar("RECAL").logicalOr(true)) return ADDRECALL(true, severalLocks);
  return ADDREC(true, severalLocks);
}

bool appendRecords() {
  if (!requireCallbacks({7, 8, 9, 6, 1})) return false;
  SavedRows rows;
  rt::Scope scope;
  rt::Value& newRecord = scope.declare("NUREK", static_cast<int>(table().recNo()));
  listVar("F") = rt::Value("D");
  clearLastRow();
  showEscHint("- rezygnacja z dopisywania ");
  const int perPage = listInt("X_IL"), lines = std::max(listInt("X_LIN", 1), 1);
  if (listInt("IL_REK") > 0) setListInt("PR", listInt("PEL_STR") >= perPage ? perPage : listInt("PEL_STR"));
  rt::Value bindings = SETTABKLAW();
  bool appended = false;
  do {
    if (listInt("PR") > perPage - 1) {
      scr().scroll(listInt("X_WP"), listInt("X_KP"), listInt("X_WKL"), listInt("X_KK"), lines);
      setListInt("PR", perPage - 1);
      if (perPage > 1) showUpMark(true);
    }
    setListInt("BLAD", 0);
    CONTROL(7, "D");
    CONTROL(8, currentRow(), "D");
    listVar("WSK_REPL") = rt::Value(false);
    std::optional<AppendHold> hold;
    if (!formLeftByEsc()) hold.emplace(table());
    if (hold && hold->held() && accepted(CONTROL(9, "D")) && DODAJREK()) {
      setListInt("IL_REK", 1);
      CONTROL(6, "D");
      rt::Value snapshot;
      REJZMIA_START(snapshot, "D");
      table().unlockAll();
      commitAllAreas();
      hold->release();
      REJZMIA_ZAP(snapshot, "D");
      listVar("WSK_REPL") = rt::Value(true);
      CONTROL(1, currentRow(), "D", false);
      setListInt("PR", listInt("PR") + 1);
      newRecord = rt::Value(static_cast<int>(table().recNo()));
      appended = true;
    }
    if (rt::Variables::exists("Dopi")) break;
  } while (!formLeftByEsc());
  SETTABKLAW(bindings);
  clearLastRow();
  setListInt("PR", std::max(listInt("PR") - 1, 0));
  if (appended || listInt("IL_REK") > 0)
    WYSW_STR(static_cast<long>(newRecord.numOr(0)));
  else
    LHOME();
  return appended;
}

bool updateRecord() {
  if (!requireCallbacks({7, 8, 9, 6, 1})) return false;
  SavedRows rows;
  listVar("F") = rt::Value("A");
  showEscHint("- rezygnacja z aktualizacji");
  clearLastRow();
  setListInt("BLAD", 0);
  if (!LOCKREC(true, true)) return false;
  // The lock read the record again: another workstation may have changed it since the page was
  // drawn, so the page shows the record as it is now and the form starts from that.
  redrawPageKeepingRow();
  CONTROL(7, "A");
  rt::Value bindings = SETTABKLAW();
  bool written = false;
  for (;;) {
    CONTROL(8, currentRow(), "A");
    if (formLeftByEsc()) {
      table().unlock(table().recNo());
      break;
    }
    if (!accepted(CONTROL(9, "A"))) continue;
    rt::Value snapshot, changes;
    REJZMIA_START(snapshot, "A");
    CONTROL(6, "A");
    REJZMIA_END(snapshot, changes);
    table().unlock(table().recNo());
    commitAllAreas();
    REJZMIA_ZAP(changes, "A");
    listVar("WSK_REPL") = rt::Value(true);
    redrawPageKeepingRow();
    written = true;
    break;
  }
  SETTABKLAW(bindings);
  return written;
}

bool deleteRecord() {
  if (!requireCallbacks({10, 1})) return false;
  db::Table& t = table();
  const uint32_t record = t.recNo();
  listVar("F") = rt::Value("K");
  if (!LOCKREC(true, true)) return false;
  // The lock read the record again: another workstation may have put another record under this
  // number since the page was drawn.  The question is asked about what the record holds now, and a
  // record that no longer belongs to this register is never deleted from it.
  if (!ISE_F()) {
    t.unlock(record);
    LHOME();
    UWAGA(std::string("Rekord zmieniony na innym stanowisku jest już poza ewidencją - nie skasowano."_cp852));
    return false;
  }
  redrawPageKeepingRow();
  const std::string area = scr().save(3, 65, 6, 78);
  int answer = VACHOICE(3, 65, rt::Value(rt::Array::of({"Kasowanie", "Rezygnacja"})), rt::Value(2));
  scr().restore(3, 65, 6, 78, area);
  bool deleted = false;
  if (answer == 1) {
    t.skip(1);
    const long next = static_cast<long>(t.recNo());
    t.goTo(record);
    if (accepted(CONTROL(10, currentRow(), "K"))) {
      // The row names the record while it still holds its data.
      REJZMIA_ZAP({}, "K");
      CZYSCREK();
      t.markDeleted();
      t.commit();
      listVar("WSK_REPL") = rt::Value(true);
      B_STRDEL(next);
      deleted = true;
    }
  }
  if (t.isLocked(record)) t.unlock(record);
  return deleted;
}

void searchRecord() {
  const int last = scr().maxRow();
  const std::string saved = scr().save(last, 0, last, scr().maxCol());
  listVar("F") = rt::Value("S");
  if (!rt::Variables::exists("SZUK")) {
    if (!requireCallbacks({2})) return;
    clearLastRow();
    const uint32_t before = table().recNo();
    CONTROL(2, currentRow(), "S");
    if (table().eof()) table().goTo(before);
    setListInt("PR", 0);
    term::ScreenBatch batch(scr());
    CZPOL();
    WYSCAL(0, listInt("X_WP"), listInt("X_IL"));
  } else {
    callHook("SZUK_EW");
  }
  scr().restore(last, 0, last, scr().maxCol(), saved);
}

void groupAction() {
  if (!requireCallbacks({3})) return;
  listVar("F") = rt::Value("G");
  CONTROL(3);
  db::Table& t = table();
  if (!workAreas().filterText().empty() && !t.eof() && !t.visible()) t.skip(-1);
  if (!t.eof() && ISE_F())
    redrawPageKeepingRow();
  else
    LHOME();
}

void printRegister() {
  rt::Scope scope;
  scope.declare("EKR_PW", rt::Value(scr().save(0, 0, scr().maxRow(), scr().maxCol())));
  listVar("F") = rt::Value("W");
  if (rt::routineExists("WYDRUK"))
    rt::callRoutine("WYDRUK");
  else
    UWAGA(std::string("Wydruk nie jest dostępny w tym programie."_cp852));
  const rt::Value& saved = listVar("EKR_PW");
  if (saved.isText()) scr().restore(0, 0, scr().maxRow(), scr().maxCol(), saved.text());
}

void specialFunctions() {
  listVar("F") = rt::Value("F");
  rt::Value* special = rt::Variables::find("FUNSPECX");
  if (special && special->isArray()) {
    std::vector<rt::Value> captions, blocks;
    for (const rt::Value& entry : special->array()->items()) {
      if (!entry.isArray()) continue;
      const rt::Array& e = *entry.array();
      if (e.size() >= 3 && !(e.get(3).isNumber() && USER_RIGHT(static_cast<int>(e.get(3).num())))) continue;
      captions.push_back(e.get(1));
      blocks.push_back(e.get(2));
    }
    if (captions.empty()) {
      UWAGA(std::string("Nie posiadasz uprawnień do funkcji specjalnych!"_cp852));
      return;
    }
    // The entry chosen last time within this register's run opens the list.
    int& lastChoice = lastSpecialChoice();
    AlertOptions options;
    options.fifth = rt::Value(std::clamp(lastChoice, 1, static_cast<int>(captions.size())));
    int choice =
        MYALERT(rt::Value("Funkcje specjalne"), rt::Value(std::make_shared<rt::Array>(captions)), options);
    if (choice >= 1 && choice <= static_cast<int>(blocks.size())) {
      lastChoice = choice;
      if (blocks[size_t(choice - 1)].isBlock()) blocks[size_t(choice - 1)].block()->call();
    }
    return;
  }
  if (special && special->isBlock()) {
    rt::Value result = special->block()->call();
    if (result.isNumber()) setListInt("MW_K", static_cast<int>(result.num()));
    return;
  }
  callHook("FUNSPEC");
}

}  // namespace kvor
