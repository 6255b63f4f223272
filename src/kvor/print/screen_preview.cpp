/*
 * Shows a report on the screen page by page and lets the user move, search and group from a menu.
 * EKRAN0 sets the page layout and runs the start hook, then PRZEGLADAJ draws the first page and
 * repeats the menu until the user leaves. The moves rely on one rule: between them the table
 * stands just after the last record shown, and LW holds how many records are shown. Stepping back
 * by LW therefore reaches the first record on the screen, and code that changes one must keep the
 * other in step.
 */
#include "kvor/print/screen_preview.h"

#include <algorithm>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/base/upward_calls.h"
#include "kvor/data/work_area_access.h"
#include "kvor/print/report_run.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/regions.h"
#include "kvor/screen/signals.h"
#include "kvor/start/function_keys.h"
#include "rt/compare.h"
#include "rt/cp852_literal.h"
#include "rt/quote.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr int kMarkColumn = 79;

db::Table& table() { return workAreas().current(); }

// Rows and sizes of the list, from the run's variables.
struct PageShape {
  // Read afresh from the variables whenever a PageShape is made, so changes by hooks or callbacks
  // take effect at the next move. The two counts are at least 1, which keeps the drawing loop
  // advancing.
  int first = runNumber("APOCZ");
  int last = runNumber("DL");
  int perRecord = std::max(1, runNumber("AILL"));
  int records = std::max(1, runNumber("AILR"));
};

void drawMark(int row, bool more, const char* moreMark) {
  // Without more records the frame line is drawn, which also wipes an earlier mark.
  if (more)
    scr().put(row, kMarkColumn, moreMark, variablePair("C_I"));
  else
    scr().put(row, kMarkColumn, "│"_cp852);
}
void topMark(bool before) { drawMark(PageShape().first, before, "«"_cp852); }
void bottomMark(bool after) { drawMark(PageShape().last, after, "»"_cp852); }

// Whether records come before the current one; the table stays where it was.
bool recordsBefore() {
  db::Table& t = table();
  if (t.eof()) return false;
  t.skip(-1);
  // A step back that fails leaves the first record current, so the step forward is made just when
  // the step back succeeded.
  if (t.bof()) return false;
  t.skip(1);
  return true;
}

void drawRecord(int row) { callReportCallback("ELIN", {rt::Value(row)}, previewCargo()); }

// STRONA: a page from the current record; the table ends after the last record shown.
void showPage() {
  const PageShape shape;
  scr().clear(shape.first, 1, shape.last, 78);
  topMark(recordsBefore());
  int shown = 0;
  // The page is limited by the record count, not by the last row, so AILL times AILR has to fit
  // between APOCZ and DL. The defaults do: 18 records of one row fill rows 5 to 22.
  for (int row = shape.first; shown < shape.records && !table().eof(); row += shape.perRecord, ++shown) {
    drawRecord(row);
    table().skip(1);
  }
  // The moves that go backwards count on this number, which is below AILR when the table ended
  // early.
  setRunNumber("LW", shown);
  bottomMark(!table().eof());
  if (shown == 0) UWAGA("Koniec zbioru.");
}

void nextPage() {
  if (table().eof()) {
    UWAGA("Koniec zbioru.");
    return;
  }
  // The last record shown opens the new page as an overlap: after records 1 to 18 the table stands
  // at 19, and the next page shows 18 to 35.
  table().skip(-1);
  showPage();
}

void previousPage() {
  db::Table& t = table();
  // Goes to the first record shown. If nothing precedes it, the same number of steps forward
  // restores the position and the screen stays as it is.
  t.skip(-runNumber("LW"));
  if (!recordsBefore()) {
    t.skip(runNumber("LW"));
    UWAGA("Początek zbioru."_cp852);
    return;
  }
  // The old first record becomes the last of the new page: from 18 to 35 the table goes to 18,
  // then 17 back to 1, and shows 1 to 18. Near the start the skip stops at the first record.
  t.skip(-(PageShape().records - 1));
  showPage();
}

void firstPage() {
  table().goTop();
  showPage();
}

void lastPage() {
  table().goBottom();
  // Stepping back one less than the page size fills the page up to the end: with 100 records and
  // 18 to a page it shows 83 to 100.
  table().skip(-(PageShape().records - 1));
  showPage();
}

void lineDown() {
  const PageShape shape;
  if (table().eof()) {
    drawMark(shape.last, false, "");
    UWAGA("Koniec zbioru.");
    return;
  }
  topMark(true);
  scr().scroll(shape.first, 1, shape.last, 78, shape.perRecord);
  // The new record takes the lowest slot: row 22 with one row per record, row 21 with two. LW
  // stays, because one record leaves as another enters.
  drawRecord(shape.last + 1 - shape.perRecord);
  table().skip(1);
  bottomMark(!table().eof());
}

void lineUp() {
  const PageShape shape;
  db::Table& t = table();
  const int shown = runNumber("LW");
  // One step further than the first record shown. With 5 to 22 on the screen the table stands at
  // 23 and goes back 19 to record 4.
  t.skip(-(shown + 1));
  if (t.bof()) {
    drawMark(shape.first, false, "");
    UWAGA("Początek zbioru."_cp852);
    // The failed skip stopped at the first record, which is also the first one shown, so this
    // returns to just after the last.
    t.skip(shown);
  } else {
    topMark(recordsBefore());
    scr().scroll(shape.first, 1, shape.last, 78, -shape.perRecord);
    drawRecord(shape.first);
    // A full page drops its last record and a shorter one grows by one. In the example LW stays 18
    // and the table moves from 4 to 22, just after the new last record, 21.
    const int now = std::min(shape.records, shown + 1);
    setRunNumber("LW", now);
    t.skip(now);
  }
  bottomMark(!t.eof());
}

// The first field of the controlling index key, else the table's first field.
std::string searchField() {
  db::Table& t = table();
  std::string key = workAreas().orders().count() ? workAreas().orders().keyText() : std::string();
  // "_FIELD->" has to go first, or removing "FIELD->" would leave its underscore behind.
  // "FIELD->AB+FIELD->CD" becomes "AB+CD", and the part before the plus gives AB.
  key = rt::STRTRAN(rt::STRTRAN(rt::UPPER(key), "_FIELD->"), "FIELD->");
  std::string name = rt::ALLTRIM(key.substr(0, key.find('+')));
  if (name.empty() && !t.layout().fields().empty()) name = t.layout().fields()[0].name;
  return name;
}

// Asks a value for the field under picture "@!"; false when left by Esc.
bool askFieldValue(const std::string& prompt, int field, const char* helpKey, std::string& value) {
  const db::Table& t = table();
  const int width =
      t.layout().fields()[size_t(field)].type == 'C' ? t.layout().fields()[size_t(field)].len : 20;
  rt::Value typed(std::string(size_t(std::max(1, width)), ' '));
  // Called with a text the block stores it, without one it reads it. It holds a reference to the
  // local `typed`, so it must not be used after this function returns.
  auto block = rt::makeBlock([&typed](rt::Args& a) {
    if (a.count() > 0 && a[0].isText()) typed = a[0];
    return typed;
  });
  BGetRef get = ALERTGET(block, rt::Value("WW_WART"), "@!", nullptr, nullptr, {}, {}, rt::Value(helpKey));
  if (MYALERT(rt::Value(prompt), rt::arrayOf({rt::Value(get)})) != 1) return false;
  // The blanks that pad the entry to the field width are cut, or they would count as part of the
  // value to match.
  value = rt::TRIM(typed.text());
  return true;
}

// The field's value begins with the typed one, as "=" compares with exactness off.
bool fieldMatches(int field, const std::string& wanted) {
  const rt::Value v = table().get(field);
  // Other types are compared as trimmed text, so a typed "12" matches the number 120 as well as
  // 12.
  const std::string text = v.isText() ? v.text() : rt::ALLTRIM(rt::TRANSFORM(v, ""));
  return rt::textEquals(text, wanted, false);
}

void searchRecords() {
  db::Table& t = table();
  const uint32_t kept = t.recNo();
  bool asked = true;
  // If SZUKEKR exists, the module's own hook does the search, and Esc as the last key means that
  // it was given up.
  if (rt::Variables::exists("SZUKEKR")) {
    callReportHook("WYDSZUK");
    asked = keys().lastKey() != term::K_ESC;
  } else {
    const std::string name = searchField();
    const int field = t.fieldIndex(name);
    std::string value;
    if (field < 0) return;
    asked = askFieldValue("Podaj wartość klucza "_cp852 + name, field, "_WYDRSZUK", value);
    // With an active order the index finds the record; otherwise the table is read from the top
    // until a field value matches.
    if (asked && workAreas().orders().count() && workAreas().orders().order() != 0) {
      workAreas().orders().seek(rt::Value(value));
    } else if (asked) {
      for (t.goTop(); !t.eof() && !fieldMatches(field, value);) t.skip(1);
    }
  }
  if (asked) {
    if (t.eof()) {
      KOMENT("Brak rekordu");
      BLAD();
      // The old page is still on the screen, so going back to the kept record makes position and
      // LW agree again.
      t.goTo(kept);
    } else {
      // The record found becomes the first on the page.
      showPage();
    }
  }
  KOMENT("");
}

void groupRecords() {
  db::Table& t = table();
  bool asked = true;
  if (rt::Variables::exists("GR")) {
    callReportHook("STARTGR");
    asked = keys().lastKey() != term::K_ESC;
  } else {
    if (t.layout().fields().empty()) return;
    const std::string name = t.layout().fields()[0].name;
    std::string value;
    asked = askFieldValue("Podaj zakres pola "_cp852 + name, 0, "_WYDRZAKR", value);
    // The filter keeps its own copy of the value, because it is evaluated long after this function
    // has ended.
    if (asked) {
      // The typed value is compared in code; the text only describes the filter.
      workAreas().setFilter([value] { return fieldMatches(0, value); }, name + " = " + rt::quoteText(value));
      callReportHook("STARTGR");
    }
  }
  // The new filter may hide the records on the screen, so the page is built again from the top.
  if (asked) firstPage();
  KOMENT("");
}

// Binds the moving keys for the menu's wait; the bindings to put back.
std::vector<rt::Value> bindMoves() {
  const std::pair<int, void (*)()> moves[] = {{term::K_PGDN, nextPage},  {term::K_PGUP, previousPage},
                                              {term::K_DOWN, lineDown},  {term::K_UP, lineUp},
                                              {term::K_HOME, firstPage}, {term::K_END, lastPage}};
  std::vector<rt::Value> saved;
  for (const auto& [key, move] : moves) {
    // The handler copies the function pointer, as it runs later from the menu's key wait, when the
    // loop variable is gone.
    auto handler = rt::makeBlock([move](rt::Args&) {
      move();
      return rt::Value();
    });
    saved.push_back(rt::Value(SAVESETKEY(rt::arrayOf({key}), rt::Value(handler))));
  }
  return saved;
}

int offerMenu(rt::Value& choice) {
  ZER_DEF_KLAW();
  const std::vector<rt::Value> saved = bindMoves();
  // Row 2 is used when MW_LINIA gives no number.
  const int row = static_cast<int>(callAbove("MW_LINIA").numOr(2));
  scr().clear(row, 0, row, scr().maxCol());
  int chosen = 0;
  // The bindings are put back on an exception too; otherwise the moving keys would go on paging a
  // table after the browsing had ended.
  try {
    chosen = HACHOICE(row, runNumber("WW_POCZ"), rt::Variables::get("WW_ODST"), rt::Variables::get("WM_P"),
                      {}, choice);
  } catch (...) {
    for (const rt::Value& s : saved) RESTSETKEY(s);
    CZYT_DEF_KLAW();
    throw;
  }
  for (const rt::Value& s : saved) RESTSETKEY(s);
  CZYT_DEF_KLAW();
  // The chosen item is remembered so that the menu can open on it next time; a result of 0 leaves
  // the former choice.
  if (chosen > 0) choice = rt::Value(chosen);
  return chosen;
}

}  // namespace

// Separate from the print cargo, so a printed run and a preview do not overwrite each other's
// value.
rt::Value& previewCargo() {
  static rt::Value cargo;
  return cargo;
}

void EKRAN0() {
  rt::Scope scope;
  scope.declare("T", rt::Value("E"));
  scope.declare("AILL", rt::Value(1));
  scope.declare("AILR", rt::Value(18));
  scope.declare("APOCZ", rt::Value(5));
  scope.declare("DL", rt::Value(22));
  // The layout variables are set before the start hook runs, so a module can change them there.
  if (!startReportRun(scope)) return;
  if (!runVariableRoutine("CZYM_PRZEG", true)) PRZEGLADAJ();
  callReportHook("ENDWYDR");
}

void PRZEGLADAJ() {
  if (!workAreas().used()) {
    UWAGA("Koniec zbioru.");
    return;
  }
  const rt::Value keptCargo = previewCargo();
  const std::string keptFilter = workAreas().filterText();
  // With exactness off, "=" compares by beginning, so "ABC" = "AB" is true for code that follows
  // this setting while browsing. The former setting returns at the end.
  const bool keptExact = std::exchange(rt::sets().exact, false);
  rt::Scope scope;
  scope.declare("WW_ODST", rt::Value(1));
  scope.declare("WW_POCZ", rt::Value(0));
  rt::Value& choice = scope.declare("WW_WYB", rt::Value(1));
  scope.declare("LW", rt::Value(0));
  for (const char* name : {"F2", "KLUCZ0", "HHHH", "RRRR", "GGGG"}) scope.declare(name);
  scope.declare("G_FIL", rt::Value(keptFilter));
  rt::Value& showAgain = scope.declare("WSK_KON", rt::Value(true));
  scope.declare("WM_P", rt::arrayOf({"Następny_ekr"_cp852, "Poprzedni_ekr", "1-szy", "Ostatni", "Szukaj",
                                     "Grupa", "Zakończ_przeglądanie"_cp852}));
  scr().clear(4, 1, 22, 78);
  callReportCallback("ENAG", {}, previewCargo());
  showPage();
  for (bool browsing = true; browsing;) {
    showAgain = rt::Value(true);
    const int chosen = offerMenu(choice);
    // A routine run by a key during the menu can set WSK_KON to false; the menu result is then
    // ignored and the menu offered again. A value that is not logical counts as true.
    if (!showAgain.logicalOr(true)) continue;
    switch (chosen) {
      case 1:
        nextPage();
        break;
      case 2:
        previousPage();
        break;
      case 3:
        firstPage();
        break;
      case 4:
        lastPage();
        break;
      case 5:
        searchRecords();
        break;
      case 6:
        groupRecords();
        break;
      // Takes both the seventh item and 0, the result without a choice.
      default:
        browsing = false;
    }
  }
  if (!keptFilter.empty() && workAreas().filterText() != keptFilter) workAreas().setFilter(keptFilter);
  rt::sets().exact = keptExact;
  previewCargo() = keptCargo;
}

}  // namespace kvor
