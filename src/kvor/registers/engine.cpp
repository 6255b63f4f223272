/*
 * Runs one register: the engine's variables are declared, the first page is drawn, and then rounds
 * of the action bar follow until an item ends the run. Each round binds the movement keys, waits
 * for an item, releases the keys and hands the item to the action code or to the built-in action.
 * The parts share their state through scoped variables found by name (MW_K the bar item, IL_REK,
 * X_IL, SELS, E_F), so the variables must be declared before the page, key and action functions
 * are called. Registers nest, which is why the cargo and the last special function are kept per
 * run.
 */
#include "kvor/registers/engine.h"

#include <algorithm>
#include <map>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/callbacks.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_groups.h"
#include "kvor/registers/register_list.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/messages.h"
#include "kvor/start/function_keys.h"
#include "kvor/start/help.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/expression.h"
#include "rt/strings.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

// The register-group flag (SETMWEWID), cleared at the start of every bar round.
bool& groupFlag() {
  static bool flag = false;
  return flag;
}

// Wraps a plain function as a block: arguments are ignored and the result is an empty value.
rt::BlockRef nativeBlock(std::function<void()> fn) {
  return std::make_shared<rt::NativeBlock>([fn](rt::Args&) {
    fn();
    return rt::Value();
  });
}

// A move of the list run from a key while the bar waits: highlight off, move, highlight on.
rt::BlockRef moveHandler(void (*move)()) {
  return nativeBlock([move] {
    ZGAS_REK();
    move();
    ZAPL_REK();
  });
}

// Must name the same nine keys that SETT binds: UNSETT and SECUNSETT go through this list, so a
// key added only to SETT would stay bound after the bar is left.
constexpr int kRegisterKeys[] = {term::K_MWFORWARD, term::K_MWBACKWARD, term::K_UP,
                                 term::K_DOWN,      term::K_PGUP,       term::K_PGDN,
                                 term::K_HOME,      term::K_END,        term::K_F10};

// Holds one set of bindings, not a stack: a second SECUNSETT before SECSETT replaces the first
// set.
std::vector<std::pair<int, rt::BlockRef>>& savedRegisterKeys() {
  static std::vector<std::pair<int, rt::BlockRef>> saved;
  return saved;
}

// The compiled FUNC_C texts, by text.
std::map<std::string, rt::Value>& actionBlocks() {
  // A text that gave no block is kept as well, so it is not compiled again at every call.
  static std::map<std::string, rt::Value> blocks;
  return blocks;
}

// "Szukaj" gives "S". An item that is not text, such as the 0 of a withdrawn one, gives an empty
// value.
rt::Value firstLetter(const rt::Value& item) {
  return item.isText() ? rt::Value(item.text().substr(0, 1)) : rt::Value();
}

// Items count from 1 as on the bar, so barItem(4) is "Dopisz" unless it was withdrawn.
rt::Value barItem(int n) {
  rt::Value* items = rt::Variables::find("AM_K");
  return items && items->isArray() ? items->array()->get(size_t(n)) : rt::Value();
}

// Whether the first page starts at the scope's first record: GO_TOP absent, not logical, or true, or
// the table at its end.
bool startAtTop() {
  rt::Value* goTop = rt::Variables::find("GO_TOP");
  if (!goTop || !goTop->isLogical() || goTop->logical()) return true;
  return workAreas().current().eof();
}

}  // namespace

void showFirstPage() {
  setListInt("PEL_STR", 0);
  CONTROL(4);
  saveMarkCells();
  computePageSize();
  // Selected again because the slot 4 callback may have left another area current.
  workAreas().select(listInt("SELS", workAreas().selected()));
  if (startAtTop()) {
    LHOME();
    return;
  }
  setListInt("IL_REK", 1);
  // The batch lasts to the end of the function, so the clearing and the redraw belong to one
  // screen update.
  term::ScreenBatch batch(scr());
  CZPOL();
  WYSCAL(-listInt("PR"), listInt("X_WP"), listInt("X_IL"));
}

namespace {

// The PGDNUP block wins over everything else. Otherwise the mere existence of the named variable
// decides, whatever its value: absent, the engine moves by itself, by one record when X_IL is 1
// and by a page otherwise; present, the PGDN_UP hook does the move. F takes the letter first, so
// that the called code can read the direction there too.
void nextOrPrevious(const char* letter, const char* variable, void (*one)(), void (*page)()) {
  listVar("F") = rt::Value(letter);
  rt::Value* pgDnUp = rt::Variables::find("PGDNUP");
  if (pgDnUp && pgDnUp->isBlock()) {
    pgDnUp->block()->call(rt::Value(letter));
  } else if (!rt::Variables::exists(variable)) {
    if (listInt("X_IL") == 1)
      one();
    else
      page();
  } else {
    callHook("PGDN_UP", rt::Value(letter));
  }
}

}  // namespace

void nextRecords() { nextOrPrevious("N", "PgDn", LDOWN, LPGDN); }
void previousRecords() { nextOrPrevious("P", "PgUp", LUP, LPGUP); }

void runRegisterAction(int n) {
  switch (n) {
    case 1:
      searchRecord();
      break;
    case 2:
      nextRecords();
      break;
    case 3:
      previousRecords();
      break;
    case 4:
      appendRecords();
      break;
    case 5:
      if (listInt("IL_REK") > 0) updateRecord();
      break;
    case 6:
      // EWIDENGR turned the highlight off before running the item; it comes back here so that the
      // user sees which record is about to be deleted.
      ZAPL_REK();
      if (listInt("IL_REK") > 0) deleteRecord();
      break;
    case 7:
      groupAction();
      break;
    case 8:
      printRegister();
      break;
    case 9:
      specialFunctions();
      break;
    default:
      break;
  }
}

namespace {

// Runs the chosen bar item; false when the engine is to end at once.
bool runItem(int item) {
  // Item 0 is leaving the bar without a choice and 10 is "Zakończ".
  if (item == 0 || item == 10) return false;
  // Append, update and delete (4 to 6) go to the built-in actions even when the register has
  // action code. For the other items the code replaces the action, and its number becomes MW_K: a
  // result of 0 ends the register once ENDEWID has run, if that leaves MW_K at 0.
  if (item < 4 || item > 6) {
    if (const rt::Value& code = listVar("FUNC_C"); code.isText()) {
      setListInt("MW_K", EVALFUNC_C(code.text()));
      return true;
    }
  }
  runRegisterAction(item);
  return true;
}

}  // namespace

void declareRegisterVariables(rt::Scope& s, int top, int left, int bottom, int right,
                              const RegisterSetup& setup) {
  s.declare("X_WP", top);
  s.declare("X_KP", left);
  s.declare("X_WK", bottom);
  s.declare("X_KK", right);
  s.declare("SELS", setup.area);
  s.declare("S_F", setup.scope);
  s.declare("E_F", setup.endCondition);
  s.declare("NT", rt::Value(setup.code));
  s.declare("RECAL", setup.reuseDeleted.isLogical() ? setup.reuseDeleted : rt::Value(true));
  s.declare("FUNC_C", setup.actionCode);
  // Anything but a number of at least 1 counts as one row per record.
  s.declare("X_LIN", setup.rowsPerRecord.isNumber() && setup.rowsPerRecord.num() >= 1 ? setup.rowsPerRecord
                                                                                      : rt::Value(1));
  // Nothing, a blank text and an empty array all mean the default keys, one per bar item in the
  // bar's order.
  rt::Value help = setup.helpKeys;
  if (help.isNil() || (help.isText() && rt::ALLTRIM(help.text()).empty()) ||
      (help.isArray() && help.array()->empty()))
    help = rt::Value(
        rt::Array::of({"_L_SZUKAJ", std::string("_L_NASTĘPN"_cp852), "_L_POPRZED", "_L_DOPISZ", "_L_AKTUALI",
                       "_L_KASUJ", "_L_GRUPA", "_L_WYDRUKU", "_L_F-SPEC", std::string("_L_ZAKOŃCZ"_cp852)}));
  s.declare("EWGRHELP", help);
  // A register of a group resuming its place switches GO_TOP off for its own run only.
  if (!rt::Variables::find("GO_TOP")) s.declare("GO_TOP", rt::Value());
  // Must not start at 0: EWIDENGR opens the bar only while MW_K differs from 0.
  s.declare("MW_K", 1);
  for (const char* name : {"PR", "IL_REK", "X_IL", "X_WKL", "PEL_STR", "MW_POCZ", "BLAD"}) s.declare(name, 0);
  s.declare("MW_ODST", 1);
  s.declare("POD_S1", "");
  s.declare("POD_S2", "");
  s.declare("WS_WYS", false);
  s.declare("F", " ");
  s.declare("WSK_REPL", false);
  s.declare("WSK_KON", true);
  const std::string& c = setup.code;
  // The position in this array is the slot number given to CONTROL: with the code "AB", slot 1 is
  // "Ds_AB" and slot 5 is "Str_AB". Inserting a name would shift the slots behind it.
  s.declare("AM_P",
            rt::Value(rt::Array::of({rt::Value("Ds_" + c), rt::Value("Szuk" + c), rt::Value("grup" + c),
                                     rt::Value("nag" + c), rt::Value("Str_" + c), rt::Value("Rp_" + c),
                                     rt::Value("Us_" + c), rt::Value("Gt_" + c), rt::Value("Sp_" + c),
                                     rt::Value("Kas_" + c)})));
  rt::ArrayRef items =
      rt::Array::of({"Szukaj", std::string("Następny"_cp852), "Poprzedni", "Dopisz", "Aktualizuj", "Kasuj",
                     "Grupa", "Wydrukuj", "F-spec", std::string("Zakończ"_cp852)});
  // Without right 4, append, update and delete become the number 0. They keep their places, so the
  // numbers of the other items stay the same, and EWIDENGR refuses an item that is not text.
  if (!USER_RIGHT(4))
    for (size_t i = 4; i <= 6; ++i) items->at(i) = rt::Value(0);
  s.declare("AM_K", rt::Value(items));
  // An area of 0 keeps the one already selected, and SELS takes its number. This comes before the
  // end condition is tried, so that the condition is evaluated with the register's table current.
  if (setup.area > 0) workAreas().select(setup.area);
  setListInt("SELS", workAreas().selected());
  // An end condition whose value is not logical lets every record through.
  if (const rt::Value& e = listVar("E_F"); !e.isText()) {
    listVar("E_F") = rt::Value(".T.");
  } else if (rt::ExpressionRef compiled = rt::compileExpression(e.text());
             compiled && !compiled->eval().isLogical()) {
    listVar("E_F") = rt::Value(".T.");
  }
}

namespace {

// One round of the bar: waits for an item with the register's keys bound; the chosen item.
int barRound() {
  // An action may set the flag through SETMWEWID; ENDEWID receives it at the end of the same
  // round, and the next round starts without it.
  groupFlag() = false;
  listVar("F") = rt::Value(" ");
  scr().setCursorShape(0);
  ZAPL_REK();
  const int row = MW_LINIA();
  scr().clear(row, 0, row, scr().maxCol());
  SETT();
  rt::Value rect =
      rt::Value(rt::Array::of({listInt("X_WP"), listInt("X_KP"), listInt("X_WK"), listInt("X_KK")}));
  int item = 0;
  // A key handler may throw while the bar waits, for instance over a missing callback. The keys
  // are released on that path too, or they would stay bound outside the bar.
  try {
    item = HACHOICE(row, listInt("MW_POCZ"), listVar("MW_ODST"), listVar("AM_K"), {}, listVar("MW_K"),
                    listVar("EWGRHELP"), rect);
  } catch (...) {
    UNSETT();
    throw;
  }
  UNSETT();
  return item;
}

// The last special function chosen, one per running register (registers nest).
std::vector<int>& specialChoices() {
  static std::vector<int> choices;
  return choices;
}

}  // namespace

// The cargo is copied in the initializer, before the body empties the shared one. Objects of this
// class must end in the reverse order of their creation, because the destructor removes the top
// entry of the choices.
RegisterRunState::RegisterRunState() : cargo_(engineCargo()) {
  engineCargo() = rt::Value();
  specialChoices().push_back(1);
}

RegisterRunState::~RegisterRunState() {
  specialChoices().pop_back();
  engineCargo() = cargo_;
}

int& lastSpecialChoice() {
  // Asked for outside a running register, it makes a bottom entry, so the reference is valid there
  // too.
  if (specialChoices().empty()) specialChoices().push_back(1);
  return specialChoices().back();
}

void commitAllAreas() {
  for (int a = 1; a <= db::WorkAreas::kAreaCount; ++a)
    if (db::Table* t = workAreas().tableIn(a)) t->commit();
}

// Returns the flag as it was before the call; without a logical argument it only reads.
bool SETMWEWID(const rt::Value& flag) {
  bool previous = groupFlag();
  if (flag.isLogical()) groupFlag() = flag.logical();
  return previous;
}

// The user's function-key texts would type into the bar (a text beginning with an item's letter would
// run that item) and F10 belongs to the redraw, so the texts give way while the bar waits.
void SETT() {
  ZER_DEF_KLAW();
  term::HotKeys& hot = keys().hotKeys();
  hot.set(term::K_MWFORWARD, moveHandler(LUP));
  hot.set(term::K_UP, moveHandler(LUP));
  hot.set(term::K_MWBACKWARD, moveHandler(LDOWN));
  hot.set(term::K_DOWN, moveHandler(LDOWN));
  hot.set(term::K_PGUP, moveHandler(LPGUP));
  hot.set(term::K_PGDN, moveHandler(LPGDN));
  hot.set(term::K_HOME, moveHandler(LHOME));
  hot.set(term::K_END, moveHandler(LEND));
  hot.set(term::K_F10, nativeBlock(ODTW_STR));
  SET_T();
}

void UNSETT() {
  // The register's handlers go before the user's texts come back; the other way round, the removal
  // could take away a text just restored to F10.
  for (int key : kRegisterKeys) keys().hotKeys().remove(key);
  UNSET_T();
  CZYT_DEF_KLAW();
}

void SECUNSETT() {
  savedRegisterKeys().clear();
  // The handlers are noted before UNSETT removes them.
  for (int key : kRegisterKeys) savedRegisterKeys().emplace_back(key, keys().hotKeys().get(key));
  UNSETT();
}

void SECSETT() {
  for (auto& [key, handler] : savedRegisterKeys()) keys().hotKeys().set(key, handler);
  savedRegisterKeys().clear();
}

// Works as a pair of calls: without an argument it binds the hook and returns the three former
// handlers in the order of kTabKeys; given that array, it puts them back. A key that had no
// handler is stored as an empty value and gets none again.
rt::Value SETTABKLAW(const rt::Value& saved) {
  constexpr int kTabKeys[] = {term::K_TAB, term::K_CTRL_F1, term::K_ALT_F1};
  term::HotKeys& hot = keys().hotKeys();
  if (saved.isArray()) {
    for (size_t i = 0; i < 3; ++i) {
      const rt::Value& h = saved.array()->get(i + 1);
      hot.set(kTabKeys[i], h.isBlock() ? h.block() : nullptr);
    }
    return {};
  }
  rt::ArrayRef previous = rt::Array::make();
  rt::BlockRef lookUp = nativeBlock([] { callHook("TABKLAW"); });
  for (int key : kTabKeys) {
    rt::BlockRef before = hot.set(key, lookUp);
    previous->add(before ? rt::Value(before) : rt::Value());
  }
  return rt::Value(previous);
}

void ODTW_STR() {
  CONTROL(5, "S");
  term::ScreenBatch batch(scr());
  CZPOL();
  WYSCAL(-listInt("PR"), listInt("X_WP"), listInt("X_IL"));
  ZAPL_REK();
}

int EVALFUNC_C(const std::string& code) {
  auto found = actionBlocks().find(code);
  if (found == actionBlocks().end()) {
    rt::Value error;
    found = actionBlocks().emplace(code, rt::S2B(rt::Value(code), rt::Value("cargo"), &error)).first;
  }
  // A text that did not compile, like a block whose result is not a number, leaves the bar item as
  // it was.
  if (!found->second.isBlock()) return listInt("MW_K");
  rt::Args args(std::vector<rt::Value>{});
  args.pushRef(engineCargo());
  rt::Value result = found->second.block()->eval(args);
  return result.isNumber() ? static_cast<int>(result.num()) : listInt("MW_K");
}

rt::Value GETSELFCARGO(const rt::Value& x) {
  // The callback runs first, so the cargo returned is the one it leaves behind.
  CONTROL(7, x);
  return engineCargo();
}

void EWIDENGR(int top, int left, int bottom, int right, const RegisterSetup& setup) {
  // Declared outside the inner block, so the caller's cargo returns only after the register's
  // scoped variables are gone.
  RegisterRunState runState;
  {
    rt::Scope scope;
    declareRegisterVariables(scope, top, left, bottom, right, setup);
    callHook("STARTEWID", {}, true);
    STARTGREWID();
    prepareListConditions();
    // The callbacks every round needs are looked up before anything is shown.
    if (requireCallbacks({1, 4, 5})) {
      try {
        showFirstPage();
        CONTROL(5, "M");
        listVar("WSK_KON") = rt::Value(true);
      } catch (const MissingCallback& missing) {
        reportMissingCallback(missing);
        // With a callback missing on the first page the bar is never opened.
        setListInt("MW_K", 0);
      }
      for (bool running = listInt("MW_K") != 0; running;) {
        try {
          int item = barRound();
          setListInt("MW_K", item);
          // WSK_KON set to false while the bar waits drops the item of this round: no hook and no
          // action runs, and the flag is set back for the next one.
          if (listVar("WSK_KON").logicalOr(true)) {
            listVar("WSK_REPL") = rt::Value(false);
            ZGAS_REK();
            if (item > 0) callHook("STARTFUN", firstLetter(barItem(item)));
            // An item that is not text is not offered, and not run either when it is chosen some
            // other way (a hook may withdraw it after it was chosen).
            const bool refused = item > 0 && !barItem(item).isText();
            // This way out skips ENDEWID and ENDFUN.
            if (!refused && !runItem(item)) break;
          } else {
            listVar("WSK_KON") = rt::Value(true);
          }
          ENDEWID(listInt("MW_K"), groupFlag());
          // MW_K is read again, since the action code or a callback may have put another item
          // there; ENDFUN gets the letter of that one.
          const int after = listInt("MW_K");
          if (after == 0) break;
          callHook("ENDFUN", firstLetter(barItem(after)));
        } catch (const MissingCallback& missing) {
          // A callback missing during a round is reported and the loop goes on with a new round,
          // unlike one missing on the first page.
          reportMissingCallback(missing);
        }
      }
    }
  }
}

}  // namespace kvor
