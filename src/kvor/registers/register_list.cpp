/*
 * Shows one page of a table as a list and moves the highlight through it. The table's current
 * record and the zero-based row PR belong together, so a move has to keep both in step; it then
 * leaves the page as it is, scrolls it by one record or has WYSCAL draw it again. ISE_F decides
 * whether a record belongs to the list. computePageSize must have set X_IL and X_WKL, and
 * saveMarkCells must have kept the cells under the marks, before drawing starts. ZGAS_REK has to
 * run before a move and ZAPL_REK after it, as both find the row from PR.
 */
#include "kvor/registers/register_list.h"

#include <algorithm>
#include <unordered_map>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/callbacks.h"
#include "kvor/registers/list_variables.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/messages.h"
#include "kvor/start/help.h"
#include "rt/compare.h"
#include "rt/cp852_literal.h"
#include "rt/expression.h"
#include "rt/strings.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;

// What a move above the first record of the list says.
const auto& kTopOfTable = "Początek zbioru."_cp852;

namespace {

db::Table& table() { return workAreas().current(); }

// Compiled scope and condition texts of the running lists; nullptr for a text that did not compile.
std::unordered_map<std::string, rt::ExpressionRef>& compiledTexts() {
  static std::unordered_map<std::string, rt::ExpressionRef> texts;
  return texts;
}

// The returned pointer belongs to the map, so it must not be kept across prepareListConditions,
// which empties the map.
const rt::Expression* listExpression(const std::string& text) {
  auto found = compiledTexts().find(text);
  if (found != compiledTexts().end()) return found->second.get();
  rt::ErrorRef error;
  rt::ExpressionRef compiled = rt::compileExpression(text, rt::ExprMode::Program, &error);
  // A failed compilation is stored too, as nullptr, so the message below appears once for a text
  // and not again for every record tested.
  compiledTexts().emplace(text, compiled);
  if (!compiled) UWAGA(std::string("Błędny warunek listy: "_cp852) + text);
  return compiled.get();
}

bool blank(const rt::Value& v) { return v.isNil() || (v.isText() && rt::ALLTRIM(v.text()).empty()); }

bool hasOrder() {
  int area = workAreas().selected();
  return workAreas().used(area) && workAreas().orders(area).count() > 0;
}

std::string currentKey() {
  if (!hasOrder() || table().eof()) return {};
  return workAreas().orders().at().key().evaluate();
}

// Skips and tells whether the table is still on a record of the list.
bool skipInList(long n) {
  // The table stays where the skip left it even when the result is false; a caller that wants the
  // old record must go back itself.
  db::Table& t = table();
  t.skip(n);
  if (n < 0 && t.bof()) return false;
  return !t.eof() && ISE_F();
}

void drawRow(int row, const char* mode = "S") { CONTROL(1, row, mode, false); }

int markColumn() { return listInt("X_KK") + 1; }

}  // namespace

// A row of 0 or more is remembered, a negative one only asks for the last remembered row, as
// MOUSEINESC does.
int MW_LINIA(int row) {
  static int current = 0;
  if (row >= 0) current = row;
  return current;
}

void prepareListConditions() {
  // Texts of other lists go as well; listExpression compiles them again when they are next needed.
  compiledTexts().clear();
  for (const char* name : {"S_F", "E_F"}) {
    std::string text = listText(name);
    if (!rt::ALLTRIM(text).empty()) listExpression(text);
  }
}

rt::Value scopeValue(const rt::Value& scope) {
  if (scope.isBlock()) return scope.block()->call();
  if (scope.isText() && !blank(scope)) {
    if (const rt::Expression* e = listExpression(scope.text())) return e->eval();
  }
  return {};
}

bool ISINSCOPE(const rt::Value& scope) {
  // A blank scope answers true before the end of the table is looked at, so callers test eof
  // themselves.
  if (blank(scope)) return true;
  if (scope.isText() && !listExpression(scope.text())) return false;
  if (table().eof() || table().deleted()) return false;
  rt::Value wanted = scopeValue(scope);
  if (wanted.isText()) return rt::textEquals(currentKey(), wanted.text(), false);
  if (!hasOrder() || wanted.isNil()) return false;
  // The key as the order compiled it: a key read from the index file is outside text.
  rt::Value key = workAreas().orders().at().key().value();
  return key.isNil() ? false : rt::valuesEqual(key, wanted, false);
}

// A block in S_F decides alone. Otherwise only the text in E_F counts, and a scope text in S_F is
// not looked at. A blank E_F or a result that is not logical accepts the record; a text that does
// not compile rejects it.
bool ISE_F() {
  const rt::Value& scope = listVar("S_F");
  if (scope.isBlock()) return ISINSCOPE(scope);
  const rt::Value& condition = listVar("E_F");
  if (!condition.isText() || blank(condition)) return true;
  const rt::Expression* e = listExpression(condition.text());
  if (!e) return false;
  rt::Value v = e->eval();
  return !v.isLogical() || v.logical();
}

bool SCOPEHOME(const rt::Value& scope) {
  db::Table& t = table();
  if (blank(scope)) {
    t.goTop();
  } else if (scope.isText() && !listExpression(scope.text())) {
    // A scope that does not compile holds nothing.
    t.goBottom();
    // One step past the last record brings the table to its end, so the result is false as for an
    // empty scope.
    if (!t.eof()) t.skip(1);
  } else if (!hasOrder()) {
    t.goTop();
  } else {
    workAreas().orders().seek(scopeValue(scope), false);
  }
  return !t.eof();
}

void computePageSize() {
  int lines = std::max(listInt("X_LIN", 1), 1);
  int rows = listInt("X_WK") - listInt("X_WP") + 1;
  // With X_WP 4, X_WK 20 and three lines a record, 17 rows hold 5 whole records and X_WKL becomes
  // 4 + 15 - 1 = 18; the last two rows hold no record.
  int perPage = std::max(rows / lines, 1);
  setListInt("X_IL", perPage);
  setListInt("X_WKL", listInt("X_WP") + perPage * lines - 1);
}

// Has to run before a mark is drawn, or the mark itself would be saved and later put back.
void saveMarkCells() {
  int column = markColumn();
  listVar("POD_S1") = rt::Value(scr().save(listInt("X_WP"), column, listInt("X_WP"), column));
  listVar("POD_S2") = rt::Value(scr().save(listInt("X_WK"), column, listInt("X_WK"), column));
}

static void showMark(int row, const char* mark, const char* savedName, bool on) {
  int column = markColumn();
  if (on) {
    scr().put(row, column, mark, standardPair(colourVariable("C_I")));
  } else if (const rt::Value& saved = listVar(savedName); saved.isText()) {
    scr().restore(row, column, row, column, saved.text());
  }
}

void showUpMark(bool on) { showMark(listInt("X_WP"), "«"_cp852, "POD_S1", on); }
void showDownMark(bool on) { showMark(listInt("X_WK"), "»"_cp852, "POD_S2", on); }

void CZPOL() { scr().clear(listInt("X_WP"), listInt("X_KP"), listInt("X_WK"), listInt("X_KK")); }

// Draws up to count records from firstRow down, beginning skip records away from the current one,
// and ends on the record it was called with.
void WYSCAL(int skip, int firstRow, int count) {
  db::Table& t = table();
  const uint32_t remembered = t.recNo();
  const int top = listInt("X_WP"), lines = std::max(listInt("X_LIN", 1), 1);
  term::ScreenBatch batch(scr());
  if (skip != 0 && !skipInList(skip)) {
    t.goTo(remembered);
    // Too few records lie above, so the page begins with the current record, which is then on row
    // 0.
    setListInt("PR", 0);
  }
  if (firstRow == top && listInt("X_WK") > top) {
    t.skip(-1);
    bool atBeginning = t.bof();
    showUpMark(!atBeginning && ISE_F());
    // At the beginning of the table the backward skip has not left the first record, so a step
    // forward would lose it.
    if (!atBeginning) t.skip(1);
  }
  int drawn = 0;
  for (int n = 1; n <= count && !t.eof() && ISE_F(); ++n) {
    drawRow(firstRow + (n - 1) * lines);
    ++drawn;
    t.skip(1);
  }
  // Only a drawing that reaches the foot of the page can tell how full it is. With X_WP 4, three
  // lines a record, firstRow 10 and 2 records drawn, PEL_STR is (10 - 4) / 3 + 2 = 4.
  if (firstRow + count * lines > listInt("X_WKL")) setListInt("PEL_STR", (firstRow - top) / lines + drawn);
  // The loop has stopped on the first record not drawn, and that one decides the mark below.
  if (listInt("X_IL") > 1) showDownMark(!t.eof() && ISE_F());
  t.goTo(remembered);
}

// Whether a record of the list follows the current one; the record does not move.
static bool recordFollows() {
  db::Table& t = table();
  uint32_t here = t.recNo();
  bool follows = skipInList(1);
  t.goTo(here);
  return follows;
}

static bool recordPrecedes() {
  db::Table& t = table();
  uint32_t here = t.recNo();
  bool precedes = skipInList(-1);
  t.goTo(here);
  return precedes;
}

void LDOWN() {
  db::Table& t = table();
  if (!skipInList(1)) {
    UWAGA("Koniec zbioru.");
    t.skip(-1);
    return;
  }
  const int perPage = listInt("X_IL"), lines = std::max(listInt("X_LIN", 1), 1);
  int row = listInt("PR") + 1;
  // Inside the page only PR changes; nothing is drawn until the highlight stands on the last row.
  if (row <= perPage - 1) {
    setListInt("PR", row);
    return;
  }
  setListInt("PR", perPage - 1);
  term::ScreenBatch batch(scr());
  if (perPage > 1) scr().scroll(listInt("X_WP"), listInt("X_KP"), listInt("X_WKL"), listInt("X_KK"), lines);
  drawRow(listInt("X_WP") + (perPage - 1) * lines);
  if (perPage > 1) {
    // The record just scrolled off the top lies above the page, so this mark needs no test.
    showUpMark(true);
    showDownMark(recordFollows());
  }
}

void LUP() {
  db::Table& t = table();
  t.skip(-1);
  if (t.bof()) {
    UWAGA(std::string(kTopOfTable));
    return;
  }
  if (!ISE_F()) {
    UWAGA(std::string(kTopOfTable));
    // Here the skip did move, onto a record outside the list, so it is undone; at the beginning of
    // the table above there is nothing to undo.
    t.skip(1);
    return;
  }
  int row = listInt("PR") - 1;
  if (row >= 0) {
    setListInt("PR", row);
    return;
  }
  const int perPage = listInt("X_IL"), lines = std::max(listInt("X_LIN", 1), 1);
  setListInt("PR", 0);
  term::ScreenBatch batch(scr());
  if (perPage > 1) scr().scroll(listInt("X_WP"), listInt("X_KP"), listInt("X_WKL"), listInt("X_KK"), -lines);
  drawRow(listInt("X_WP"));
  if (perPage > 1) {
    // A full page has just pushed its last record off the bottom. The test needs the old PEL_STR:
    // with 9 of 10 rows filled nothing is pushed off, though the count becomes 10 below.
    if (listInt("PEL_STR") >= perPage) showDownMark(true);
    showUpMark(recordPrecedes());
  }
  setListInt("PEL_STR", std::min(listInt("PEL_STR") + 1, perPage));
}

// The page drawn again from its top row with the current record on row `row`.
static void redrawPageAt(int row) {
  term::ScreenBatch batch(scr());
  CZPOL();
  setListInt("PR", row);
  // PR records above the current one is the top of the page. WYSCAL sets PR to 0 if there are not
  // that many.
  WYSCAL(-listInt("PR"), listInt("X_WP"), listInt("X_IL"));
}

void LPGDN() {
  db::Table& t = table();
  const uint32_t start = t.recNo();
  const int perPage = listInt("X_IL");
  auto pastEnd = [&] {
    UWAGA("Koniec zbioru.");
    // LEND counts from PR, so the table must be back on the record that PR belongs to.
    t.goTo(start);
    LEND();
  };
  if (perPage == 1) {
    // A page of one record moves by 15 records instead of by a page.
    if (!skipInList(15)) return pastEnd();
    redrawPageAt(0);
    return;
  }
  const int row = listInt("PR");
  if (row != perPage - 1) {
    // The first press only goes to the bottom row: from row 3 of 10 it skips 6 records and draws
    // no page.
    if (!skipInList(perPage - 1 - row)) return pastEnd();
    setListInt("PR", perPage - 1);
    return;
  }
  // One record less than a page, so the old bottom record becomes the new top one.
  if (!skipInList(perPage - 1)) return pastEnd();
  redrawPageAt(perPage - 1);
}

void LPGUP() {
  db::Table& t = table();
  const int perPage = listInt("X_IL");
  auto pastBeginning = [&] {
    UWAGA(std::string(kTopOfTable));
    LHOME();
  };
  if (perPage == 1) {
    if (!skipInList(-15)) return pastBeginning();
    redrawPageAt(0);
    return;
  }
  const int row = listInt("PR");
  if (row != 0) {
    // The records above on the page are already known to be in the list, so no test is needed.
    t.skip(-row);
    setListInt("PR", 0);
    return;
  }
  // The old top record ends up on the bottom row of the new page.
  if (!skipInList(-(perPage - 1))) return pastBeginning();
  redrawPageAt(0);
  setListInt("PEL_STR", perPage);
}

void LHOME() {
  setListInt("PR", 0);
  setListInt("IL_REK", 1);
  // IL_REK tells whether there is a current record: 0 makes ZGAS_REK do nothing and B_STRDEL draw
  // nothing.
  if (!SCOPEHOME(listVar("S_F"))) setListInt("IL_REK", 0);
  term::ScreenBatch batch(scr());
  CZPOL();
  WYSCAL(0, listInt("X_WP"), listInt("X_IL"));
}

void LEND() {
  db::Table& t = table();
  const int perPage = listInt("X_IL");
  if (blank(listVar("S_F"))) {
    t.goBottom();
    redrawPageAt(perPage - 1);
    return;
  }
  // Jumps of 100, 10 and 1 records find the scope's end without a step per record.
  int passed = 0;
  // With 237 records still to come, jumps of 2, 3 and 7 plus one failed try of each size make 15
  // skips. This relies on the list lying in one unbroken run in the current order, since records
  // jumped over are not tested.
  for (int jump : {100, 10, 1}) {
    for (;;) {
      uint32_t here = t.recNo();
      if (!skipInList(jump)) {
        t.goTo(here);
        break;
      }
      passed += jump;
    }
  }
  // From row 3 of a 10-record page with 4 records passed, the last record goes to row 7; with more
  // than 6 it goes to the bottom row.
  redrawPageAt(std::min(perPage - 1, listInt("PR") + passed));
}

void WYSW_STR(long record) {
  db::Table& t = table();
  const int perPage = listInt("X_IL");
  t.goTo(static_cast<uint32_t>(record));
  // With enough records above, the wanted record goes to the bottom row. WYSCAL returns to the top
  // record, so PR and the record are set after it.
  if (perPage == 1 || skipInList(-(perPage - 1))) {
    term::ScreenBatch batch(scr());
    CZPOL();
    WYSCAL(0, listInt("X_WP"), perPage);
    setListInt("PR", perPage - 1);
    t.goTo(static_cast<uint32_t>(record));
    return;
  }
  // Too few records lie above, so the record is looked for from the start of the list, and the
  // first record is taken if it is not found.
  LHOME();
  const uint32_t first = t.recNo();
  int row = 0;
  while (!t.eof() && ISE_F() && static_cast<long>(t.recNo()) != record) {
    t.skip(1);
    ++row;
  }
  if (!t.eof() && ISE_F()) {
    setListInt("PR", row);
  } else {
    t.goTo(first);
    setListInt("PR", 0);
  }
}

void B_STRDEL(long next) {
  db::Table& t = table();
  const int lines = std::max(listInt("X_LIN", 1), 1);
  int row = listInt("PR");
  term::ScreenBatch batch(scr());
  scr().clear(listInt("X_WP") + row * lines, listInt("X_KP"), listInt("X_WK"), listInt("X_KK"));
  t.goTo(static_cast<uint32_t>(next));
  // When no list record follows the removed one, the highlight goes to the record before it, one
  // row up unless already on row 0. Without such a record the list is empty.
  if (t.eof() || !ISE_F()) {
    if (!skipInList(-1)) {
      row = 0;
      setListInt("IL_REK", 0);
    } else if (row > 0) {
      --row;
    }
  }
  setListInt("PR", row);
  // Rows above the highlight are still right, so only the rest is drawn: from row 4 of 10, at most
  // 6 records.
  if (listInt("IL_REK") > 0) WYSCAL(0, listInt("X_WP") + row * lines, listInt("X_IL") - row);
}

int MOUSEINLIST(int top, int left, int bottom, int right, int row, int column) {
  if (row < top || row > bottom || column < left || column > right) return 0;
  return row - top + 1;
}

// The result is the number of records from the current one to the click, negative above it; 0
// means the current record or a click outside. With two lines a record and currentRow 3, the
// fourth line gives offset 4 - 6 - 1 = -3 and so -2, where plain division would give -1.
int HITTEST(int top, int left, int bottom, int right, int row, int column, int currentRow,
            int rowsPerRecord) {
  int inside = MOUSEINLIST(top, left, bottom, right, row, column);
  if (inside == 0) return 0;
  int lines = std::max(rowsPerRecord, 1);
  int offset = inside - lines * currentRow - 1;
  // Whole part rounded down, also for clicks above the current record.
  return offset >= 0 ? offset / lines : -((-offset + lines - 1) / lines);
}

// Negative mark coordinates stand for the cell where showDownMark draws.
bool MOUSEINDOWN(int row, int column, int markRow, int markColumn) {
  if (markRow < 0) markRow = listInt("X_WK");
  if (markColumn < 0) markColumn = listInt("X_KK") + 1;
  return row == markRow && column == markColumn;
}

// Negative mark coordinates stand for the cell where showUpMark draws.
bool MOUSEINUP(int row, int column, int markRow, int markColumn) {
  if (markRow < 0) markRow = listInt("X_WP");
  if (markColumn < 0) markColumn = listInt("X_KK") + 1;
  return row == markRow && column == markColumn;
}

bool MOUSEINESC(int row, int column) { return row == MW_LINIA(-1) && column >= 1 && column <= 29; }

void ZAPL_REK() {
  db::Table& t = table();
  if (t.bof()) t.goTop();
  if (!t.eof() && ISE_F()) {
    setListInt("IL_REK", 1);
    const int row = listInt("X_WP") + listInt("PR") * std::max(listInt("X_LIN", 1), 1);
    std::string previous = scr().setColour(colourVariable("C_1"));
    // WS_WYS is true only while the highlighted row is drawn, so it must be set back before any
    // other row is.
    listVar("WS_WYS") = rt::Value(true);
    if (listInt("X_IL") > 1) scr().put(row, listInt("X_KP"), ">");
    CONTROL(1, row, "Z", true);
    scr().setColour(previous);
    listVar("WS_WYS") = rt::Value(false);
    return;
  }
  rt::Value* names = rt::Variables::find("AM_P");
  // CONTROL(4) is called for an empty list only when AM_P has a fourth element.
  if (names && names->isArray() && names->array()->size() >= 4) CONTROL(4);
  setListInt("IL_REK", 0);
}

// Draws the current record plainly on row PR, so both must still be those ZAPL_REK highlighted. A
// page of one record has no ">" to take off.
void ZGAS_REK() {
  if (listInt("IL_REK") <= 0 || listInt("X_IL") <= 1) return;
  const int row = listInt("X_WP") + listInt("PR") * std::max(listInt("X_LIN", 1), 1);
  scr().put(row, listInt("X_KP"), " ");
  CONTROL(1, row, "Z", false);
}

// The fallback also serves when the variable holds something other than a number.
int mouseCode(const char* name, int fallback) {
  rt::Value v = rt::Variables::get(name);
  return v.isNumber() ? static_cast<int>(v.num()) : fallback;
}

}  // namespace kvor
