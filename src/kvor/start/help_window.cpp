// The hint line on the bottom row and the "P O M O C" window of the long text.
#include <algorithm>
#include <vector>

#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/regions.h"
#include "kvor/start/help.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"
#include "rt/variables.h"
#include "term/keys.h"
#include "term/terminal.h"
#include "term/window.h"
#include "ui/memo_editor.h"
#include "ui/memo_text.h"

namespace kvor {

using namespace rt::cp852_literals;

namespace {

constexpr const char* kMoreHelp = " F1-POMOC ";
constexpr int kLineWidth = 79;
constexpr int kMinRows = 4;
constexpr int kMaxRows = 18;
// The viewer's own keys reach its user function as this character, with the real key noted.
constexpr int kNotedKeyMark = 20;
constexpr int kCtrlW = 23;  // leaves the text editor keeping the text

int mouseCode(const char* variable, int fallback) {
  rt::Value v = rt::Variables::get(variable);
  return v.isNumber() ? static_cast<int>(v.num()) : fallback;
}

// Every hot key the viewer takes for itself or keeps quiet while it runs.
std::vector<int> keysTakenByViewer() {
  std::vector<int> codes = {term::K_END,   term::K_HOME, term::K_UP,   term::K_DOWN, term::K_LEFT,
                            term::K_RIGHT, term::K_PGDN, term::K_PGUP, term::K_TAB,  term::K_SH_TAB};
  for (int f = 0; f < 10; ++f) {
    codes.push_back(f == 0 ? term::K_F1 : term::K_F2 - (f - 1));
    codes.push_back(term::K_SH_F1 - f);
    codes.push_back(term::K_CTRL_F1 - f);
    codes.push_back(term::K_ALT_F1 - f);
  }
  for (int code : {term::K_F11, term::K_F12, term::K_SH_F11, term::K_SH_F12, term::K_CTRL_F11,
                   term::K_CTRL_F12, term::K_ALT_F11, term::K_ALT_F12})
    codes.push_back(code);
  return codes;
}

rt::Value codesOf(const std::vector<int>& codes) {
  rt::ArrayRef a = rt::Array::make();
  for (int code : codes) a->add(rt::Value(code));
  return rt::Value(a);
}

// The long text of the item's record, soft line breaks dropped.
std::string recordText(int record) {
  db::Table* t = workAreas().tableIn(kHelpTable);
  if (!t) return "";
  uint32_t saved = t->recNo();
  t->goTo(static_cast<uint32_t>(record));
  std::string text(t->get(t->fieldIndex("TEKST")).textOr());
  t->goTo(saved);
  return rt::STRTRAN(text, std::string(1, ui::kSoftBreak) + "\n", "");
}

int leadingFilledLines(const std::string& text) {
  int count = 0;
  for (const ui::MemoLine& line : ui::splitMemo(text, kLineWidth)) {
    if (rt::TRIM(line.text).empty()) break;
    ++count;
  }
  return count;
}

// What the viewer's user function needs between calls.
struct Viewer {
  int noted = 0;     // the key behind the last mark character
  int noteRow = -1;  // where a noted mouse event happened
  int noteCol = -1;
  int shownLine = 0;  // the line the scroll bar was drawn for
  int rows = 0;       // text rows of the window
  int barTop = 0;     // first and last row of the scroll bar
  int barBottom = 0;
};

ui::MemoAnswer ___HELPDISPLAY(Viewer& v, ui::MemoState& s) {
  int column = scr().maxCol();
  if (s.mode == ui::MemoMode::Idle) {
    if (s.lineCount > v.rows + 1 && s.line != v.shownLine) {
      VSCROLLBAR(v.barTop, column, v.barBottom, s.lineCount, s.line, std::min(s.line - 1, v.rows - 1));
      v.shownLine = s.line;
    }
    return ui::MemoAnswer::byDefault();
  }
  if (s.mode != ui::MemoMode::KeyException || s.key != kNotedKeyMark) return ui::MemoAnswer::byDefault();
  int key = std::exchange(v.noted, 0);
  if (key == term::K_END) return ui::MemoAnswer::act(term::K_CTRL_PGDN);
  if (key == term::K_HOME) return ui::MemoAnswer::act(term::K_CTRL_PGUP);
  if (key == mouseCode("DODMOUSEDBL", term::K_LDBLCLK)) return ui::MemoAnswer::act(kCtrlW);
  if (key == mouseCode("DODMOUSEDBLREV", term::K_RDBLCLK)) return ui::MemoAnswer::act(term::K_ESC);
  if (key == mouseCode("DODMOUSEBTN", term::K_LBUTTONDOWN) && v.noteCol == column) {
    if (v.noteRow == v.barTop) return ui::MemoAnswer::act(term::K_UP);
    if (v.noteRow == v.barBottom) return ui::MemoAnswer::act(term::K_DOWN);
  }
  return ui::MemoAnswer::ignore();
}

}  // namespace

std::string GETHELPLINE(const rt::Value& item) {
  if (!item.isArray() || item.array()->size() < 2) return "";
  const rt::Array& a = *item.array();
  int width = scr().maxCol() + 1 - static_cast<int>(std::string_view(kMoreHelp).size());
  bool more = a.get(2).isNumber() && a.get(2).num() > 0;
  return rt::PADC(a.get(1).textOr(), width) + (more ? kMoreHelp : "");
}

void DISPHELPLINE(const rt::Value& item) {
  if (!term::hasTerminal() || term::terminal().currentTag() == term::kDialogTag) return;
  int width = scr().maxCol() + 1;
  scr().put(scr().maxRow(), 0, rt::PADR(GETHELPLINE(item), width), variablePair("C_K"));
}

bool DISPHELPTEXT(const rt::Value& item) {
  if (!item.isArray() || item.array()->size() < 2 || !term::hasTerminal()) return false;
  int record = static_cast<int>(item.array()->get(2).numOr(0));
  if (record <= 0 || !helpTableAvailable()) return false;
  std::string text = expandHelpText(recordText(record));
  int h = leadingFilledLines(text);
  if (h == 0) return false;
  h = std::clamp(h, kMinRows, kMaxRows);

  Viewer viewer;
  auto note = rt::makeBlock([&viewer](rt::Args&) {
    const term::Event& e = keys().lastEvent();
    viewer.noted = e.key;
    viewer.noteRow = e.row;
    viewer.noteCol = e.col;
    keys().stuff(kNotedKeyMark);
    return rt::Value();
  });
  rt::ArrayRef quiet = SAVESETKEY(codesOf(keysTakenByViewer()), {});
  rt::ArrayRef noted = SAVESETKEY(
      codesOf({term::K_HOME, term::K_END, mouseCode("DODMOUSEBTN", term::K_LBUTTONDOWN),
               mouseCode("DODMOUSEDBL", term::K_LDBLCLK), mouseCode("DODMOUSEDBLREV", term::K_RDBLCLK)}),
      rt::Value(note));
  std::string colour = scr().setColour(rt::Variables::get("C_H").textOr("W/N"));
  int cursor = CURSOR(0);
  int row = scr().cursorRow(), col = scr().cursorCol();

  // Over a dialog the text gets a window of its own at the foot of the screen, as wide as the screen
  // as it is over the main window: the dialog's window is too small to hold it.
  const bool ownWindow = term::terminal().windows().depth() > 1;
  if (ownWindow) {
    term::WindowSpec shape;
    shape.row = term::kScreenRows - h - 4;
    shape.col = 0;
    shape.rows = h + 4;
    shape.cols = term::kScreenCols;
    shape.titleBar = false;
    shape.onTerminal = true;
    term::terminal().openWindow(shape);
  }
  int last = scr().maxRow(), right = scr().maxCol();
  int top = last - h - 3;
  rt::Value region = SSCREEN(rt::Value(top), rt::Value(0), rt::Value(last), rt::Value(right));
  CMT("Strzałki - przewijanie, Esc - wyjście"_cp852);
  scr().clear(top, 0, last - 1, right);
  scr().box(top, 0, last - 1, right, term::kFrameSingle);
  scr().put(top + 1, 1, rt::PADC("P O M O C", 76));
  viewer.rows = h;
  viewer.barTop = last - h - 1;
  viewer.barBottom = last - 2;

  ui::MemoEditor viewerEditor(top + 2, 2, last - 2, right - 1, text, false);
  viewerEditor.setUserFunction([&viewer](ui::MemoState& s) { return ___HELPDISPLAY(viewer, s); });
  viewerEditor.run();

  RSCREEN(region);
  if (ownWindow) term::terminal().closeWindow();
  scr().setColour(colour);
  CURSOR(cursor);
  scr().setCursor(row, col);
  RESTSETKEY(rt::Value(noted));
  RESTSETKEY(rt::Value(quiet));
  return true;
}

}  // namespace kvor
