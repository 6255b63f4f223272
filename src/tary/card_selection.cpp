/*
 * Runs a list over the selection table, where each row pairs a source field with a target field
 * and a deleted record means a pair that is not chosen. WYBPOL selects the table and hands it to
 * EWIDTAB, which calls back by name: DS_POL paints a row and OBSKLAWPOL answers a key. The two
 * share one static editor state: Tab flips the display mode, while F2 just leaves a request that
 * the next drawing of the highlighted row carries out. The routines have to be registered before
 * WYBPOL runs.
 */
#include "tary/card_selection.h"

#include <memory>
#include <string>

#include "db/table.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/table_list.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/messages.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "tary/card_mapping.h"
#include "tary/register_kit.h"
#include "term/keys.h"
#include "ui/get.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

constexpr int kExpressionWidth = 30;

// The editor's display mode and the pending request to edit the highlighted pair's expression.
struct EditorState {
  bool expressions = false;
  // Set by F2 and acted on by DS_POL, which looks at it in expression mode; in description mode
  // the request waits until Tab switches over.
  bool editRequested = false;
};
EditorState& editor() {
  static EditorState state;
  return state;
}

std::string fieldText(const char* name) { return rt::ALLTRIM(fieldValue(name).textOr()); }

std::string defaultSource() { return sourceAlias() + "->" + fieldText("FIELD_NAME"); }

std::string tableName(const std::string& alias) {
  return alias == "CE" ? std::string("Cennika") : std::string("Kartoteki Produktów"_cp852);
}

// Keeps what was typed as the pair's expression: empty for nothing or the source field itself.
void storeExpression(const std::string& typed) {
  // An empty WYR stands for the source field itself: on a row whose FIELD_NAME is SWW with source
  // alias CE, typing CE->SWW stores an empty text.
  const std::string text = rt::ALLTRIM(typed);
  db::Table& t = kvor::workAreas().current();
  t.put(t.fieldIndex("WYR"), rt::Value(text == defaultSource() ? std::string() : text));
  t.commit();
}

// The input field over the highlighted pair's expression; the key that ended it decides whether the
// request stays (an arrow: the edit follows to the next pair).
void editExpression(int row, int column) {
  const std::string current = fieldText("WYR");
  rt::Value text(rt::PADR(current.empty() ? defaultSource() : current, kExpressionWidth));
  // Called with an argument the block stores it, without one it reads. It holds text by reference,
  // so the input must end before this function returns.
  auto block = rt::makeBlock([&text](rt::Args& a) {
    if (a.count() > 0) text = a[0];
    return text;
  });
  auto field = std::make_shared<ui::Get>(row, column, block, "WYR");
  // Lets the up and down arrows end the input as well; the earlier setting goes back afterwards so
  // that other forms keep theirs.
  const bool previousExit = kvor::READEXIT(true);
  kvor::READMODAL({field});
  kvor::READEXIT(previousExit);
  const int key = kvor::keys().lastKey();
  if (key != term::K_ESC) storeExpression(std::string(text.textOr()));
  // The arrow is put back for the list, which moves the highlight; drawing the new row then opens
  // its input, because the request is still set.
  if (key == term::K_UP || key == term::K_DOWN)
    kvor::keys().stuff(key);
  else
    editor().editRequested = false;
}

void DS_POL(int row) {
  rt::CallFrame frame("DS_POL");
  const int left = kvor::listInt("X_KP");
  db::Table& t = kvor::workAreas().current();
  kvor::scr().put(row, left + 1, t.deleted() ? " " : "*");
  kvor::scr().put(row, left + 36, "==>");
  if (!editor().expressions) {
    kvor::scr().put(row, left + 3, rt::PADR(NAZWAPOLA(fieldText("FIELD_NAME"), sourceAlias()), 33));
    kvor::scr().put(row, left + 43, NAZWAPOLA(fieldText("POLE_WYJ"), targetAlias()));
    return;
  }
  kvor::scr().put(row, left + 43, rt::PADR(targetAlias() + "->" + fieldText("POLE_WYJ"), 30));
  const bool highlighted = kvor::listVar("WS_WYS").isLogical() && kvor::listVar("WS_WYS").logical();
  if (editor().editRequested && highlighted) editExpression(row, left + 3);
  // Read after the edit, so the row shows what was just stored.
  const std::string expression = fieldText("WYR");
  kvor::scr().put(row, left + 3,
                  rt::PADR(expression.empty() ? defaultSource() : expression, kExpressionWidth));
}

// Whether the pair may be chosen: its source value has the pair's type, and so has the target field
// when the source is the field itself.
bool choosable() {
  const std::string type = fieldText("FIELD_TYPE");
  const std::string expression = fieldText("WYR");
  if (storedExpressionType(sourceText(expression, fieldText("FIELD_NAME"))) != type) return false;
  return !expression.empty() || fieldType(targetAlias(), fieldText("POLE_WYJ")) == type;
}

// Dropping a pair needs no check; choosing one does. The change is committed while the record is
// still locked, and without the lock nothing happens.
void toggleChoice() {
  if (!kvor::LOCKREC(false)) return;
  db::Table& t = kvor::workAreas().current();
  if (!t.deleted())
    t.markDeleted();
  else if (choosable())
    t.recall();
  else
    kvor::UWAGA("Przeniesienie niemożliwe"_cp852);
  t.commit();
  t.unlock(t.recNo());
}

// Returns 0 to end the list and 2 to stay in it.
int OBSKLAWPOL() {
  rt::CallFrame frame("OBSKLAWPOL");
  switch (kvor::listInt("ZN")) {
    case term::K_ENTER:
      toggleChoice();
      return 2;
    case term::K_TAB:
      editor().expressions = !editor().expressions;
      kvor::CZPOL();
      kvor::WYSCAL(-kvor::listInt("PR"), kvor::listInt("X_WP"), kvor::listInt("X_IL"));
      return 2;
    case term::K_F2:
      editor().editRequested = true;
      return 2;
    case term::K_ESC:
      return 0;
    default:
      return 2;
  }
}

}  // namespace

void WYBPOL() {
  rt::CallFrame frame("WYBPOL");
  db::WorkAreas& areas = kvor::workAreas();
  const int previous = areas.selected();
  areas.select(selectionNumber());
  if (!areas.used()) {
    areas.select(previous);
    return;
  }
  // The state is static, so without this reset, here and after the list, a display mode or an
  // unfinished request would carry over to another run.
  editor() = EditorState{};
  // Pairs not chosen are deleted records and must stay in the list to be chosen again, so this
  // object has to live until the list ends.
  DeletedShown shown;
  kvor::KOMENT("Enter - wybór pola do przeniesienia"_cp852);
  areas.current().goTop();
  kvor::ListOptions o;
  o.userRoutine = rt::Value("OBSKLAWPOL");
  o.frame = rt::Value(true);
  o.heading = rt::Value("   Pole z " + rt::PADR(tableName(sourceAlias()), 33) + "Pole z " +
                        rt::PADR(tableName(targetAlias()), 33));
  o.hint = rt::Value(true);
  o.letterSearch = rt::Value(true);
  o.searchLength = rt::Value(10);
  o.searchColumn = rt::Value(1);
  o.helpKey = rt::Value("_TARVIKWYB");
  // The suffix POL leads the list to the row routine DS_POL.
  kvor::EWIDTAB(5, 1, 22, 78, {}, {}, "POL", o);
  editor() = EditorState{};
  areas.current().goTop();
}

void registerCardSelectionRoutines() {
  rt::defineRoutine("OBSKLAWPOL", [](rt::Args&) { return rt::Value(OBSKLAWPOL()); });
  rt::defineRoutine("DS_POL", [](rt::Args& a) {
    DS_POL(static_cast<int>(a[0].numOr(0)));
    return rt::Value();
  });
}

}  // namespace tary
