// The run of the form engine: the two parts in their windows, the moves within a part's scope, the
// highlight and the scroll marks, the part switch, and the action loop.
#include <algorithm>
#include <cmath>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/action_line.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/form_engine.h"
#include "kvor/registers/form_state.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_groups.h"
#include "kvor/registers/register_list.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "kvor/start/help.h"
#include "rt/compare.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace form {

namespace {

const auto& kEndOfTable = "Koniec zbioru.";
const auto& kStartOfTable = "Początek zbioru."_cp852;

// Raised by the exit operation: the run ends where it stands.
struct FormBreak {};

db::Table& table() { return workAreas().current(); }

// A missing or non-numeric value gives the fallback; a fraction is cut toward zero by the cast.
int number(const rt::Value& v, int fallback) { return v.isNumber() ? static_cast<int>(v.num()) : fallback; }

bool hasOrder() {
  const int area = workAreas().selected();
  return workAreas().used(area) && workAreas().orders(area).count() > 0;
}

// Leaves the table past its last record, so that eof() tells callers the scope holds nothing. The
// test before the skip covers a table where goBottom() already ends at eof.
void goEnd() {
  db::Table& t = table();
  t.goBottom();
  if (!t.eof()) t.skip(1);
}

// A scope that is not a block gives an empty value, which F_ISINSCOPE takes as no limit.
rt::Value scopeResult(const rt::Value& scope) {
  return scope.isBlock() ? scope.block()->call() : rt::Value();
}

// Blank text is no prefix: a scope that returns "" covers the whole table.
bool prefixScope(const rt::Value& value) { return value.isText() && !rt::ALLTRIM(value.text()).empty(); }

// Leaves the selection as it was when the part has no area or its area is not in use.
void selectActive() {
  if (activePart().area > 0 && workAreas().used(activePart().area)) workAreas().select(activePart().area);
}

// Parts that fail this test show one record, redrawn in place, without the ">" sign, scrolling or
// scroll marks.
bool multiRow(const Part& p) { return p.lines > 0 && p.rows > 1; }

}  // namespace

rt::Value member(const rt::Value& field, size_t i) {
  return field.isArray() ? field.array()->get(i) : rt::Value();
}

bool displayed(const rt::Value& field) {
  const rt::Value c = member(field, 7);
  return c.isNumber() && c.num() > 0;
}

// Writes into the given array itself: element 8 of a field names the table column and element 1
// takes its value. A field without a name, or with one the table lacks, keeps its old value.
void readValues(rt::Value& fields) {
  if (!fields.isArray() || !workAreas().used()) return;
  db::Table& t = table();
  for (rt::Value& f : fields.array()->items()) {
    const rt::Value name = member(f, 8);
    if (!name.isText()) continue;
    const int index = t.fieldIndex(rt::ALLTRIM(name.text()));
    if (index >= 0) f.array()->at(1) = t.get(index);
  }
}

bool partUsable() {
  if (activePart().available) return true;
  UWAGA(std::string("Tabela tej części formularza nie została otwarta - akcja niedostępna."_cp852));
  return false;
}

// With the window's top at 5 and 2 lines per record, position 3 gives row 5 + 3 * 2 = 11. A part
// with no line height gives row 0.
int recordRow(int position) {
  const Part& p = activePart();
  return p.lines > 0 ? p.win.top + position * p.lines : 0;
}

bool goScopeHome() {
  selectActive();
  return F_SCOPEHOME(activePart().scope);
}

// Operation 5 gets a deep copy of the fields, so what it writes goes to the edit buffer and the
// part's own field array stays as it was.
void refreshValues() {
  State& s = top();
  s.cargo = activePart().fields.deepCopy();
  rt::Value ok(true);
  dispatch(5, {Arg::ref(s.cargo), Arg::ref(ok)}, ok);
}

// Works on its own copy of the fields, so drawing any row leaves the edit buffer alone. Operation
// 5 prepares the copy and operation 7 draws it. WS_WYS is true just while operation 7 draws the
// highlighted record; the hooks of operation 8 run after the colour and WS_WYS are back.
void showRecord(int position, bool highlighted) {
  const Part& p = activePart();
  const int row = recordRow(position);
  rt::Value fields = p.fields.deepCopy();
  rt::Value ok(true);
  dispatch(5, {Arg::ref(fields), Arg::ref(ok)}, ok);
  std::string previous;
  if (highlighted) {
    previous = scr().setColour(colourVariable("C_1"));
    listVar("WS_WYS") = rt::Value(true);
    if (multiRow(p)) scr().put(row, p.win.left, ">");
  } else if (multiRow(p)) {
    // Wipes the ">" left by an earlier highlight of this row.
    scr().put(row, p.win.left, " ");
  }
  rt::Value shown(true);
  dispatch(7, {rt::Value(row), Arg::ref(fields), Arg::ref(shown)}, shown);
  if (highlighted) {
    scr().setColour(previous);
    listVar("WS_WYS") = rt::Value(false);
  }
  hooks(8, false, {rt::Value(row)});
  hooks(8, true, {rt::Value(row)});
}

// The marks stand one column right of the window, where clearing the window does not reach. What
// was there is kept so that showMarks can put it back when a mark goes out. Depends on the active
// part's window, so it is called again after a part switch.
void saveMarkCells() {
  const Part& p = activePart();
  const int column = p.win.right + 1;
  top().markTop = scr().save(p.win.top, column, p.win.top, column);
  top().markBottom = scr().save(p.win.bottom, column, p.win.bottom, column);
}

// Finds out by trial whether the scope goes on beyond the screen, then returns to the current
// record. With position 2 and count 5 it steps back 2 and tries 1 more for the upper mark, then
// steps forward 5 - 1 - 2 = 2 and tries 1 more for the lower one.
void showMarks() {
  const Part& p = activePart();
  if (!multiRow(p) || !p.available) return;
  db::Table& t = table();
  const uint32_t here = t.recNo();
  const int column = p.win.right + 1;
  bool above = false, below = false;
  if (!t.eof()) {
    F_SKIP(-p.position, p.scope);
    above = F_SKIP(-1, p.scope) == -1;
    t.goTo(here);
    F_SKIP(std::max(p.count - 1 - p.position, 0), p.scope);
    below = F_SKIP(1, p.scope) == 1;
    t.goTo(here);
  }
  const auto mark = standardPair(colourVariable("C_I"));
  if (above)
    scr().put(p.win.top, column, "«"_cp852, mark);
  else
    scr().restore(p.win.top, column, p.win.top, column, top().markTop);
  if (below)
    scr().put(p.win.bottom, column, "»"_cp852, mark);
  else
    scr().restore(p.win.bottom, column, p.win.bottom, column, top().markBottom);
}

// Redraws the active part around the current record and leaves the table on that record. The
// record keeps its row if enough records precede it; otherwise position shrinks to fit. Count
// becomes the number of rows really filled.
void redisplay() {
  Part& p = activePart();
  if (!p.available) return;
  selectActive();
  db::Table& t = table();
  term::ScreenBatch batch(scr());
  if (p.lines <= 0 || p.rows <= 0) {
    showRecord(0, false);
    p.count = t.eof() ? 0 : 1;
    return;
  }
  const uint32_t here = t.recNo();
  scr().clear(p.win.top, p.win.left, p.win.bottom, p.win.right);
  // Nothing to show: the window stays cleared, and position and count go to zero so that later
  // moves do not reckon with old rows.
  if (t.eof() || !F_ISINSCOPE(p.scope)) {
    p.position = 0;
    p.count = 0;
    showMarks();
    return;
  }
  p.position = std::clamp(p.position, 0, p.rows - 1);
  // F_SKIP returns the steps it managed, so this both moves to the first row's record and corrects
  // position. With position 3 and one record before the current one it returns -1 and position
  // becomes 1.
  p.position = static_cast<int>(-F_SKIP(-p.position, p.scope));
  if (t.eof() || t.bof() || !F_ISINSCOPE(p.scope)) {
    // Stepped past the scope's start: back to its first record.
    t.goTo(here);
    // A short F_SKIP leaves the table where it stopped, perhaps outside the scope. The second skip
    // starts again from the current record with the corrected position, so it can be made in full.
    p.position = static_cast<int>(-F_SKIP(-p.position, p.scope));
  }
  int shown = 0;
  for (; shown < p.rows && !t.eof() && F_ISINSCOPE(p.scope); ++shown) {
    showRecord(shown, false);
    // The break passes over the loop's own increment, so the row just drawn is counted here: with
    // three records the loop breaks at shown = 2 and count becomes 3.
    if (F_SKIP(1, p.scope) != 1) {
      ++shown;
      break;
    }
  }
  p.count = shown;
  t.goTo(here);
  showMarks();
}

// Turning the highlight on also records in the run's state whether there is a current record;
// act() allows update and delete only if there is. Turning it off leaves that flag alone, so it
// still holds when act() runs.
void highlight(bool on) {
  Part& p = activePart();
  if (!p.available) return;
  selectActive();
  const bool inScope = F_ISINSCOPE(p.scope);
  if (on) {
    top().current = inScope;
    if (inScope) showRecord(p.position, true);
    return;
  }
  if (inScope) showRecord(p.position, false);
}

// Within the screen only position changes, and the caller's highlight draws the new row. On the
// last row the window scrolls by one record and the new one is drawn at the bottom. Returns false,
// with the table back at its start, when the scope has no next record.
bool downOne() {
  if (!partUsable()) return false;
  Part& p = activePart();
  db::Table& t = table();
  const uint32_t start = t.recNo();
  if (t.eof() || F_SKIP(1, p.scope) != 1) {
    UWAGA(kEndOfTable);
    t.goTo(start);
    // The starting record itself may have dropped out of the scope, for example by deletion; then
    // the part goes to the scope's first record.
    if (!t.eof() && !F_ISINSCOPE(p.scope)) goScopeHome();
    return false;
  }
  if (!multiRow(p)) {
    showRecord(0, false);
    return true;
  }
  if (p.position + 1 <= p.rows - 1) {
    ++p.position;
    p.count = std::max(p.count, p.position + 1);
    return true;
  }
  term::ScreenBatch batch(scr());
  // Scrolls whole records only: in a 10-line window with 3 lines per record, 3 rows take 9 lines
  // and the last line is left still.
  scr().scroll(p.win.top, p.win.left, p.win.top + p.rows * p.lines - 1, p.win.right, p.lines);
  showRecord(p.position, false);
  showMarks();
  return true;
}

bool upOne() {
  if (!partUsable()) return false;
  Part& p = activePart();
  db::Table& t = table();
  const uint32_t start = t.recNo();
  if (t.eof() || F_SKIP(-1, p.scope) != -1) {
    UWAGA(kStartOfTable);
    t.goTo(start);
    return false;
  }
  if (!multiRow(p)) {
    showRecord(0, false);
    return true;
  }
  if (p.position > 0) {
    --p.position;
    return true;
  }
  term::ScreenBatch batch(scr());
  scr().scroll(p.win.top, p.win.left, p.win.top + p.rows * p.lines - 1, p.win.right, -p.lines);
  showRecord(0, false);
  // The scroll brings one more record onto the screen, but never more than there are rows: count 3
  // of 5 becomes 4, and 5 stays 5.
  p.count = std::min(p.count + 1, p.rows);
  showMarks();
  return true;
}

void lastRecord() {
  Part& p = activePart();
  if (!p.available) return;
  selectActive();
  db::Table& t = table();
  if (t.eof() && !goScopeHome()) return;
  // Jumps of 100, 10 and 1 records find the scope's end without a step per record.
  for (long jump : {100L, 10L, 1L}) {
    // Repeats one jump size until it falls short, then returns to the last good record and goes on
    // with the next size. From the first of 237 records: 2 jumps of 100, 3 of 10 and 6 of 1,
    // together 236.
    for (;;) {
      const uint32_t here = t.recNo();
      if (F_SKIP(jump, p.scope) != jump) {
        t.goTo(here);
        break;
      }
    }
  }
  // As low on the screen as the records before it allow.
  const uint32_t last = t.recNo();
  // With 10 rows and 4 records the skip of -9 returns -3, so the last record stands at position 3.
  // The table must be put back afterwards, since the skip moved it.
  p.position = p.rows > 1 ? static_cast<int>(-F_SKIP(-(p.rows - 1), p.scope)) : 0;
  t.goTo(last);
}

// The first press takes the highlight to the bottom row without a redraw; from the bottom row the
// screen turns. A single-record part moves 15 records. When the scope ends too early, the table
// returns to its start and operation 17 is called, as for the End key.
void pageDown() {
  if (!partUsable()) return;
  Part& p = activePart();
  db::Table& t = table();
  const uint32_t start = t.recNo();
  auto pastEnd = [&] {
    UWAGA(kEndOfTable);
    t.goTo(start);
    // The operation gets a copy, so the run's edit buffer is not changed by it.
    rt::Value fields = top().cargo, ok(true);
    dispatch(17, {Arg::ref(fields), Arg::ref(ok)}, ok);
    redisplay();
  };
  if (t.eof()) return;
  if (!multiRow(p)) {
    if (F_SKIP(15, p.scope) != 15) return pastEnd();
    redisplay();
    return;
  }
  if (p.position != p.rows - 1) {
    const int need = p.rows - 1 - p.position;
    if (F_SKIP(need, p.scope) != need) return pastEnd();
    p.position = p.rows - 1;
    return;
  }
  // One record less than a full screen, so the old bottom record becomes the top one: with 10 rows
  // showing records 1 to 10, record 19 becomes current and 10 to 19 are shown.
  if (F_SKIP(p.rows - 1, p.scope) != p.rows - 1) return pastEnd();
  redisplay();
}

// The mirror of pageDown: first to the top row, then a screen back with the old top record at the
// bottom. When there are too few records before, it goes to the scope's first record instead of
// returning to where it stood.
void pageUp() {
  if (!partUsable()) return;
  Part& p = activePart();
  db::Table& t = table();
  auto pastStart = [&] {
    UWAGA(kStartOfTable);
    p.position = 0;
    top().current = goScopeHome();
    redisplay();
  };
  if (t.eof()) return;
  if (!multiRow(p)) {
    if (F_SKIP(-15, p.scope) != -15) return pastStart();
    redisplay();
    return;
  }
  if (p.position != 0) {
    F_SKIP(-p.position, p.scope);
    p.position = 0;
    return;
  }
  if (F_SKIP(-(p.rows - 1), p.scope) != -(p.rows - 1)) return pastStart();
  p.position = 0;
  redisplay();
}

void homeKey() {
  if (!partUsable()) return;
  rt::Value ok(true);
  dispatch(16, {Arg::ref(top().cargo), Arg::ref(ok)}, ok);
  redisplay();
}

// If the scope's last record is already on the screen, the highlight just moves down to it without
// a redraw. If records follow below the screen, or the part shows one record, operation 17 does
// the move.
void endKey() {
  if (!partUsable()) return;
  Part& p = activePart();
  db::Table& t = table();
  if (t.eof()) return;
  const uint32_t here = t.recNo();
  // With count 5 and position 1 there are 3 steps to the last row shown. The lower limit keeps an
  // outdated count from giving a step backwards.
  const long toLastShown = std::max(p.count - 1 - p.position, 0);
  const long moved = F_SKIP(toLastShown, p.scope);
  // Must be read before the trial step on the next line, which may take the table off this record.
  const uint32_t lastShown = t.recNo();
  const bool beyond = moved == toLastShown && F_SKIP(1, p.scope) == 1;
  if (beyond || !multiRow(p)) {
    t.goTo(here);
    rt::Value ok(true);
    dispatch(17, {Arg::ref(top().cargo), Arg::ref(ok)}, ok);
    redisplay();
    return;
  }
  t.goTo(lastShown);
  p.position += static_cast<int>(moved);
}

namespace {

// The header window narrowed to leave the caller's rectangle free.
void narrowHeader() {
  State& s = top();
  Part& h = s.parts[kHeader];
  if (!s.ruleGiven || h.lines <= 0) return;
  // Starts from the full window, so calling this again does not narrow it further. A header on
  // rows 2 to 10 with the rectangle on rows 6 to 20 ends at row 5; with the rectangle on rows 1 to
  // 4 it starts at row 5.
  Window w = h.full;
  if (w.top < s.rule.top)
    w.bottom = std::min(h.full.bottom, s.rule.top - 1);
  else if (w.bottom > s.rule.bottom)
    w.top = std::max(h.full.top, s.rule.bottom + 1);
  if (w.bottom < w.top) return;
  h.win = w;
  h.rows = std::max((w.bottom - w.top + 1) / h.lines, 1);
  h.position = std::min(h.position, h.rows - 1);
}

// The other part's state loaded: its table selected and its values in the edit buffer.
void enterPart(int which) {
  State& s = top();
  // The hooks of 24 run twice: first while the old part is still active, then after the new part's
  // table and edit buffer are in place.
  hooks(24, false, {});
  s.active = which;
  Part& p = activePart();
  if (which == kHeader) {
    // The header may have been narrowed while the items were active, so it gets its full window
    // and row count back.
    p.win = p.full;
    p.rows = p.lines > 0 ? (p.full.bottom - p.full.top + 1) / p.lines : 0;
  }
  selectActive();
  refreshValues();
  hooks(24, true, {});
}

// Draws the header in its narrowed window with its record highlighted, so it can stay in view
// after the switch. The drawing routines work on the active part, so the header is made active for
// the time being.
void showHeaderInRule() {
  State& s = top();
  if (!s.ruleGiven) return;
  const int active = s.active;
  s.active = kHeader;
  narrowHeader();
  selectActive();
  redisplay();
  highlight(true);
  s.active = active;
  selectActive();
}

}  // namespace

void switchParts() {
  State& s = top();
  if (!s.hasHeader) return;
  if (s.active == kHeader) showHeaderInRule();
  // Appends reuse deleted records until the first switch; from then on the caller's flag holds.
  s.parts[kItems].reuse = s.itemsReuseAfterSwitch;
  enterPart(s.active == kItems ? kHeader : kItems);
  // Must follow enterPart, which settles the window, and precede redisplay, whose scroll marks
  // overwrite or restore these cells.
  saveMarkCells();
  redisplay();
}

// Moves the items to the first record of their scope, which may depend on the header's current
// record. The old position and count belong to another set of records, so they start from zero.
// The active part and its table are put back at the end.
void itemsFollow() {
  State& s = top();
  Part& itemsPart = s.parts[kItems];
  itemsPart.position = 0;
  itemsPart.count = 0;
  const int active = s.active;
  s.active = kItems;
  if (itemsPart.available) {
    goScopeHome();
    readValues(itemsPart.fields);
    if (s.refresh) redisplay();
  }
  s.active = active;
  selectActive();
}

namespace {

// "Następny" and "Poprzedni" with a header part: the header moves and the items of the new header
// are shown; the part that was active stays active.
void headerMove(bool down) {
  State& s = top();
  const int active = s.active;
  s.slave = active == kItems;
  // With the items active, the header is drawn in what the caller's rectangle leaves free.
  if (active == kItems) narrowHeader();
  s.active = kHeader;
  selectActive();
  const bool moved = down ? downOne() : upOne();
  if (moved && active == kItems) redisplay();
  if (moved) {
    Part& itemsPart = s.parts[kItems];
    itemsPart.position = 0;
    itemsPart.count = 0;
    s.active = kItems;
    if (itemsPart.available) {
      goScopeHome();
      redisplay();
    }
  }
  s.active = active;
  selectActive();
  // The edit buffer belongs to the active part, so it is filled after that part and its table are
  // back.
  if (moved) refreshValues();
}

// Choices that may leave the header on another record; act() lets the items follow after them.
// Choices 2 and 3 are absent because headerMove shows the items itself.
bool isNavigation(int choice) {
  return (choice >= 11 && choice <= 14) || choice == 17 || choice == 18 || choice == 20 || choice == 21;
}

void moveByOperation(int code) {
  if (!partUsable()) return;
  rt::Value ok(true);
  dispatch(code, {Arg::ref(top().cargo), Arg::ref(ok), rt::Value(true)}, ok);
}

}  // namespace

// Codes 1 to 10 are the places in actionTexts. The actions work on the active part. A case ends
// the run by leaving in MW_K a value that actionLoop does not go on with.
void act(int choice) {
  State& s = top();
  rt::Value ok(true);
  switch (choice) {
    case 1: {
      rt::Value buffer;
      ok = rt::Value(false);
      dispatch(27, {Arg::ref(buffer), Arg::ref(ok)}, ok);
      break;
    }
    case 2:
    case 3:
      if (s.hasHeader)
        headerMove(choice == 2);
      else
        moveByOperation(choice == 2 ? 10 : 11);
      break;
    case 4:
      if (partUsable()) dispatch(12, {Arg::ref(s.cargo), Arg::ref(ok)}, ok);
      break;
    case 5:
    case 6:
      if (s.current && partUsable()) dispatch(choice == 5 ? 13 : 15, {Arg::ref(s.cargo), Arg::ref(ok)}, ok);
      break;
    case 7: {
      rt::Value buffer;
      if (partUsable()) dispatch(28, {activePart().scope, Arg::ref(buffer), Arg::ref(ok)}, ok);
      // A new filter or order stands the header on another record: its items are shown.
      if (ok.logicalOr(false) && s.active == kHeader && s.hasHeader) itemsFollow();
      break;
    }
    case 8:
      if (s.stdPrint)
        rt::callRoutine("F_PRINT");
      else
        printRegister();
      break;
    case 9:
      EWGRMACTIONS();
      break;
    case 10:
      // MW_K = 0 ends actionLoop, and exit code 0 tells this end from the one by choice 0, which
      // sets 1.
      SETEXIT(rt::Value(0));
      setListInt("MW_K", 0);
      break;
    case 0:
      SETEXIT(rt::Value(1));
      break;
    case 11:
    case 12:
      moveByOperation(choice == 11 ? 22 : 23);
      break;
    case 13:
      homeKey();
      break;
    case 14:
      endKey();
      break;
    case 17:
      pageDown();
      break;
    case 18:
      pageUp();
      break;
    case 19:
      if (s.hasHeader) {
        rt::Value window = GETXY();
        dispatch(21, {Arg::ref(s.cargo), Arg::ref(window), Arg::ref(ok)}, ok);
      }
      break;
    case 20:
      FRM_NUP(ewchoiceRows());
      break;
    case 21:
      FRM_NDOWN(ewchoiceRows());
      break;
    case 23:
      SETEXIT(rt::Value(2));
      break;
    default:
      break;
  }
  if (isNavigation(choice) && s.active == kHeader && s.hasHeader) itemsFollow();
}

namespace {

// The action line: the chosen code (the action line itself is a routine of its own).
int actionLine() {
  rt::Value previous = listVar("MW_K");
  rt::Args args;
  args.push(rt::Value(MW_LINIA()));
  args.push(listVar("MW_POCZ"));
  args.push(listVar("MW_ODST"));
  args.push(listVar("AM_K"));
  args.pushRef(previous);
  args.push(listVar("MW_K"));
  args.push(listVar("EWGRHELP"));
  rt::Value code = rt::callRoutine("EWCHOICE", args);
  // An answer that is no number counts as 0, which act() takes as leaving the form.
  return number(code, 0);
}

// Blank text, or text that does not turn into a block, gives a block that returns "", so each part
// has a scope to call and such a scope covers the whole table.
rt::Value scopeBlock(const rt::Value& text) {
  if (text.isText() && !rt::ALLTRIM(text.text()).empty()) {
    rt::Value block = rt::S2B(text);
    if (block.isBlock()) return block;
  }
  return rt::Value(std::make_shared<rt::NativeBlock>([](rt::Args&) { return rt::Value(""); }));
}

Window windowArg(const rt::Args& a, size_t first) {
  return {number(a[first], 0), number(a[first + 1], 0), number(a[first + 2], 0), number(a[first + 3], 0)};
}

bool flagArg(const rt::Value& v, bool fallback) { return v.isLogical() ? v.logical() : fallback; }

// One key for each action, in the order of actionTexts.
rt::Value defaultHelpKeys() {
  return rt::Value(
      rt::Array::of({"_L_SZUKAJ", std::string("_L_NASTĘPN"_cp852), "_L_POPRZED", "_L_DOPISZ", "_L_AKTUALI",
                     "_L_KASUJ", "_L_GRUPA", "_L_WYDRUKU", "_L_F-SPEC", std::string("_L_ZAKOŃCZ"_cp852)}));
}

// Without right 4 the append, update and delete entries become 0 but keep their places; removing
// them would shift the codes that act() expects for the later actions.
rt::Value actionTexts() {
  rt::ArrayRef items =
      rt::Array::of({"Szukaj", std::string("Następny"_cp852), "Poprzedni", "Dopisz", "Aktualizuj", "Kasuj",
                     std::string("Różne"_cp852), "Wydrukuj", "F-spec", std::string("Zakończ"_cp852)});
  if (!USER_RIGHT(4))
    for (size_t i = 4; i <= 6; ++i) items->at(i) = rt::Value(0);
  return rt::Value(items);
}

// The help of the function keys tells about F2 while a header part is shown.
class FunctionKeyHelp {
 public:
  FunctionKeyHelp() : saved_(HLPGET(kKey)) {
    std::string text = saved_;
    const std::string added =
        "\r\n" + rt::REPLICATE(std::string("─"_cp852), 76) +
        "\r\nF2        przełączanie aktywnej części ewidencji między część nagłówkową,"_cp852 +
        "\r\n          a część specyfikacji"_cp852;
    // The added lines go after the first line of the topic, or at the end if it has one line.
    const size_t end = text.find("\r\n");
    if (end == std::string::npos)
      text += added;
    else
      text.insert(end, added);
    HLPPUT(kKey, rt::STRTRAN(text, ";", "\r\n"));
  }
  ~FunctionKeyHelp() {
    // There was no earlier text, so the topic is removed instead of being stored empty.
    if (saved_.empty())
      HLPDEL(kKey);
    else
      HLPPUT(kKey, saved_);
  }
  // A copy would put the old help text back a second time.
  FunctionKeyHelp(const FunctionKeyHelp&) = delete;
  FunctionKeyHelp& operator=(const FunctionKeyHelp&) = delete;

 private:
  static constexpr const char* kKey = "KLAWISZEFUNKCYJNE";
  std::string saved_;
};

// Tells whether a run has ended normally since the start or since forgetExit. Until then runForm
// ignores GETEXIT() and uses mode 3, the scope's first record.
bool& exitKnown() {
  static bool known = false;
  return known;
}

void openPart(int which) {
  State& s = top();
  Part& p = s.parts[which];
  rt::Value ok(true);
  s.active = which;
  dispatch(1, {rt::Value(p.area), rt::Value(p.order), Arg::ref(ok)}, ok);
  // Success needs both the operation's consent and an area really in use. Otherwise the run goes
  // on, with the part's moves and drawing turned off.
  p.available = ok.logicalOr(false) && p.area > 0 && workAreas().used(p.area);
}

// The mode is the last exit code: 1 calls operation 18, 0 and 2 call operation 32, and others,
// such as 3 for a first run, go to the scope's first record.
void positionPart(int which, int mode) {
  State& s = top();
  Part& p = s.parts[which];
  s.active = which;
  if (!p.available) return;
  selectActive();
  rt::Value ok(true);
  if (mode == 1) {
    rt::Value image(0);
    dispatch(18, {Arg::ref(image)}, ok);
  } else if (mode == 0 || mode == 2) {
    dispatch(32, {rt::Value(p.area), p.scope, Arg::ref(ok)}, ok);
  } else {
    F_SCOPEHOME(p.scope);
  }
}

void closePart(int which) {
  State& s = top();
  Part& p = s.parts[which];
  if (p.area <= 0) return;
  s.active = which;
  rt::Value ok(true);
  if (p.available) dispatch(33, {rt::Value(p.area), Arg::ref(ok)}, ok);
  ok = rt::Value(true);
  // Called for each part that has an area, even one that was not available; operation 33 before it
  // needs an open table.
  dispatch(19, {rt::Value(p.area), Arg::ref(ok)}, ok);
}

void drawAndShow() {
  rt::Value ok(true);
  dispatch(6, {Arg::ref(top().cargo), Arg::ref(ok)}, ok);
  ok = rt::Value(true);
  dispatch(25, {Arg::ref(top().cargo), Arg::ref(ok)}, ok);
}

// The part entered last stays active for the loop: the header with start mode 2 if there is one,
// otherwise the items. In the usual order the header is drawn before the items, whose records may
// depend on it.
void startScreen(int startMode) {
  State& s = top();
  enterPart(kItems);
  if (startMode == 2) {
    if (s.refresh) drawAndShow();
    if (s.hasHeader) {
      enterPart(kHeader);
      drawAndShow();
    }
    return;
  }
  if (s.hasHeader) {
    enterPart(kHeader);
    drawAndShow();
    enterPart(kItems);
    if (s.parts[kItems].available) {
      rt::Value image(0), ok(true);
      dispatch(18, {Arg::ref(image)}, ok);
    }
  }
  drawAndShow();
}

void actionLoop() {
  saveMarkCells();
  for (;;) {
    highlight(true);
    listVar("F") = rt::Value(" ");
    F_SETT();
    int choice = 0;
    try {
      choice = actionLine();
    } catch (...) {
      // F_SETT and F_UNSETT must stay paired also when the action line throws, as a form break
      // does.
      F_UNSETT();
      throw;
    }
    F_UNSETT();
    setListInt("MW_K", choice);
    // A false WSK_KON drops this choice: the flag is set again and the action line is asked once
    // more, without act().
    if (!listVar("WSK_KON").logicalOr(true)) {
      listVar("WSK_KON") = rt::Value(true);
      continue;
    }
    listVar("WSK_REPL") = rt::Value(false);
    // Taken off before the action, while position and record still match the highlighted row; the
    // next pass highlights wherever the action left them.
    highlight(false);
    act(choice);
    // Read again because the action may have changed it. The loop goes on for 1 to 21 and 99; 0
    // and 23 are among the values that end it.
    const int after = listInt("MW_K");
    if (!(after == 99 || (after >= 1 && after <= 21))) break;
  }
}

}  // namespace

// Arguments 0 to 10 describe the items: window (0-3), area, order, scope, reuse flag, lines per
// record, help keys and loop flag. Arguments 11 to 20 do the same for the header, without help
// keys. Then come the start mode (21) and the rectangle to leave free (22).
void runForm(const rt::Args& a, bool menuBar, bool withActions) {
  State s;
  s.parts[kItems].fields = setup().parts[kItems].fields.deepCopy();
  s.parts[kHeader].fields = setup().parts[kHeader].fields.deepCopy();
  s.ops = setup().ops;
  // The operations set up for this form are used once; a form opened later, even from within this
  // one, begins with the defaults.
  setup().ops = defaultOperations();
  s.running = true;
  Part& itemsPart = s.parts[kItems];
  itemsPart.full = itemsPart.win = windowArg(a, 0);
  itemsPart.area = number(a[4], 0);
  itemsPart.order = number(a[5], 1);
  itemsPart.scope = scopeBlock(a[6]);
  const bool itemsReuse = flagArg(a[7], true);
  s.itemsReuseAfterSwitch = itemsReuse;
  rt::Value* recal = rt::Variables::find("RECAL");
  // Without a logical RECAL the items start with reuse on, whatever the caller asked; the caller's
  // flag comes in at the first part switch.
  itemsPart.reuse = recal && recal->isLogical() ? itemsReuse : true;
  itemsPart.lines = std::max(number(a[8], 0), 0);
  itemsPart.loop = flagArg(a[10], true);
  Part& header = s.parts[kHeader];
  header.full = header.win = windowArg(a, 11);
  header.area = number(a[15], 0);
  header.order = number(a[16], 1);
  header.scope = scopeBlock(a[17]);
  header.reuse = flagArg(a[18], true);
  header.lines = std::max(number(a[19], 0), 0);
  header.loop = flagArg(a[20], true);
  s.hasHeader = header.area > 0;
  const int startMode = number(a[21], 0);
  if (a[22].isArray() && a[22].array()->size() == 4) {
    const rt::Array& r = *a[22].array();
    s.ruleGiven = true;
    s.rule = {number(r.get(1), 0), number(r.get(2), 0), number(r.get(3), 0), number(r.get(4), 0)};
  }
  // The state is moved onto the run stack here, so from now on it is reached through top(); s and
  // the references into it must not be used.
  pushRun(std::move(s));

  rt::Scope scope;
  scope.declare("MW_K", 1);
  scope.declare("WS_WYS", false);
  scope.declare("MW_POCZ", 0);
  scope.declare("MW_ODST", 1);
  scope.declare("WSK_REPL", false);
  scope.declare("WSK_KON", true);
  scope.declare("AM_K", actionTexts());
  scope.declare("EWGRHELP", a[9].isArray() ? a[9] : defaultHelpKeys());
  const int selected = workAreas().selected();
  try {
    rt::Value ok(true);
    dispatch(4, {rt::Value(top().parts[kItems].area), rt::Value(top().parts[kHeader].area), Arg::ref(ok)},
             ok);
    openPart(kItems);
    // Lives within the try block, so the help text is restored on a normal end and on an exception
    // alike.
    std::optional<FunctionKeyHelp> help;
    if (top().hasHeader) {
      help.emplace();
      openPart(kHeader);
    }
    for (int which : {kItems, kHeader}) {
      if (which == kHeader && !top().hasHeader) continue;
      top().active = which;
      selectActive();
      rt::Value assigned(true);
      dispatch(2, {Arg::ref(top().parts[which].fields), Arg::ref(assigned)}, assigned);
    }
    // The header first: the items' scope depends on the header's record.
    const int mode = exitKnown() ? GETEXIT() : 3;
    if (top().hasHeader) positionPart(kHeader, mode);
    positionPart(kItems, mode);
    if (menuBar) {
      // The window variant goes back to where both parts stood when it last ended, whatever the
      // exit code.
      if (top().hasHeader) positionPart(kHeader, 0);
      positionPart(kItems, 0);
    }
    startScreen(startMode);
    try {
      if (menuBar)
        menuLoop(withActions);
      else
        actionLoop();
    } catch (const FormBreak&) {
      if (GETEXIT() == 1) {
        // Esc is put into the key buffer and a key is read at once, so that it does not stay
        // waiting for the caller.
        keys().stuff(term::K_ESC);
        keys().inkey();
      }
    }
    if (listInt("MW_K") == 23) ENDEWID(9);
    closePart(kItems);
    if (top().hasHeader) closePart(kHeader);
  } catch (...) {
    // An error, unlike a form break, passes on to the caller; the run must leave the stack first,
    // or top() would still give this form.
    CLEARBLOCK();
    popRun();
    throw;
  }
  exitKnown() = true;
  CLEARBLOCK();
  popRun();
  if (workAreas().used(selected)) workAreas().select(selected);
}

void forgetExit() { exitKnown() = false; }

[[noreturn]] void breakRun() { throw FormBreak{}; }

}  // namespace form

void NFORM(const rt::Args& args) {
  rt::CallFrame frame("NFORM");
  form::runForm(args);
}

// MW_K, the exit code and the result are set first, because breakRun throws and does not return
// here.
void F_EXIT(rt::Value& ok) {
  setListInt("MW_K", 0);
  SETEXIT(rt::Value(1));
  ok = rt::Value(true);
  if (form::formRuns()) form::breakRun();
}

namespace {

// The highlight goes off before the move, since the move changes the position and record by which
// the old row is found.
void withHighlight(const std::function<void()>& move) {
  if (!form::formRuns() || !form::partUsable()) return;
  form::highlight(false);
  move();
  form::highlight(true);
}

}  // namespace

void F_DPPREV() {
  withHighlight([] { form::upOne(); });
}
void F_DPNEXT() {
  withHighlight([] { form::downOne(); });
}
void F_DPHOME() { withHighlight(form::homeKey); }
void F_DPEND() { withHighlight(form::endKey); }
void F_DPDN() { withHighlight(form::pageDown); }
void F_DPUP() { withHighlight(form::pageUp); }

void FRM_NUP(int n) {
  if (!form::formRuns() || n <= 0 || !form::partUsable()) return;
  form::Part& p = form::activePart();
  if (F_SKIP(-n, p.scope) == -n)
    p.position = std::max(p.position - n, 0);
  else
    F_SKIP(n, p.scope);
}

// All or nothing: if fewer than n records follow, the table returns to where it stood. Position
// stops at the last row: from 3 by 4 in a part of 6 rows it becomes 5.
void FRM_NDOWN(int n) {
  if (!form::formRuns() || n <= 0 || !form::partUsable()) return;
  form::Part& p = form::activePart();
  const uint32_t here = workAreas().current().recNo();
  if (F_SKIP(n, p.scope) == n)
    p.position = std::min(p.position + n, std::max(p.rows - 1, 0));
  else
    workAreas().current().goTo(here);
}

void F_FRMZAPL() {
  if (form::formRuns()) form::highlight(true);
}
void F_FRMZGAS() {
  if (form::formRuns()) form::highlight(false);
}

// A block may answer in two ways: a logical value decides by itself, and non-blank text is
// compared with the record's key in the current order. Other answers, or text without an order,
// let the record in. Deleted records and eof are outside any scope.
bool F_ISINSCOPE(const rt::Value& scope) {
  if (!workAreas().used()) return false;
  db::Table& t = form::table();
  if (t.eof() || t.deleted()) return false;
  const rt::Value v = form::scopeResult(scope);
  if (v.isLogical()) return v.logical();
  if (!form::prefixScope(v) || !form::hasOrder()) return true;
  return rt::textEquals(workAreas().orders().at().key().evaluate(), v.text(), false);
}

// Returns true when standing on the first record in scope, otherwise false with the table at eof.
// A prefix is looked up by seek; other scopes are searched from the top, record by record.
bool F_SCOPEHOME(const rt::Value& scope) {
  if (!workAreas().used()) return false;
  db::Table& t = form::table();
  const rt::Value v = form::scopeResult(scope);
  if (form::prefixScope(v) && form::hasOrder()) {
    if (!workAreas().orders().seek(v, false)) {
      form::goEnd();
      return false;
    }
  } else {
    t.goTop();
  }
  while (!t.eof() && !F_ISINSCOPE(scope)) {
    // Keys are in order, so the first undeleted record that does not match proves the prefix has
    // no more. Deleted ones prove nothing and are passed over.
    if (form::prefixScope(v) && !t.deleted()) {
      form::goEnd();
      break;
    }
    t.skip(1);
  }
  return !t.eof();
}

// Moves n records within the scope, back if n is negative, and returns the signed steps made. When
// the result falls short of n the table stays where the search stopped, possibly outside the
// scope, so callers keep the record number and return to it.
long F_SKIP(long n, const rt::Value& scope) {
  if (n == 0 || !workAreas().used()) return 0;
  db::Table& t = form::table();
  const uint32_t start = t.recNo();
  const bool prefix = form::prefixScope(form::scopeResult(scope));
  // Records with one prefix stand together in the order, so a single jump that lands in scope is
  // enough. If it misses, the steps are counted one by one from the start.
  if (prefix) {
    t.skip(n);
    if (!t.eof() && !(n < 0 && t.bof()) && F_ISINSCOPE(scope)) return n;
    t.goTo(start);
  }
  const long step = n > 0 ? 1 : -1;
  long moved = 0;
  while (moved != n) {
    t.skip(step);
    if (t.eof() || (step < 0 && t.bof())) break;
    // Records outside a logical scope are passed over without being counted, as more may follow.
    // With a prefix, the first undeleted one outside ends the walk.
    if (F_ISINSCOPE(scope))
      moved += step;
    else if (prefix && !t.deleted())
      break;
  }
  return moved;
}

}  // namespace kvor
