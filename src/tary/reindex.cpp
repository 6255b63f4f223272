/*
 * Turns the start mode into a title and an open mode, then repeats a menu whose choices are
 * carried out by opening tables in that mode. The menu stays up until a choice of 1 or less ends
 * it.
 */
#include "tary/reindex.h"

#include <string>

#include "kvor/data/catalogue.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/title_lines.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"

using namespace rt::cp852_literals;

namespace tary {

void TARYREOR(const rt::Value& modeArg, const rt::Value& titleArg) {
  rt::CallFrame frame("TARYREOR");
  std::string mode = modeArg.isText() ? modeArg.text() : "R";
  rt::Value title = titleArg;
  // A text beginning with "R" is cut to that one letter, so the open mode below is exactly "CR".
  if (!modeArg.isText() || mode.substr(0, 1) == "R") {
    mode = "R";
    title = rt::Value("Reorganizacja zbiorów"_cp852);
  } else if (mode.substr(0, 1) == "I") {
    title = rt::Value("Indeksowanie zbiorów"_cp852);
  }
  kvor::RAMA0(title);
  rt::Value items =
      rt::Value(rt::Array::of({rt::Value("0 Powrót"_cp852), rt::Value("1 Wszystkie zbiory"),
                               rt::Value("2 Cennik"), rt::Value("3 Kody procentów"_cp852),
                               rt::Value("4 Waluty"), rt::Value("5 Kursy walut"), rt::Value("6 Grupy cen")}));
  const std::string openMode = "C" + mode;
  int choice = kvor::VACHOICE(5, 50, items, rt::Value(1));
  while (choice > 1) {
    if (choice == 2) {
      for (int table : kModuleTables) kvor::KVOROPEN(table, {}, openMode);
    } else {
      // Entries from the third on must keep the order of kModuleTables: choice 5, "4 Waluty",
      // gives index 2, table 15.
      kvor::KVOROPEN(kModuleTables[size_t(choice - 3)], {}, openMode);
    }
    choice = kvor::VACHOICE(5, 50, items, rt::Value(choice));
  }
}

}  // namespace tary
