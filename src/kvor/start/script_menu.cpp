#include "kvor/start/script_menu.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "kvor/base/current_user.h"
#include "kvor/base/upward_calls.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/colour_dialog.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/title_lines.h"
#include "kvor/start/login.h"
#include "kvor/start/module_info.h"
#include "kvor/start/module_shell.h"
#include "kvor/start/shell_registry.h"
#include "kvor/start/user_login.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "rt/cp852_literal.h"
#include "rt/numbers.h"
#include "rt/strings.h"
#include "rt/text.h"
#include "term/keys.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr size_t kLineWidth = 79;  // longer lines go on as the next line
// A script is a few dozen lines; anything near this size is not one.
constexpr uint64_t kScriptLimit = os::kMemFileLimit;

struct MenuState {
  rt::ArrayRef items = rt::Array::make();  // the loaded tree
  bool loaded = false;
  std::string scriptFile;
  std::vector<int> path;  // the choices from the top to the displayed level
  bool replay = false;
  bool userChanged = false;
  bool reload = false;  // the user menu was edited: read the script again, keep the path
  bool ended = false;   // the end question was answered "Tak"
  rt::ArrayRef position = rt::Array::of({3, 2, 0, 0, 1, 10});
};

MenuState& state() {
  static MenuState s;
  return s;
}

// Members of the position record.
enum Position { kTopRow = 1, kTopColumn, kNextRow, kNextColumn, kRowOffset, kColumnOffset };

int positionOf(Position p) { return static_cast<int>(state().position->at(p).numOr(0)); }
void setPosition(Position p, int value) { state().position->at(p) = rt::Value(value); }

// Members of an item (from 1).
std::string textOf(const rt::ArrayRef& item, size_t member) {
  return std::string(item->get(member).textOr());
}
int numberOf(const rt::ArrayRef& item, size_t member) { return static_cast<int>(item->get(member).numOr(0)); }
bool flagOf(const rt::ArrayRef& item, size_t member) { return item->get(member).logicalOr(false); }
rt::ArrayRef listOf(const rt::ArrayRef& submenu) {
  const rt::Value& v = submenu->get(6);
  return v.isArray() ? v.array() : rt::Array::make();
}

// --- reading ---

// The script's lines: CR LF or LF ends a line, a longer line than 79 characters goes on as the next
// one.  A zero byte would end a name or command early where it reaches the system: it reads as a
// blank.
std::vector<std::string> scriptLines(std::string text) {
  std::replace(text.begin(), text.end(), '\0', ' ');
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    do {
      lines.push_back(line.substr(0, kLineWidth));
      line.erase(0, std::min(line.size(), kLineWidth));
    } while (!line.empty());
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

std::vector<std::string> fieldsOf(const std::string& line) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t cut = line.find(';', start);
    fields.push_back(line.substr(start, cut == std::string::npos ? std::string::npos : cut - start));
    if (cut == std::string::npos) return fields;
    start = cut + 1;
  }
}

std::string field(const std::vector<std::string>& fields, size_t n) {
  return n < fields.size() ? fields[n] : "";
}
int numberField(const std::vector<std::string>& fields, size_t n) {
  return static_cast<int>(rt::VAL(field(fields, n)).numOr(0));
}
std::string keyField(const std::vector<std::string>& fields, size_t n) {
  std::string f = field(fields, n);
  return f.empty() ? std::string(" ") : f.substr(0, 1);
}
bool flagField(const std::vector<std::string>& fields, size_t n) {
  std::string f = field(fields, n);
  return !f.empty() && (f[0] == 'T' || f[0] == 't');
}

// The whole script file, or nothing when it is not an ordinary file that can be read.
std::optional<std::string> readScript(const std::string& file) {
  if (file.empty() || !os::isOrdinaryFile(file)) return std::nullopt;
  auto text = os::readFile(file, kScriptLimit);
  if (!text.ok()) return std::nullopt;
  return text.value;
}

struct FunctionName {
  std::string_view name;
  int code;
  const char* text;
};

const std::vector<FunctionName>& functionNames() {
  static const std::vector<FunctionName> names = {
      {"ENDMENU", kFunctionEnd, "Koniec pracy"},
      {"DOSSHELL", kFunctionCommandShell, "Wyjście do DOS"_cp852},
      {"COLORS", kFunctionColours, "Ustawianie kolorów"_cp852},
      {"USER", kFunctionUser, "Zmiana użytkownika"_cp852},
      {"PASSWORD", kFunctionPassword, "Zmiana hasła"_cp852},
      {"CLOCK", kFunctionClock, "Ustawianie zegara"},
      {"STANDARD", kFunctionStandard, "Polskie znaki"},
      {"RETURN", kFunctionReturn, "Powrót"_cp852},
      {"REJESTR", kFunctionRegistry, "Czyszczenie rejestru"},
      {"MODULY", kFunctionModules, "Otwarte moduły"_cp852},
      {"POCZTA", kFunctionMail, "Obsługa poczty"_cp852},
  };
  return names;
}

class Parser {
 public:
  explicit Parser(std::vector<std::string> lines) : lines_(std::move(lines)) {}

  // Parses the lines into the list up to END (or the end of the lines); false when a line with a
  // keyword outside the grammar stopped the whole reading.
  bool parse(rt::ArrayRef& list) {
    while (next_ < lines_.size()) {
      const size_t lineNumber = next_ + 1;
      std::vector<std::string> f = fieldsOf(rt::LTRIM(lines_[next_++]));
      std::string keyword = rt::upperAscii(f[0]);
      if (keyword.empty() || keyword[0] == '#') continue;
      if (keyword == "END") return true;
      if (keyword == "SUBMENU") {
        rt::ArrayRef sub = rt::Array::make();
        bool goOn = parse(sub);
        list->add(rt::Value(rt::Array::of(
            {kScriptSubmenu, numberField(f, 3), field(f, 1), keyField(f, 2), field(f, 4), rt::Value(sub)})));
        if (!goOn) return false;
      } else if (keyword == "ACTION" || keyword == "SHELL") {
        // Without its second line the item has no command: the script ended in the middle of it.
        if (next_ >= lines_.size()) return true;
        std::vector<std::string> second = fieldsOf(rt::LTRIM(lines_[next_++]));
        list->add(rt::Value(rt::Array::of(
            {keyword == "ACTION" ? kScriptAction : kScriptShell, numberField(f, 3), field(f, 1),
             keyField(f, 2), field(f, 4), field(second, 0), field(second, 1), flagField(second, 2),
             flagField(second, 3), flagField(second, 4), std::to_string(lineNumber)})));
      } else if (keyword == "FUNCTION") {
        addFunction(list, f);
      } else if (keyword == "POSITION") {
        setPosition(kTopRow, numberField(f, 1));
        setPosition(kTopColumn, numberField(f, 2));
        setPosition(kNextRow, numberField(f, 1));
        setPosition(kNextColumn, numberField(f, 2));
      } else if (keyword == "OFFSET") {
        setPosition(kRowOffset, numberField(f, 1));
        setPosition(kColumnOffset, numberField(f, 2));
      } else {
        return false;
      }
    }
    return true;
  }

 private:
  static void addFunction(rt::ArrayRef& list, const std::vector<std::string>& f) {
    std::string name = rt::upperAscii(rt::ALLTRIM(field(f, 3)));
    std::string text = field(f, 1), key = keyField(f, 2);
    if (name == "USERMENU" || name == "DEFUSER") {
      addUserMenu(list, name == "DEFUSER", text.empty() ? "Menu użytkownika"_cp852 : text,
                  text.empty() ? std::string(" ") : key);
      return;
    }
    // The clock and the standards belong to the shell's own window.
    if ((name == "CLOCK" || name == "STANDARD") && !IAMSHELL()) return;
    for (const FunctionName& n : functionNames()) {
      if (n.name != name) continue;
      if (text.empty()) {
        text = n.text;
        key = " ";
      }
      list->add(rt::Value(rt::Array::of({kScriptFunction, 0, text, key, "", n.code, ""})));
    }
  }

  // The submenu of the user's own script.  With the editor's entry it is offered also before the
  // user has a script: the editor is where the first one is made.
  static void addUserMenu(rt::ArrayRef& list, bool withEditor, const std::string& text,
                          const std::string& key) {
    const std::string file = userScriptFile();
    auto script = readScript(file);
    if (!script && !withEditor) return;
    rt::ArrayRef items = rt::Array::make();
    if (script) {
      Parser user(scriptLines(*script));
      user.parse(items);
    }
    if (withEditor)
      items->add(rt::Value(rt::Array::of(
          {kScriptFunction, 0, "--- DEFINIOWANIE MENU ---", " ", "", kFunctionDefineMenu, file})));
    list->add(rt::Value(rt::Array::of({kScriptSubmenu, 0, text, key, "", rt::Value(items)})));
  }

  std::vector<std::string> lines_;
  size_t next_ = 0;
};

// Removes the items of modules the user may not enter and the submenus that leaves empty.
void filterByRights(rt::ArrayRef& list, const std::string& rights) {
  std::erase_if(list->items(), [&](rt::Value& v) {
    if (!v.isArray()) return true;
    rt::ArrayRef item = v.array();
    int module = numberOf(item, 2);
    if (module != 0 && accessLevel(rights, module) >= 6) return true;
    if (numberOf(item, 1) != kScriptSubmenu) return false;
    rt::ArrayRef sub = listOf(item);
    filterByRights(sub, rights);
    return sub->empty();
  });
}

rt::Value flatLine(const std::string& line) {
  std::vector<std::string> f = fieldsOf(rt::LTRIM(line));
  return rt::Value(
      rt::Array::of({rt::PADR(field(f, 0), 5), field(f, 1), field(f, 2), numberField(f, 3), field(f, 4),
                     field(f, 5), numberField(f, 6), field(f, 7), flagField(f, 8)}));
}

// --- running ---

void informationBox() {
  drawInformationBox({"Win KVOR", "Zintegrowany pakiet", "zarządzania firmą"_cp852,
                      USER_NAME() + " (" + rt::LTRIM(USER_STR()) + ")", ""});
}

const std::string& menuTitle() {
  static const std::string title = "Win KVOR Zintegrowany system zarządzania firmą"_cp852;
  return title;
}

bool anyKey(const rt::ArrayRef& items) {
  return std::any_of(items->items().begin(), items->items().end(),
                     [](const rt::Value& v) { return rt::ALLTRIM(textOf(v.array(), 4)) != ""; });
}

bool displayLevel(int row, int column, rt::ArrayRef items, size_t depth);

// The built-in function of the item; false when it leaves the level (RETURN).
// levelItems: the list the item belongs to (the editor's entry is the user submenu's last item).
bool runFunction(const rt::ArrayRef& item, const rt::ArrayRef& levelItems) {
  MenuState& s = state();
  const int code = numberOf(item, 6);
  // Back in the menu the screen is drawn again and the function's item is offered once more; the
  // end, the command interpreter and the way out of a submenu need none of that.
  if (code != kFunctionEnd && code != kFunctionCommandShell && code != kFunctionReturn) s.replay = true;
  switch (code) {
    case kFunctionEnd:
      s.ended = PYT_KONIEC();
      break;
    case kFunctionCommandShell:
      DOSSHELL();
      break;
    case kFunctionColours:
      KOLOR();
      break;
    case kFunctionUser:
      if (changeShellUser()) s.userChanged = true;
      break;
    case kFunctionPassword:
      USTHASLO();
      break;
    case kFunctionClock:
      clockDialog();
      break;
    case kFunctionStandard:
      standardDialog();
      break;
    case kFunctionDefineMenu: {
      // The editor works on the user submenu's own list (this entry last) and writes the file.
      callAbove("DEF_MENU", {rt::Value(levelItems), rt::Value(textOf(item, 7))});
      s.reload = true;
      break;
    }
    case kFunctionReturn:
      return false;
    case kFunctionRegistry:
      REGCLEAR();
      break;
    case kFunctionModules:
      DISPMOD();
      break;
    case kFunctionMail:
      callAbove("KVORPARSMAIL");
      break;
    default:
      break;
  }
  return true;
}

void runItem(const rt::ArrayRef& item, const rt::ArrayRef& levelItems, int nextRow, int nextColumn,
             size_t depth, bool shiftHeld, bool& leaveLevel) {
  switch (numberOf(item, 1)) {
    case kScriptSubmenu:
      displayLevel(nextRow, nextColumn, listOf(item), depth + 1);
      break;
    case kScriptShell:
      runCommandItem(textOf(item, 6), textOf(item, 7), flagOf(item, 9), flagOf(item, 10), "", shiftHeld);
      break;
    case kScriptAction:
      if (IAMSHELL())
        SETPROGRAM(rt::Value(item));
      else
        runCommandItem(textOf(item, 6), textOf(item, 7), flagOf(item, 9), flagOf(item, 10));
      break;
    case kScriptFunction:
      if (!runFunction(item, levelItems)) leaveLevel = true;
      break;
    default:
      break;
  }
}

// One level of the menu at row and column; false when the work was ended.
bool displayLevel(int row, int column, rt::ArrayRef items, size_t depth) {
  MenuState& s = state();
  if (items->empty()) return true;
  const bool keys = anyKey(items);
  rt::ArrayRef labels = rt::Array::make();
  size_t longest = 0;
  for (const rt::Value& v : items->items()) {
    std::string label = keys ? textOf(v.array(), 4) + " " + textOf(v.array(), 3) : textOf(v.array(), 3);
    longest = std::max(longest, label.size());
    labels->add(rt::Value(label));
  }
  int bottom = row + static_cast<int>(items->size()) + 1, right = column + static_cast<int>(longest) + 3;
  if (bottom >= scr().maxRow()) {
    row -= bottom - (scr().maxRow() - 1);
    bottom = scr().maxRow() - 1;
  }
  if (right >= scr().maxCol()) {
    column -= right - (scr().maxCol() - 1);
    right = scr().maxCol() - 1;
  }
  row = std::max(row, 0);
  column = std::max(column, 0);
  const std::string saved = scr().save(row, column, bottom, right);
  const int count = static_cast<int>(items->size());
  int choice = s.replay && depth < s.path.size() ? std::clamp(s.path[depth], 1, count) : 1;
  bool leave = false;
  do {
    if (s.replay) {
      if (depth + 1 < s.path.size()) {
        term::terminal().keyboard().stuff(term::K_ENTER);
      } else {
        if (depth < s.path.size()) s.path.pop_back();
        s.replay = false;
      }
    }
    RAMA0(rt::Value(menuTitle()));
    const int shown = choice;
    choice = VACHOICE(row, column, rt::Value(labels), rt::Value(choice));
    const int nextRow = row + positionOf(kRowOffset), nextColumn = column + positionOf(kColumnOffset);
    setPosition(kNextRow, nextRow);
    setPosition(kNextColumn, nextColumn);
    if (!s.replay) s.path.push_back(choice);
    const bool shiftHeld = (term::terminal().keyboard().lastEvent().modifiers & term::kShift) != 0;
    if (choice >= 1 && choice <= count) {
      runItem(items->at(size_t(choice)).array(), items, nextRow, nextColumn, depth, shiftHeld, leave);
    } else if (depth == 0) {
      s.ended = PYT_KONIEC();
      choice = shown;  // the top level stays until the work ends
    }
    if (!s.replay && !s.path.empty()) s.path.pop_back();
  } while (!s.ended && !leave && choice >= 1 && choice <= count && !s.replay && !s.reload);
  scr().restore(row, column, bottom, right, saved);
  return !s.ended;
}

}  // namespace

bool MAKE_MENU(const std::string& scriptFile, const rt::Value&, const rt::Value& flat) {
  MenuState& s = state();
  auto script = readScript(scriptFile);
  if (flat.isArray()) {
    rt::ArrayRef out = flat.array();
    out->items().clear();
    if (!script) return false;
    for (const std::string& line : scriptLines(*script)) out->add(flatLine(line));
    return true;
  }
  if (!script) {
    MYALERT(rt::Value("Brak skryptu zawierjącego menu ("_cp852 + scriptFile +
                      ").; Dalsza praca nie jest możliwa."_cp852));
    return false;
  }
  rt::ArrayRef items = rt::Array::make();
  Parser(scriptLines(*script)).parse(items);
  filterByRights(items, textOf(H_SETGET(), 5));
  s.items = items;
  s.loaded = true;
  s.scriptFile = scriptFile;
  return true;
}

bool START_MENU() {
  MenuState& s = state();
  s.ended = false;
  do {
    if (s.userChanged || s.reload) {
      if (s.userChanged) {
        s.path.clear();
        s.replay = false;
      }
      s.userChanged = s.reload = false;
      MAKE_MENU(s.scriptFile);
    }
    informationBox();
    displayLevel(positionOf(kTopRow), positionOf(kTopColumn), s.items, 0);
  } while (!s.ended && (s.replay || s.userChanged || s.reload));
  return !s.ended;
}

int MENU_Y(const rt::Value& n, const rt::Value& defaultValue) {
  if (!state().loaded) return static_cast<int>(defaultValue.numOr(0));
  return positionOf(kNextRow) + static_cast<int>(n.numOr(0)) * positionOf(kRowOffset);
}

int MENU_X(const rt::Value& n, const rt::Value& defaultValue) {
  if (!state().loaded) return static_cast<int>(defaultValue.numOr(0));
  return positionOf(kNextColumn) + static_cast<int>(n.numOr(0)) * positionOf(kColumnOffset);
}

rt::ArrayRef scriptMenuItems() { return state().items; }
rt::ArrayRef scriptMenuPosition() { return state().position; }
void resetScriptMenu() { state() = MenuState{}; }

}  // namespace kvor
