/*
 * Runs the module's main, administration and file menus through one loop. Each menu function
 * supplies a title and a builder; runMenu calls the builder, shows the items and runs the action
 * of the chosen one, which may open a further menu by the same route. An action that leaves the
 * end flag alone brings its menu back, and one that sets it closes that menu only. The first entry
 * of a menu must be the one that leaves it, since Esc is turned into that choice.
 */
#include "tary/menus.h"

#include "kvor/archive/data_groups.h"
#include "kvor/base/current_user.h"
#include "kvor/base/menu_placement.h"
#include "kvor/base/module_identity.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_dialogs.h"
#include "kvor/screen/colour_dialog.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/regions.h"
#include "kvor/screen/title_lines.h"
#include "kvor/start/end_of_work.h"
#include "kvor/start/function_keys.h"
#include "kvor/start/help.h"
#include "kvor/start/module_info.h"
#include "kvor/start/user_login.h"
#include "rt/cp852_literal.h"
#include "rt/dates.h"
#include "rt/routines.h"
#include "rt/variables.h"
#include "tary/card_transfer.h"
#include "tary/parameters.h"
#include "tary/registers.h"
#include "tary/reindex.h"
#include "tary/start.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

// Drops the three arguments, so the end flag stays false and the menu shows again after fn
// returns.
MenuAction simple(std::function<void()> fn) {
  return [fn](bool&, rt::Value&, int&) { fn(); };
}

MenuAction back() {
  return [](bool& end, rt::Value&, int&) { end = true; };
}

// Row and column are held by reference and read when the item is run. They are runMenu's own
// parameters, which live as long as its loop, so the action must not be kept beyond it. The
// current choice goes along as the parent's choice.
MenuAction submenu(int (*menu)(bool, int, int, int), const int& row, const int& column) {
  return [menu, &row, &column](bool&, rt::Value&, int& choice) { menu(false, choice, row, column); };
}

rt::Value arrayOf(const std::vector<rt::Value>& values) {
  return rt::Value(std::make_shared<rt::Array>(values));
}
}  // namespace

// A negative level passes before the user is looked at.
bool itemAllowed(int level) { return level < 0 || kvor::USER_RIGHT(level) || kvor::USER_STR() == " 0"; }

int runMenu(const rt::Value& title, bool first, int parentChoice, int row, int column,
            const std::function<std::vector<MenuEntry>(int& row, int& column)>& build) {
  // Taken before anything is drawn; it serves as the background of each turn and is put back when
  // the menu closes.
  rt::Value screen = kvor::SSCREEN();
  int choice = 0;
  rt::Scope scope;
  // Declared by name so that code run from a hot key can reach it; the reference shows here what
  // was set there.
  rt::Value& redraw = scope.declare("WSK_KON", rt::Value(true));
  kvor::MENUDATA(row, column, rt::Value(parentChoice));
  for (;;) {
    std::vector<MenuEntry> entries = build(row, column);
    std::vector<rt::Value> texts, helpKeys;
    for (const MenuEntry& e : entries) {
      // A forbidden item becomes an empty text instead of being left out, so positions in the text
      // array and in entries stay the same.
      texts.emplace_back(itemAllowed(e.level) ? e.text : std::string());
      helpKeys.emplace_back(e.helpKey);
    }
    rt::Value textArray = arrayOf(texts);
    // Clears away what the last action or the last showing left, before the title and the menu are
    // drawn again.
    kvor::RSCREEN(screen);
    if (first) kvor::INFOPROGRAMU();
    if (title.isText() && !title.text().empty()) kvor::RAMA0(title);
    // Copies, made anew each turn: fitting the menu to the screen must not shift the row and
    // column that submenus are placed from.
    int top = row, left = column;
    kvor::CHECKMENUPOS(top, left, textArray);
    // The last choice goes in as the starting item, so after an action the menu opens where the
    // user was.
    choice = kvor::VACHOICE(top, left, textArray, rt::Value(choice), {}, arrayOf(helpKeys));
    // 0 means Esc. Besides choosing the leaving item, this keeps choice - 1 below from going under
    // zero.
    if (choice == 0) choice = 1;
    // Tested before the action, since the choice in hand came from the queued Enter. The flag must
    // go back to true, or each later choice would be skipped as well.
    if (!redraw.isLogical() || !redraw.logical()) {
      redraw = rt::Value(true);
      continue;
    }
    bool end = false;
    // The array counts from 1 and the vector from 0: choice 3 is element 3 of the one and
    // entries[2] of the other.
    rt::Value text = textArray.array()->get(size_t(choice));
    entries[size_t(choice - 1)].action(end, text, choice);
    if (end) break;
  }
  kvor::RSCREEN(screen);
  return choice;
}

int MAINMENU(bool first, int parentChoice, int row, int column) {
  rt::CallFrame frame("MAINMENU");
  rt::Value title = kvor::GCFGNSSS();
  // The title is fetched once, before the loop; a result that is not text gives a menu without
  // title.
  return runMenu(title.isText() ? title : rt::Value(), first, parentChoice, row, column, [](int& r, int& c) {
    return std::vector<MenuEntry>{
        {"0 Zakończenie pracy modułu"_cp852, "__KONIEC",
         [](bool& end, rt::Value&, int&) { end = kvor::KONIECPRACY(); }},
        {"1 Obsługa cennika"_cp852, "_TARVIK", simple([] { TARYEWID("CE"); }), 5},
        {"2 Przeniesienie cen do kartoteki", "_TARVIK", simple(TARYPRZE), 2},
        {"3 Pobranie nowych pozycji z kartoteki", "_TARVIK", simple(TARYUZUP), 2},
        {"4 Definiowanie cennika", "_TARVIK", simple([] { TARYEWID("GC"); }), 5},
        {"5 Wybór oddziału/zestawu danych"_cp852, "_TARVIK", simple([] { WYBORZESTAWU(); }), 5},
        {"A Administracja", "_TARVIK", submenu(TARYADMIN, r, c), 5}};
  });
}

int TARYADMIN(bool first, int parentChoice, int row, int column) {
  rt::CallFrame frame("TARYADMIN");
  return runMenu(rt::Value("Administracja systemu"), first, parentChoice, row, column, [](int& r, int& c) {
    return std::vector<MenuEntry>{{"0 Powrót"_cp852, "__POWRÓT"_cp852, back()},
                                  {"1 Parametry systemu", "_TARVIK", simple(USTPAR), 2},
                                  {"2 Zmiana waluty podstawowej", "_TARVIK", simple(ZMIANAWAL), 2},
                                  {"3 Parametry drukarki", "_TARVIK", simple(kvor::SETUP), 5},
                                  {"4 Ustawianie kolorów"_cp852, "_TARVIK", simple(kvor::KOLOR), 5},
                                  {"5 Definiowanie klawiszy", "_TARVIK", simple(kvor::DEFF), 5},
                                  {"6 Ustawianie hasła"_cp852, "_TARVIK", simple(kvor::USTHASLO), 5},
                                  {"7 Parametry dodatkowe", "_TARVIK", simple(kvor::SETUPN), 2},
                                  {"8 Operacje na zbiorach", "_TARVIK", submenu(TARYONZ, r, c), 2},
                                  {"I Informacja o module", "__INFO", simple(kvor::GCFGINFO)}};
  });
}

int TARYONZ(bool first, int parentChoice, int row, int column) {
  rt::CallFrame frame("TARYONZ");
  return runMenu(rt::Value("Operacje na zbiorach"), first, parentChoice, row, column, [](int&, int&) {
    // One class list serves archiving and restoring, so both work on the same three groups. The
    // actions capture it by value because they run after the builder has returned.
    rt::Value classes = arrayOf({rt::Value("00_CEN"), rt::Value("08_KPR"), rt::Value("05_WAL")});
    return std::vector<MenuEntry>{
        {"0 Powrót"_cp852, "__POWRÓT"_cp852, back()},
        {"1 Indeksowanie zbiorów"_cp852, "_TARVIK", simple([] { TARYREOR(rt::Value("I")); }), 2},
        {"2 Reorganizacja zbiorów"_cp852, "_TARVIK", simple([] { TARYREOR(); }), 2},
        {"3 Archiwacja zbiorów"_cp852, "_TARVIK", simple([classes] {
           kvor::MODULEARCHIVE(classes, rt::Value("ARCH_CEN"),
                               rt::Value("Kopia cennika z dnia " + rt::DTOC(rt::DATE())), rt::Value("A:"));
         }),
         2},
        {"4 Odtwarzanie zbiorów"_cp852, "_TARVIK", simple([classes] { kvor::MODULERESTORE(classes); }), 2}};
  });
}

}  // namespace tary
