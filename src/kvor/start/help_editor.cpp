// The help editor: creating, changing and deleting the help entries of a key, for the module and
// for the whole suite.  The help table is shared by every module, so editing needs both the switch
// RMAKE in the environment and the administrator.
#include <optional>
#include <string>
#include <vector>

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/data/locks.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/bget.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/forms.h"
#include "kvor/screen/regions.h"
#include "kvor/start/help.h"
#include "os/environment.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"
#include "ui/memo_editor.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr const char* kAdministrator = " 0";
constexpr int kHintWidth = 80;
constexpr int kEditorRows = 16;
constexpr int kCtrlW = 23;  // leaves the text editor keeping the text

std::string field(db::Table& t, const char* name) { return std::string(t.get(t.fieldIndex(name)).textOr()); }

// The hint-line dialog; false after Esc.  The line comes back padded to the field's width.
bool askHintLine(const std::string& key, std::string& hint) {
  hint = rt::PADR(hint, kHintWidth);
  auto block = rt::makeBlock([&hint](rt::Args& args) {
    if (args.count() > 0 && args[0].isText()) hint = args[0].text();
    return rt::Value(hint);
  });
  BGetRef get = ALERTGET(block, rt::Value("CLINIA"), "@S60");
  return MYALERT(rt::Value("Podaj dolną linię helpa: "_cp852 + key), rt::arrayOf({rt::Value(get)})) == 1;
}

ui::MemoAnswer ___HELPMEMO(ui::MemoState& s) {
  if (s.mode != ui::MemoMode::KeyException) return ui::MemoAnswer::byDefault();
  if (s.key == term::K_INS) {
    // The editor switches the mode after this answer; the cursor shows what it becomes.
    CURSOR(READINSERT() ? 1 : 2);
    return ui::MemoAnswer::byDefault();
  }
  if (s.key == term::K_ESC && s.changed &&
      MYALERT(rt::Value("Wyjście bez zapisu ?"_cp852), rt::arrayOf({rt::Value("Nie"), rt::Value("Tak")})) !=
          2)
    return ui::MemoAnswer::ignore();
  return ui::MemoAnswer::byDefault();
}

// The long-text editor over the bottom rows; the text when left other than by Esc.
std::optional<std::string> editLongText(const std::string& key, const std::string& hint,
                                        const std::string& text) {
  int last = scr().maxRow(), right = scr().maxCol();
  int top = last - kEditorRows + 1;
  rt::Value region = SSCREEN(rt::Value(top), rt::Value(0), rt::Value(last), rt::Value(right));
  scr().clear(top, 0, last, right);
  scr().box(top, 0, last, right, term::kFrameSingle);
  scr().put(top + 1, 1, rt::PADC("P O M O C dla " + key, 76));
  scr().put(top + 2, 1, rt::PADC(rt::ALLTRIM(hint), 76));
  std::string colour = scr().setColour(rt::Variables::get("C_K").textOr("W/N"));
  CURSOR(READINSERT() ? 2 : 1);
  ui::MemoEditor editor(top + 3, 2, last - 1, right - 1, text, true);
  editor.setUserFunction(___HELPMEMO);
  bool kept = editor.run();
  scr().setColour(colour);
  RSCREEN(region);
  if (!kept) return std::nullopt;
  return editor.text();
}

// Asks the hint line and the long text until both are written or the hint dialog is left by Esc.
bool EDITXTHELP(const std::string& key) {
  db::Table& t = *workAreas().tableIn(kHelpTable);
  std::string hint = field(t, "LINIA");
  std::string text = field(t, "TEKST");
  while (askHintLine(key, hint)) {
    std::optional<std::string> edited = editLongText(key, hint, text);
    if (!edited) continue;
    t.put(t.fieldIndex("LINIA"), rt::Value(hint));
    t.put(t.fieldIndex("TEKST"), rt::Value(*edited));
    return true;
  }
  return false;
}

enum class HelpAction { Modify, Delete, Create };

struct HelpChoice {
  HelpAction action;
  int system;
  std::string caption;
};

std::vector<HelpChoice> choicesFor(const std::string& key, int module) {
  std::vector<HelpChoice> choices;
  db::OrderList& orders = workAreas().orders(kHelpTable);
  for (int system : {module, 0}) {
    std::string whose =
        system == 0 ? " helpa ogólnego"_cp852 : " helpa dla systemu " + rt::LTRIM(rt::STR(system, 10));
    if (orders.seek(rt::Value(key + rt::STR(system, 2)))) {
      choices.push_back({HelpAction::Modify, system, "Modyfikacja" + whose});
      choices.push_back({HelpAction::Delete, system, "Usunięcie"_cp852 + whose});
    } else {
      choices.push_back({HelpAction::Create, system, "Tworzenie" + whose});
    }
  }
  return choices;
}

void deleteEntry(const std::string& key) {
  int answer = MYALERT(rt::Value("Usunąć help: "_cp852 + rt::TRIM(key) + " ??????????"),
                       rt::arrayOf({rt::Value("Nie"), rt::Value("Tak")}));
  if (answer == 2) REMOVEREC();
}

void createEntry(const std::string& key, int system) {
  if (!ADDREC()) return;
  db::Table& t = *workAreas().tableIn(kHelpTable);
  t.put(t.fieldIndex("POLE"), rt::Value(key));
  t.put(t.fieldIndex("SYSTEM"), rt::Value(system));
  // An entry nobody wrote must not stay behind as an empty help.
  if (!EDITXTHELP(key)) {
    CZYSCREK();
    t.markDeleted();
  }
}

void runChoice(const HelpChoice& choice, const std::string& key) {
  if (choice.action == HelpAction::Create) return createEntry(key, choice.system);
  if (!workAreas().orders(kHelpTable).seek(rt::Value(key + rt::STR(choice.system, 2)))) return;
  if (choice.action == HelpAction::Delete) return deleteEntry(key);
  if (LOCKREC()) EDITXTHELP(key);
}

// Keys the editor's dialogs need for themselves while it runs.
rt::Value keysTakenByEditor() {
  rt::ArrayRef a = rt::Array::make();
  for (int code : {term::K_TAB, term::K_SH_TAB, term::K_F1, term::K_INS, term::K_RIGHT, term::K_LEFT,
                   term::K_UP, term::K_DOWN, term::K_PGUP, term::K_PGDN, term::K_CTRL_PGUP, term::K_CTRL_PGDN,
                   term::K_HOME, term::K_END, term::K_ENTER, term::K_ESC, kCtrlW})
    a->add(rt::Value(code));
  return rt::Value(a);
}

void editEntries(const std::string& key) {
  if (rt::TRIM(key).empty()) {
    MYALERT(rt::Value("Brak nazwy dla pozycji helpa"));
    return;
  }
  if (!helpTableAvailable()) {
    MYALERT(rt::Value("Zbiór HELP'a nie jest dostępny"_cp852));
    return;
  }
  db::Table& t = *workAreas().tableIn(kHelpTable);
  uint32_t record = t.recNo();
  int selected = workAreas().select(kHelpTable);
  std::vector<HelpChoice> choices = choicesFor(key, USER_SYSTEM());
  rt::ArrayRef captions = rt::Array::make();
  for (const HelpChoice& c : choices) captions->add(rt::Value(c.caption));
  AlertOptions options;
  options.fifth = rt::Value(1);
  int chosen = MYALERT(rt::Value("Help dla pola " + key), rt::Value(captions), options);
  if (chosen > 0) runChoice(choices[static_cast<size_t>(chosen - 1)], key);
  t.commit();
  t.unlockAll();
  t.goTo(record);
  workAreas().select(selected);
}

}  // namespace

bool EDITHELP(const rt::Value& key) {
  // The record in use before any login carries the administrator's number too: only a login counts.
  if (os::getEnv("RMAKE").empty() || !userLoggedIn() || USER_STR() != kAdministrator) return true;
  rt::ArrayRef saved = SAVESETKEY(keysTakenByEditor(), {});
  std::string colour = scr().setColour(rt::Variables::get("C_H").textOr("W/N"));
  bool insert = READINSERT();
  int cursor = scr().cursorShape();
  int row = scr().cursorRow(), col = scr().cursorCol();
  editEntries(key.isText() ? helpKeyOf(key.text()) : std::string());
  READINSERT(insert);
  scr().setColour(colour);
  CURSOR(cursor);
  scr().setCursor(row, col);
  RESTSETKEY(rt::Value(saved));
  return true;
}

}  // namespace kvor
