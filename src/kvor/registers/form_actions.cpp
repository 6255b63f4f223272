// The record actions of the form engine (append, update, delete under the record locks with the change
// register) and the "Różne" choice (group, filter, order of the active part).
#include <algorithm>

#include "db/order_list.h"
#include "db/table.h"
#include "kvor/data/change_register.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/engine.h"
#include "kvor/registers/form_engine.h"
#include "kvor/registers/form_state.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/screen/colours.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/messages.h"
#include "rt/cp852_literal.h"
#include "rt/expression.h"
#include "rt/strings.h"
#include "term/keys.h"
#include "ui/get.h"

namespace kvor::form {

using namespace rt::cp852_literals;

namespace {

// The actions expect the active part's area to be selected already.
db::Table& table() { return workAreas().current(); }

bool leftByEsc() { return keys().lastKey() == term::K_ESC; }

void escHint(const char* letter, const std::string& text) {
  listVar("F") = rt::Value(letter);
  const int row = MW_LINIA();
  scr().clear(row, 0, row, scr().maxCol());
  scr().put(row, 1, "Esc", standardPair(colourVariable("C_I")));
  scr().put(row, 5, text);
}

void clearLastRow() { scr().clear(scr().maxRow(), 0, scr().maxRow(), scr().maxCol()); }

// Slot 9 gets the fields and the answer by reference, so the form's edits come back in `fields`.
// An answer that is not logical counts as a refusal, and Esc as the last key cancels even when the
// answer is true. Mode 1 is an append, 2 an update.
bool input(int row, int mode, rt::Value& fields) {
  setListInt("BLAD", 0);
  rt::Value ok(true);
  dispatch(9, {rt::Value(row), rt::Value(mode), Arg::ref(fields), Arg::ref(ok)}, ok);
  return ok.logicalOr(false) && !leftByEsc();
}

// Called only with the record locked and current: after a successful add, or under the update's
// lock.
void writeFields(rt::Value& fields, int mode) {
  rt::Value ok(true);
  dispatch(14, {Arg::ref(fields), Arg::ref(ok), rt::Value(mode)}, ok);
}

// Shows both parts again, each in its own window with its own scope.
void redisplayBoth() {
  State& s = top();
  const int active = s.active;
  // redisplay works on the active part, so `active` is switched for each part in turn and put back
  // at the end, together with the selected area.
  for (int which : {kItems, kHeader}) {
    if (which == kHeader && !s.hasHeader) continue;
    s.active = which;
    if (activePart().available) {
      workAreas().select(activePart().area);
      redisplay();
    }
  }
  s.active = active;
  if (activePart().available) workAreas().select(activePart().area);
}

// The scope is made a block because the actions evaluate only blocks; a bare text would be taken
// for no scope. The text is copied into the block, so it outlives the caller's.
rt::Value constantScope(const std::string& text) {
  return rt::Value(std::make_shared<rt::NativeBlock>([text](rt::Args&) { return rt::Value(text); }));
}

// The length of the current order's key on the current record; 0 without a table or without an
// index.
int keyLength() {
  if (!workAreas().used() || workAreas().orders().count() == 0) return 0;
  return static_cast<int>(workAreas().orders().at().key().evaluate().size());
}

// The new scope of the active part: its first record at the top of the window.
void takeScope(const rt::Value& scope) {
  SETS_F(scope);
  activePart().position = 0;
  // goScopeHome tells whether the scope holds a record, and `current` must be right before the
  // part is redrawn.
  top().current = goScopeHome();
  redisplay();
}

// Reads one text on the message row after a prompt, again while `check` refuses it (the check says
// why); false after Esc.
bool readText(const std::string& prompt, std::string& text,
              const std::function<bool(const std::string&)>& check) {
  const int row = scr().maxRow();
  SavedRows rows;
  // Lives outside the loop, so a refused text is offered again for correction instead of the
  // starting one.
  rt::Value value(text);
  auto access = std::make_shared<rt::NativeBlock>([&value](rt::Args& a) {
    if (a.count() > 0) value = a[0];
    return value;
  });
  // A prompt of 20 bytes puts the field at column 21; on a screen whose last column is 79 this
  // leaves 79 - 21 + 1 = 59 columns, so the picture is "@S59". The limits keep the field on the
  // screen and at least one column wide, however long the prompt is.
  const int column = std::min(static_cast<int>(prompt.size()) + 1, scr().maxCol());
  const int width = std::max(scr().maxCol() - column + 1, 1);
  for (;;) {
    scr().clear(row, 0, row, scr().maxCol());
    scr().put(row, 0, prompt);
    auto get = std::make_shared<ui::Get>(row, column, access, "NewS_F", "@S" + std::to_string(width));
    READMODAL({get});
    // Returns before `text` is assigned, so after Esc the caller's text is unchanged.
    if (leftByEsc()) return false;
    text = std::string(value.textOr());
    if (check(text)) return true;
  }
}

// A condition typed by the user: compiled restricted, taken only when it gives a logical.
rt::ExpressionRef userCondition(const std::string& text) {
  rt::ExpressionRef e = rt::compileExpression(rt::ALLTRIM(text), rt::ExprMode::Restricted);
  if (!e) return nullptr;
  // The trial runs on the current record only. A condition that fails there, or gives something
  // other than a logical, is refused before it can become a scope.
  try {
    if (!e->eval().isLogical()) return nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
  return e;
}

bool conditionCase(const rt::Value& scope, rt::Value& buffer, const std::string& start) {
  // Padded to at least 60 characters, or to the key's length if that is greater, to give the user
  // room to type.
  std::string text = rt::PADR(start, std::max<int>(keyLength(), 60));
  const bool confirmed =
      readText(std::string("Wprowadź warunek filtru"_cp852), text, [](const std::string& t) {
        if (userCondition(t)) return true;
        UWAGA(std::string("Warunek musi być poprawnym wyrażeniem logicznym."_cp852));
        return false;
      });
  (void)scope;
  if (!confirmed) return false;
  // readText hands back only the text, so the condition is compiled once more for the block, which
  // keeps the expression alive as long as the scope exists.
  rt::ExpressionRef e = userCondition(text);
  if (!e) return false;
  buffer = rt::Value(rt::TRIM(text));
  takeScope(rt::Value(std::make_shared<rt::NativeBlock>([e](rt::Args&) {
    rt::Value v = e->eval();
    // On other records the result may be of another type; such a record counts as outside the
    // filter.
    return v.isLogical() ? v : rt::Value(false);
  })));
  return true;
}

// Gives the text the filter prompt starts with: the block's own source if it has one, else its
// value when that is text, else nothing.
std::string scopeText(const rt::Value& scope) {
  if (scope.isBlock()) {
    const std::string_view source = scope.block()->source();
    if (!source.empty()) return std::string(source);
    rt::Value v = scope.block()->call();
    if (v.isText()) return v.text();
  }
  return {};
}

}  // namespace

void appendAction(rt::Value& fields, rt::Value& ok) {
  Part& p = activePart();
  SavedRows rows;
  clearLastRow();
  escHint("D", "- rezygnacja z dopisywania");
  // Restored at the end when nothing was appended.
  const int position = p.position;
  bool appended = false;
  do {
    refreshValues();
    fields = top().cargo;
    // A full window makes room for the new record by scrolling up one record. With top 5, six rows
    // and two lines per record, screen rows 5 to 16 move up by 2 and the count drops from 6 to 5.
    if (p.lines > 0 && p.rows > 1 && p.count >= p.rows) {
      scr().scroll(p.win.top, p.win.left, p.win.top + p.rows * p.lines - 1, p.win.right, p.lines);
      p.count = p.rows - 1;
      scr().put(p.win.top, p.win.right + 1, "«"_cp852, standardPair(colourVariable("C_I")));
    }
    if (!input(GETGETPOS(), 1, fields)) break;
    // A failed add leaves the pointer on an old record: nothing is written to it.
    const bool added = p.reuse ? ADDRECALL(true) : ADDREC(true);
    // Jumps to the loop's condition: a looping part opens the form again unless Esc was the last
    // key, otherwise the action ends.
    if (!added) continue;
    top().current = true;
    writeFields(fields, 1);
    rt::Value snapshot;
    // Taken after the fields are written, since a new record has no earlier contents to compare;
    // updateAction takes its snapshot before writing. The locks are released and the tables
    // committed before the change is registered.
    REJZMIA_START(snapshot, "D");
    table().unlockAll();
    commitAllAreas();
    REJZMIA_ZAP(snapshot, "D");
    listVar("WSK_REPL") = rt::Value(true);
    p.position = 0;
    redisplay();
    listVar("NUREK") = rt::Value(static_cast<int>(table().recNo()));
    appended = true;
  } while (p.loop && !leftByEsc());
  if (!appended) p.position = position;
  if (top().refresh || top().active == kItems) redisplayBoth();
  ok = rt::Value(appended);
}

void updateAction(rt::Value& fields, rt::Value& ok) {
  SavedRows rows;
  escHint("A", "- rezygnacja z aktualizacji");
  setListInt("BLAD", 0);
  ok = rt::Value(false);
  db::Table& t = table();
  if (!LOCKREC(true, true)) return;
  // Kept because the form and its callbacks may move the pointer; the unlock must hit this record.
  const uint32_t record = t.recNo();
  // The lock read the record again: the form starts from what it holds now.
  refreshValues();
  fields = top().cargo;
  // The scope is checked first, so the form is not opened for a record that another workstation
  // has moved out of the part.
  if (!F_ISINSCOPE(activePart().scope) || !input(recordRow(activePart().position), 2, fields)) {
    t.unlock(record);
    redisplay();
    return;
  }
  rt::Value snapshot, changes;
  // The snapshot must precede writeFields: REJZMIA_END compares it with the written record to find
  // the changes.
  REJZMIA_START(snapshot, "A");
  writeFields(fields, 2);
  REJZMIA_END(snapshot, changes);
  t.unlock(record);
  commitAllAreas();
  REJZMIA_ZAP(changes, "A");
  listVar("WSK_REPL") = rt::Value(true);
  redisplay();
  ok = rt::Value(true);
}

void deleteAction(rt::Value&, rt::Value& ok) {
  Part& p = activePart();
  db::Table& t = table();
  ok = rt::Value(false);
  listVar("F") = rt::Value("K");
  if (!LOCKREC(true, true)) return;
  const uint32_t record = t.recNo();
  // The lock read the record again: a record that left the part meanwhile is not deleted from it.
  if (!F_ISINSCOPE(p.scope)) {
    t.unlock(record);
    UWAGA(std::string("Rekord zmieniony na innym stanowisku jest już poza ewidencją - nie skasowano."_cp852));
    return;
  }
  const std::string area = scr().save(3, 65, 6, 78);
  const int answer = VACHOICE(3, 65, rt::Value(rt::Array::of({"Kasowanie", "Rezygnacja"})), rt::Value(1));
  scr().restore(3, 65, 6, 78, area);
  // Only the first item deletes; Esc and "Rezygnacja" go straight to the unlock with `ok` still
  // false.
  if (answer == 1) {
    // The neighbours are noted before the record is blanked: blanking moves it in the index.
    const long after = F_SKIP(1, p.scope);
    const uint32_t next = after == 1 ? t.recNo() : 0;
    t.goTo(record);
    const long before = F_SKIP(-1, p.scope);
    const uint32_t previous = before == -1 ? t.recNo() : 0;
    t.goTo(record);
    // Registered while the record still holds its data; CZYSCREK blanks the fields right after.
    REJZMIA_ZAP({}, "K");
    CZYSCREK();
    t.markDeleted();
    t.commit();
    listVar("WSK_REPL") = rt::Value(true);
    // The next record moves up into the same window row, so the position stays. When the last
    // record goes, the one before it becomes current one row higher: position 3 becomes 2.
    if (next != 0) {
      t.goTo(next);
    } else if (previous != 0) {
      t.goTo(previous);
      if (p.position > 0) --p.position;
    } else {
      // The part is empty now: the pointer is left behind the last record and `current` is false.
      p.position = 0;
      top().current = false;
      t.goBottom();
      if (!t.eof()) t.skip(1);
    }
    ok = rt::Value(true);
  }
  if (t.isLocked(record)) t.unlock(record);
}

void miscAction(const rt::Value& scope, rt::Value& buffer, rt::Value& ok) {
  const rt::Value v = scope.isBlock() ? scope.block()->call() : rt::Value();
  // The kind of the scope's value decides the first item, and the order choice is always last, so
  // its number equals the size of the list. With a text scope 1 is "Grupa" and 2 the order;
  // without a scope the order is item 1.
  std::vector<rt::Value> items;
  if (v.isText()) items.emplace_back("Grupa");
  if (v.isLogical()) items.emplace_back("Filtr");
  items.emplace_back(std::string("Porządek"_cp852));
  const std::string area = scr().save(3, 60, 7, 78);
  const int choice = VACHOICE(3, 60, rt::Value(std::make_shared<rt::Array>(items)), rt::Value(1));
  scr().restore(3, 60, 7, 78, area);
  ok = rt::Value(false);
  if (choice <= 0) return;
  // Passed by reference, so the callback can turn it to false; that becomes the action's result.
  rt::Value done(true);
  if (choice == static_cast<int>(items.size())) {
    dispatch(31, {scope, rt::Value(), Arg::ref(buffer), Arg::ref(done)}, done);
  } else {
    dispatch(29, {scope, Arg::ref(buffer), Arg::ref(done), rt::Value()}, done);
  }
  ok = done;
}

void groupAction(const rt::Value& scope, rt::Value& buffer, rt::Value& ok, const rt::Value& prompt) {
  const rt::Value v = scope.isBlock() ? scope.block()->call() : rt::Value();
  // A scope that gives no text is handled as a condition, so one slot can serve both "Grupa" and
  // "Filtr".
  if (!v.isText()) {
    ok = rt::Value(conditionCase(scope, buffer, scopeText(scope)));
    return;
  }
  std::string text = rt::PADR(v.text(), std::max(keyLength(), 1));
  const std::string shown =
      prompt.isText() ? prompt.text() : std::string("Wprowadź początek wyrażenia kluczowego"_cp852);
  if (!readText(shown, text, [](const std::string&) { return true; })) {
    ok = rt::Value(false);
    return;
  }
  buffer = rt::Value(rt::TRIM(text));
  // Trailing blanks are cut so that a short entry works as a prefix: "AB" padded to ten characters
  // must not ask for eight blanks after it. An entry left blank becomes the empty prefix.
  takeScope(constantScope(rt::TRIM(text)));
  ok = rt::Value(true);
}

void filterAction(const rt::Value& scope, rt::Value& buffer, rt::Value& ok) {
  ok = rt::Value(conditionCase(scope, buffer, scopeText(scope)));
}

void orderAction(const rt::Value&, const rt::Value& list, rt::Value& buffer, rt::Value& ok) {
  ok = rt::Value(false);
  if (!workAreas().used()) return;
  db::OrderList& orders = workAreas().orders();
  std::vector<rt::Value> items;
  // The caller's list only supplies other captions: item n still selects index order n.
  if (list.isArray()) {
    items = list.array()->items();
  } else {
    for (size_t n = 1; n <= orders.count(); ++n) items.emplace_back(orders.keyText(n));
  }
  if (items.empty()) return;
  const int width = 40;
  const std::string area = scr().save(3, 20, 6 + static_cast<int>(items.size()), 20 + width);
  const int choice = VACHOICE(3, 20, rt::Value(std::make_shared<rt::Array>(items)),
                              rt::Value(static_cast<int>(orders.order())),
                              rt::Value(std::string("Wybierz porządek wyświetlania:"_cp852)));
  scr().restore(3, 20, 6 + static_cast<int>(items.size()), 20 + width, area);
  if (choice <= 0 || static_cast<size_t>(choice) > orders.count()) return;
  orders.setOrder(static_cast<size_t>(choice));
  buffer = rt::Value(choice);
  // The old prefix or filter belonged to the former order, so the part starts again with an empty
  // prefix.
  takeScope(constantScope(""));
  ok = rt::Value(true);
}

}  // namespace kvor::form
