#include "kvor/screen/screen_routines.h"

#include "kvor/screen/alert.h"
#include "kvor/screen/alert_items.h"
#include "kvor/screen/user_menu_editor.h"
#include "rt/routines.h"

namespace kvor {

namespace {
int numberArg(const rt::Args& args, size_t i, int fallback) {
  return args[i].isNumber() ? static_cast<int>(args[i].num()) : fallback;
}

// MYALERT(text, choice, footer, fourth, fifth, help, row, column, keep screen, trim, alignment,
// title bar); fifth goes back through its reference for a multi-choice list.
rt::Value alertRoutine(rt::Args& args) {
  AlertOptions options;
  options.footer = args[2];
  options.fourth = args[3];
  options.fifth = args[4];
  options.help = args[5];
  options.row = numberArg(args, 6, -1);
  options.column = numberArg(args, 7, -1);
  options.trim = args[9].logicalOr(true);
  options.alignment = numberArg(args, 10, 0);
  options.titleBar = args[11].logicalOr(true);
  bool multi = options.fifth.isText();
  int result = MYALERT(args[0], args[1], options);
  if (multi && args.isRef(4)) args.set(4, options.fifth);
  return rt::Value(result);
}
}  // namespace

void registerScreenRoutines() {
  rt::defineRoutine("CHOOSED", [](rt::Args& a) { return rt::Value(CHOOSED(a[0], a[1])); });
  rt::defineRoutine("MYALCHSED", [](rt::Args& a) { return rt::Value(MYALCHSED(a[0], a[1])); });
  rt::defineRoutine("MYALERT", alertRoutine);
  // The script menu opens the user-menu editor from its user submenu.
  rt::defineRoutine("DEF_MENU", [](rt::Args& a) {
    if (a[0].isArray()) DEF_MENU(a[0].array(), std::string(a[1].textOr()));
    return rt::Value();
  });
}

}  // namespace kvor
