/*
 * Shows the records of the current work area as a scrolling list and reports how the user left it.
 * EWIDTAB declares the list's settings as named variables, lets USTAWRAMKE measure and frame the
 * window, then calls POMTAB, which draws the page and runs the key loop. The steps share their
 * state through those variables: PR is the page row of the current record, X_IL the records per
 * page, ZN the last key. Code that moves the record within the page must move PR with it.
 */
#include "kvor/registers/table_list.h"

#include <algorithm>
#include <optional>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/callbacks.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/dialog_window.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/messages.h"
#include "kvor/start/help.h"
#include "rt/collation.h"
#include "rt/cp852_literal.h"
#include "rt/expression.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "term/keys.h"
#include "term/terminal.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

db::Table& table() { return workAreas().current(); }

int rowsPerRecordOf(const rt::Value& v) {
  return v.isNumber() && v.num() >= 1 ? static_cast<int>(v.num()) : 1;
}

// The end condition a list runs with: a text whose value is not logical becomes ".T.".
rt::Value endConditionOf(const rt::Value& condition) {
  if (!condition.isText()) return rt::Value(".T.");
  rt::ExpressionRef e = rt::compileExpression(condition.text());
  if (!e) return condition;  // stays, so that the list reports it and holds nothing
  rt::Value v = e->eval();
  // The value is taken only for its type: a condition that is false for the current record is
  // still valid and keeps its text.
  return v.isLogical() ? condition : rt::Value(".T.");
}

// Counts the records of the list from the current one on, at most `limit`; the record stays.
int recordsFrom(int limit) {
  db::Table& t = table();
  const uint32_t here = t.recNo();
  int n = 0;
  while (n < limit && !t.eof() && ISE_F()) {
    ++n;
    t.skip(1);
  }
  t.goTo(here);
  return n;
}

// The typed search text written after the fixed text, or the screen under it put back when empty.
void showTypedText() {
  const rt::Value& saved = listVar("EKR90");
  const std::string fixed = listText("ZM_SS");
  const std::string typed = listText("ZM_S");
  const int row = listInt("X_WI"), column = listInt("X_KI") + 1;
  const int width = listInt("LEN_S") + static_cast<int>(fixed.size());
  if (typed.empty()) {
    // The rectangle has to be the one USTAWRAMKE saved. With LEN_S 10 and three characters of
    // fixed text it is 13 columns wide, from column X_KI + 1.
    if (saved.isText()) scr().restore(row, column, row, column + width - 1, saved.text());
    return;
  }
  scr().put(row, column, rt::PADR(fixed + typed, width), standardPair(colourVariable("C_I")));
}

void runTabKey(const rt::Value& tabBlock) {
  if (rt::Variables::exists("PodTab")) {
    rt::callRoutine("Tab_" + listText("NT"));
    return;
  }
  if (!tabBlock.isBlock()) return;
  // The order of the names is the order of the block's parameters. They go by reference, so the
  // block can change the running list's window limits and row.
  rt::Args args(std::vector<rt::Value>{});
  for (const char* name : {"X_WP", "X_KP", "X_WK", "X_KK", "S_F", "E_F", "NT", "FUN_U", "PR", "X_LIN",
                           "LEN_S", "X_KI", "EKR90", "ZM_S", "ZM_SS"})
    args.pushRef(listVar(name));
  tabBlock.block()->eval(args);
}

// One record at a time towards the clicked row, stopping at the end of the table.
void moveByOffset(int offset) {
  for (; offset > 0 && !table().eof(); --offset) LDOWN();
  for (; offset < 0; ++offset) LUP();
}

// A mouse event of the list; true when it ends the list (WYJ set).
bool listMouse(const term::Event& e) {
  const int key = e.key;
  const int top = listInt("X_WP"), left = listInt("X_KP"), bottom = listInt("X_WKL"), right = listInt("X_KK");
  if (key == mouseCode("DODMOUSEBTN", term::K_LBUTTONDOWN) ||
      key == mouseCode("DODMOUSEDBL", term::K_LDBLCLK)) {
    if (MOUSEINDOWN(e.row, e.col)) {
      LDOWN();
    } else if (MOUSEINUP(e.row, e.col)) {
      LUP();
    } else {
      moveByOffset(HITTEST(top, left, bottom, right, e.row, e.col, listInt("PR"), listInt("X_LIN", 1)));
      // A double click first moves to the clicked record, then queues Enter, so the choice goes
      // through keyLoop like one from the keyboard, user routine included.
      if (key == mouseCode("DODMOUSEDBL", term::K_LDBLCLK) &&
          MOUSEINLIST(top, left, bottom, right, e.row, e.col))
        keys().stuff(term::K_ENTER);
    }
    return false;
  }
  if (key == mouseCode("DODMOUSEDBLREV", term::K_RDBLCLK) &&
      MOUSEINLIST(top, left, bottom, right, e.row, e.col)) {
    // Ends the list as chosen at once; keyLoop returns 1 without asking the user routine.
    setListInt("WYJ", 1);
    return true;
  }
  return false;
}

// Runs one key of the list; false when the key is not one of the list's own.
bool listKey(int key, const rt::Value& help, const rt::Value& helpKey, const rt::Value& tabBlock) {
  switch (key) {
    case term::K_HOME:
      LHOME();
      return true;
    case term::K_PGDN:
      LPGDN();
      return true;
    case term::K_UP:
    case term::K_MWFORWARD:
      LUP();
      return true;
    case term::K_END:
      LEND();
      return true;
    case term::K_PGUP:
      LPGUP();
      return true;
    case term::K_DOWN:
    case term::K_MWBACKWARD:
      LDOWN();
      return true;
    case term::K_F1:
      DISPHELPTEXT(help);
      return true;
    case term::K_SH_F1:
      if (helpKey.isText() && !rt::ALLTRIM(helpKey.text()).empty()) {
        EDITHELP(helpKey);
        DISPHELPLINE(GETHELPITEM(helpKey));
      }
      return true;
    case term::K_TAB:
    case term::K_ALT_F1:
      runTabKey(tabBlock);
      return true;
    default:
      return false;
  }
}

// Returns 1 for chosen and 0 for cancelled. With a user routine, Enter and Esc end nothing by
// themselves: its answer 0 or 1 does, and any other answer, or one that is no number, keeps the
// list running.
int keyLoop(const rt::Value& help, const rt::Value& helpKey, const rt::Value& tabBlock) {
  const std::string routineText = listText("FUN_U");
  // POMTAB appends "(Pr)" to the routine's name, so that text alone means no routine was named.
  const rt::ExpressionRef routine = routineText == "(Pr)" ? nullptr : rt::compileOrRaise(routineText);
  term::Event last;
  for (;;) {
    if (last.key != term::K_MOUSEMOVE) ZAPL_REK();
    last = keys().waitEvent(0);
    listVar("ZN") = rt::Value(last.key);
    if (last.key != term::K_MOUSEMOVE) ZGAS_REK();
    setListInt("WYJ", 2);
    if (term::isMouseKey(last.key)) {
      if (listMouse(last)) return 1;
    } else {
      listKey(last.key, help, helpKey, tabBlock);
    }
    if (routine) {
      rt::Value result = routine->eval();
      int answer = result.isNumber() ? static_cast<int>(result.num()) : 2;
      if (answer == 0 || answer == 1) return answer;
    } else if (last.key == term::K_ENTER) {
      return 1;
    } else if (last.key == term::K_ESC) {
      return 0;
    }
  }
}

}  // namespace

// Works on the list's variables and leaves its results there, so the caller must read the window
// limits and PR from them afterwards. On false the record is back where it was.
bool USTAWRAMKE() {
  db::Table& t = table();
  const uint32_t old = t.recNo();
  // A current record outside the list is exchanged for the first one of the scope; if that fails
  // too, the test below reports the empty list.
  if (t.eof() || !ISE_F()) {
    if (!SCOPEHOME(listVar("S_F")) || !ISE_F()) t.goTo(old);
  }
  computePageSize();
  setListInt("IL_REK", 1);
  const int top = listInt("X_WP"), left = listInt("X_KP"), right = listInt("X_KK");
  const int lines = std::max(listInt("X_LIN", 1), 1);
  if (t.eof() || !ISE_F()) {
    UWAGA("Brak pozycji.");
    t.goTo(old);
    return false;
  }
  const bool framed = !listVar("F_RAM").isLogical() || listVar("F_RAM").logical();
  if (framed) {
    const uint32_t here = t.recNo();
    SCOPEHOME(listVar("S_F"));
    int count = recordsFrom(listInt("X_IL"));
    t.goTo(here);
    if (count > 0 && count < listInt("X_IL")) {
      setListInt("X_IL", count);
      // Three records of two rows each from row 5 end at 5 + 3 * 2 - 1 = 10.
      setListInt("X_WK", top + count * lines - 1);
      setListInt("X_WKL", top + count * lines - 1);
    }
  }
  const int bottom = listInt("X_WK");
  term::ScreenBatch batch(scr());
  scr().clear(top, left, bottom, right);
  const std::string heading = listText("NAGL");
  if (!heading.empty()) {
    scr().clear(top - 1, left, top - 1, right);
    scr().put(top - 1, left, heading);
  }
  // The heading takes the row above the list, so with the list at row 5 the frame starts at row 3
  // with a heading and at row 4 without.
  if (framed) scr().box(top - (heading.empty() ? 1 : 2), left - 1, bottom + 1, right + 1, term::kFrameSingle);
  if (listVar("FL_SZ").isLogical() && listVar("FL_SZ").logical()) {
    // The typed text goes just below the last record: from row 5, three records of two rows give
    // row 11. In a shrunken framed list that is the lower edge, so the saving must come after the
    // box is drawn.
    setListInt("X_WI", top + listInt("X_IL") * lines);
    const int width = listInt("LEN_S") + static_cast<int>(listText("ZM_SS").size());
    const int row = listInt("X_WI"), column = listInt("X_KI") + 1;
    listVar("EKR90") = rt::Value(scr().save(row, column, row, column + std::max(width, 1) - 1));
  }
  int following = recordsFrom(listInt("X_IL"));
  // Near the end of the list the current record is set lower, so that the last one fills the last
  // row. With X_IL 10 and four records left, PR is 6 and they take rows 6 to 9.
  setListInt("PR", following >= listInt("X_IL") ? 0 : listInt("X_IL") - following);
  return true;
}

// Declares its own window, row and page variables over the caller's, so its changes to PR or X_IL
// stay inside this call. LEN_S, X_KI, X_WI and EKR90 are not among them: SZUKLIT finds those in
// EWIDTAB's scope.
int POMTAB(int top, int left, int bottom, int right, const rt::Value& scope, const rt::Value& endCondition,
           const std::string& code, const rt::Value& userRoutine, const rt::Value& firstRow,
           const rt::Value& rowsPerRecord, const rt::Value& helpKey, const rt::Value& tabBlock) {
  const std::string screen = scr().save(0, 0, scr().maxRow(), scr().maxCol());
  const rt::Value help = GETHELPITEM(helpKey);
  rt::Value savedCargo = engineCargo();
  engineCargo() = rt::Value();
  int result = 0;
  {
    rt::Scope scoped;
    scoped.declare("X_WP", top);
    scoped.declare("X_KP", left);
    scoped.declare("X_WK", bottom);
    scoped.declare("X_KK", right);
    scoped.declare("S_F", scope);
    scoped.declare("E_F", endConditionOf(endCondition));
    scoped.declare("NT", rt::Value(code));
    std::string routine = userRoutine.isText() ? rt::ALLTRIM(userRoutine.text()) : "";
    scoped.declare("FUN_U", rt::Value(routine + "(Pr)"));
    scoped.declare("PR", firstRow.isNumber() ? firstRow : rt::Value(0));
    scoped.declare("X_LIN", rowsPerRecordOf(rowsPerRecord));
    for (const char* name : {"X_IL", "X_WKL", "PEL_STR", "IL_REK", "WYJ", "ZN"}) scoped.declare(name, 0);
    scoped.declare("POD_S1", "");
    scoped.declare("POD_S2", "");
    scoped.declare("WS_WYS", false);
    scoped.declare("ZM_S", "");
    // The row is drawn by a routine found by name: code "SEARCH_" gives "Ds_SEARCH_".
    scoped.declare("AM_P", rt::Value(rt::Array::of({rt::Value("Ds_" + code)})));
    prepareListConditions();
    saveMarkCells();
    computePageSize();
    setListInt("IL_REK", 1);
    setListInt("PEL_STR", 0);
    try {
      if (!table().eof() && ISE_F()) {
        term::ScreenBatch batch(scr());
        CZPOL();
        WYSCAL(-listInt("PR"), top, listInt("X_IL"));
      } else {
        LHOME();
      }
      DISPHELPLINE(help);
      result = keyLoop(help, helpKey, tabBlock);
    } catch (const MissingCallback& missing) {
      reportMissingCallback(missing);
      result = 0;
    }
    setListInt("WYJ", result);
  }
  scr().restore(0, 0, scr().maxRow(), scr().maxCol(), screen);
  engineCargo() = savedCargo;
  return result;
}

int EWIDTAB(int top, int left, int bottom, int right, const rt::Value& scope, const rt::Value& endCondition,
            const std::string& code, const ListOptions& o) {
  std::optional<rt::Scope> scoped(std::in_place);
  const bool own = o.ownWindow;
  // The hint line, the box and the page are drawn before the key loop keeps the screen, so the
  // screen under the list is kept here; its own window takes all of it away by closing.
  const std::string under = own ? std::string() : scr().save(0, 0, scr().maxRow(), scr().maxCol());
  const int headingRows = o.heading.isText() && !o.heading.text().empty() ? 1 : 0;
  if (own) {
    // The list's own window holds the frame around it; inside it the list starts at its first row.
    DLGALERTPROLOG(top - 1 - headingRows, left - 1, bottom - top + 2 + headingRows, right - left + 2,
                   colourVariable("C_S"), false);
    // Changes screen coordinates to the window's own; bottom and right go first because they need
    // the old top and left. Rows 5 to 14 and columns 10 to 40 with a heading become rows 2 to 11
    // and columns 1 to 31.
    bottom -= top - 1 - headingRows;
    right -= left - 1;
    top = 1 + headingRows;
    left = 1;
  }
  const bool search = o.letterSearch.isLogical() && o.letterSearch.logical();
  scoped->declare("X_WP", top);
  scoped->declare("X_KP", left);
  scoped->declare("X_WK", bottom);
  scoped->declare("X_KK", right);
  scoped->declare("S_F", scope);
  scoped->declare("E_F", endConditionOf(endCondition));
  scoped->declare("NT", rt::Value(code));
  scoped->declare("X_LIN", rowsPerRecordOf(o.rowsPerRecord));
  scoped->declare("WS_WYS", false);
  scoped->declare("FL_SZ", search);
  scoped->declare("FUN_U", o.userRoutine.isText() ? o.userRoutine : rt::Value(search ? "Szuklit" : ""));
  scoped->declare("PR", o.firstRow.isNumber() ? o.firstRow : rt::Value(0));
  scoped->declare("F_RAM", o.frame.isLogical() ? o.frame : rt::Value(true));
  scoped->declare("NAGL", o.heading.isText() ? o.heading : rt::Value(""));
  scoped->declare("MEN", o.hint.isLogical() ? o.hint : rt::Value(false));
  scoped->declare("LEN_S", o.searchLength.isNumber() ? o.searchLength : rt::Value(10));
  scoped->declare("X_KI", o.searchColumn.isNumber() ? o.searchColumn : rt::Value(left));
  for (const char* name : {"X_IL", "X_WKL", "PEL_STR", "IL_REK", "X_WI", "WYJ", "ZN"})
    scoped->declare(name, 0);
  scoped->declare("EKR90", rt::Value());
  scoped->declare("ZM_S", "");
  scoped->declare("POD_S1", "");
  scoped->declare("POD_S2", "");
  scoped->declare("AM_P", rt::Value(rt::Array::of({rt::Value("Ds_" + code)})));
  prepareListConditions();
  if (listVar("MEN").logical()) {
    const int row = MW_LINIA();
    scr().clear(row, 0, row, scr().maxCol());
    scr().put(
        row, 0,
        std::string("Strzałki, Home, End, PgUp ,PgDn - przeglądanie    Esc - koniec przeglądania"_cp852));
  }
  int result = 0;
  if (USTAWRAMKE()) {
    // The values come from the variables, not the parameters, because USTAWRAMKE may have shrunk
    // the window and has set PR.
    result = POMTAB(listInt("X_WP"), listInt("X_KP"), listInt("X_WK"), listInt("X_KK"), listVar("S_F"),
                    listVar("E_F"), code, listVar("FUN_U"), listVar("PR"), listVar("X_LIN"), o.helpKey,
                    o.tabBlock);
    if (search && listVar("EKR90").isText()) {
      const int row = listInt("X_WI"), column = listInt("X_KI") + 1;
      const int width = std::max(listInt("LEN_S") + static_cast<int>(listText("ZM_SS").size()), 1);
      scr().restore(row, column, row, column + width - 1, listVar("EKR90").text());
    }
  }
  scoped.reset();
  if (own)
    DLGALERTEPILOG();
  else
    scr().restore(0, 0, scr().maxRow(), scr().maxCol(), under);
  return result;
}

// Called by keyLoop after the key has had its normal effect. Letters gather in ZM_S, and the
// record whose key begins with the scope's prefix plus that text is looked for on the page first,
// then in the index.
int SZUKLIT() {
  const int key = listInt("ZN");
  if (key == term::K_ENTER) return 1;
  if (key == term::K_ESC) return 0;
  std::string typed = listText("ZM_S");
  switch (key) {
    // The move has already been made, so the typed text no longer describes the current record and
    // is dropped.
    case term::K_HOME:
    case term::K_PGDN:
    case term::K_UP:
    case term::K_END:
    case term::K_PGUP:
    case term::K_DOWN:
      listVar("ZM_S") = rt::Value("");
      showTypedText();
      return 2;
    default:
      break;
  }
  if (key == term::K_BS) {
    if (!typed.empty()) typed.pop_back();
  } else if (key >= 32 && key <= 228) {
    if (static_cast<int>(typed.size()) >= listInt("LEN_S")) return 2;
    std::string c(1, static_cast<char>(key));
    // A logical variable UPPER, true or false, keeps letters as typed; otherwise they become
    // capitals.
    typed += rt::Variables::type("UPPER") == 'L' ? c : rt::UPPER(c);
  } else {
    return 2;
  }
  listVar("ZM_S") = rt::Value(typed);
  showTypedText();
  if (typed.empty()) return 2;

  rt::Value prefix = scopeValue(listVar("S_F"));
  const std::string wanted = (prefix.isText() ? prefix.text() : "") + typed;
  db::Table& t = table();
  const uint32_t start = t.recNo();
  const int startRow = listInt("PR"), perPage = listInt("X_IL");
  auto keyOrder = [&] {
    std::string key = workAreas().orders().at().key().evaluate();
    // Only as much of the key as is wanted gets compared, so "NOWAK" and "NOWIK" both give 0 for
    // "NOW".
    return rt::collate(key.substr(0, wanted.size()), wanted);
  };
  // The rows already on the page are looked at before the index is asked.
  int row = startRow;
  int order = keyOrder();
  // Row and record move together. Going up from PAN over NOWIK and NOWAK, "NOW" stops at NOWIK,
  // the nearest match and not the first.
  while (order > 0 && row > 0) {
    t.skip(-1);
    --row;
    order = keyOrder();
  }
  while (order < 0 && row < perPage - 1) {
    t.skip(1);
    if (t.eof() || !ISE_F()) {
      // Steps back onto the list's last record; order is still below 0, so the index is asked
      // next.
      t.skip(-1);
      break;
    }
    ++row;
    order = keyOrder();
  }
  if (order == 0 && ISE_F()) {
    // The match is already on the page, so only PR changes and nothing is redrawn.
    setListInt("PR", row);
    return 2;
  }
  setListInt("PR", startRow);
  if (workAreas().orders().seek(rt::Value(wanted), false) && ISE_F()) {
    term::ScreenBatch batch(scr());
    CZPOL();
    WYSCAL(-listInt("PR"), listInt("X_WP"), perPage);
    return 2;
  }
  term::terminal().tone(100, 1);
  // No key begins with the text, so its last letter is taken back and the record returns to the
  // start, since the walk and the seek both moved it.
  typed.pop_back();
  listVar("ZM_S") = rt::Value(typed);
  showTypedText();
  t.goTo(start);
  return 2;
}

}  // namespace kvor
