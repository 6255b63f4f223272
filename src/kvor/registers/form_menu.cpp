// The form with the menu bar of a register in a window of its own in place of the action line: the
// letters and clicks of the bar run the actions, the navigation keys and F2 are bound to the moves.
#include <utility>
#include <vector>

#include "kvor/registers/form_engine.h"
#include "kvor/registers/form_state.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/menu_bar.h"
#include "kvor/registers/windowed_registers.h"
#include "kvor/screen/draw.h"
#include "rt/routines.h"
#include "rt/variables.h"
#include "term/keys.h"

namespace kvor {

namespace form {

namespace {

// Every action takes the highlight off the current record and puts it back afterwards.
rt::Value runs(int choice) {
  return rt::Value(rt::makeBlock([choice](rt::Args&) {
    highlight(false);
    act(choice);
    highlight(true);
    return rt::Value();
  }));
}

// The standard items the action texts offer (a user without the right to change records has no
// "Dopisz", "Aktualizuj" and "Kasuj" on the bar either), then "~F-Spec".
rt::Value formMenu(bool withActions) {
  const rt::Value texts = listVar("AM_K");
  rt::ArrayRef items = rt::Array::make();
  for (int n = 1; n <= 8; ++n)
    if (texts.isArray() && texts.array()->get(static_cast<size_t>(n)).isText())
      items->add(menuItem(standardMenuCaption(n), standardItemKeys(n), runs(n)));
  rt::ArrayRef group = withActions ? groupActionItems() : rt::Array::make();
  items->add(menuItem("~F-Spec", standardItemKeys(9), group->empty() ? runs(9) : rt::Value(group)));
  return rt::Value(items);
}

// The moves bound while the form waits: Up, Down, Home, End, PgUp, PgDn and F2.
constexpr std::pair<int, int> kMoves[] = {{term::K_UP, 11},  {term::K_DOWN, 12}, {term::K_HOME, 13},
                                          {term::K_END, 14}, {term::K_PGUP, 18}, {term::K_PGDN, 17},
                                          {term::K_F2, 19}};

void bindMoves() {
  listVar("F") = rt::Value(" ");
  F_SETT();
  for (auto [key, choice] : kMoves) keys().hotKeys().set(key, runs(choice).block());
}

void releaseMoves() {
  for (auto [key, choice] : kMoves) keys().hotKeys().remove(key);
  F_UNSETT();
}

}  // namespace

void menuLoop(bool withActions) {
  MenuBarScope barScope;
  MenuBarInput input;
  SETEWIDMENUBAR(SETMENU(formMenu(withActions)));
  MenuBarKeys waiting(bindMoves, releaseMoves);
  SETEXIT(rt::Value(1));
  highlight(true);
  menuBarLoop(
      waiting, [](const rt::BlockRef& handler) { handler->call(); },
      // A register of the group chosen from here ends the form (F_TOEWID).
      [] { return listInt("MW_K") == 23; });
}

}  // namespace form

void MTNFORM(const rt::Args& args) {
  rt::CallFrame frame("MTNFORM");
  const rt::Value withActions = args[24];
  form::runForm(args, true, !withActions.isLogical() || withActions.logical());
}

void MTANFORM(const rt::Args& args) {
  if (rt::Variables::get("FLAGMTEWID").logicalOr(false)) {
    MTNFORM(args);
    return;
  }
  std::vector<rt::Value> first(24);
  for (size_t i = 0; i < first.size(); ++i) first[i] = args[i];
  NFORM(rt::Args(first));
}

}  // namespace kvor
