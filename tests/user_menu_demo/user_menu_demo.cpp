// The user-menu editor on the real terminal for the tmux test: two items of a user's menu are edited
// in a temporary folder made the drive's root; when the editor ends, the file it wrote is shown line
// by line (or "Brak pliku") and a key ends the program.
#include <string>

#include "kvor/screen/colours.h"
#include "kvor/screen/user_menu_editor.h"
#include "os/files.h"
#include "os/mem_file.h"
#include "os/path_mapper.h"
#include "rt/codepage852.h"
#include "support/demo_root.h"
#include "term/terminal.h"
#include "term/tty/tty_backend.h"

namespace {

rt::ArrayRef item(int kind, const std::string& name, const std::string& key, const std::string& program) {
  rt::ArrayRef i = kvor::newUserMenuItem();
  i->at(kvor::kItemKind) = rt::Value(kind);
  i->at(kvor::kItemName) = rt::Value(name);
  i->at(kvor::kItemKey) = rt::Value(key);
  i->at(kvor::kItemProgram) = rt::Value(program);
  return i;
}

}  // namespace

int main() {
  const kvor_test::DemoRoot demoRoot("kvor-user-menu-demo");
  if (demoRoot.dir().empty()) return 2;
  const std::string& root = demoRoot.dir();
  os::setRoot(root);
  const std::string file = "\\wmenu.scr001.scr";

  term::Terminal& t = term::installTerminal(std::make_unique<term::TtyBackend>());
  kvor::colourRoles() = kvor::defaultColourRoles();
  kvor::composeColourVariables(kvor::colourRoles());
  term::Screen& s = t.screen();
  s.setColour("W+/B,N/W");
  s.clearAll();
  s.print(0, 0, rt::utf8ToCp852("Menu użytkownika próbne"));

  rt::ArrayRef items = rt::Array::make();
  items->add(rt::Value(item(2, rt::utf8ToCp852("Księgowość"), "K", "fk")));
  items->add(rt::Value(item(3, "Edytor", "E", "vi")));
  items->add(rt::arrayOf({rt::Value(4), rt::Value(0), rt::Value("--- DEFINIOWANIE MENU ---"), rt::Value(" "),
                          rt::Value(""), rt::Value(7), rt::Value(file)}));
  kvor::DEF_MENU(items, file);

  s.clearAll();
  const os::Result<std::string> written = os::readFile(file, os::kMemFileLimit);
  if (!written.ok()) {
    s.print(0, 0, "Brak pliku");
  } else {
    int row = 0;
    std::string line;
    for (char c : written.value) {
      if (c == '\n') {
        s.print(row++, 0, "[" + line + "]");
        line.clear();
      } else if (c == '\r') {
        line += "<CR>";
      } else if (c == '\x1A') {
        line += "<EOF>";
      } else {
        line += c;
      }
    }
    s.print(row, 0, "[" + line + "]");
  }
  t.keyboard().inkey(0);
  return 0;
}
