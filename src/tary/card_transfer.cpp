/*
 * Runs both directions of the transfer through runTransfer, with a flag to tell them apart. It
 * registers the callbacks the lists look up by name, sets the direction for the whole run, opens
 * the tables and loops over a menu until the user leaves or a structure check fails. The displayed
 * widths are set again before each operation, and on the way out the screen is put back and the
 * tables are closed.
 */
#include "tary/card_transfer.h"

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/menus.h"
#include "kvor/screen/regions.h"
#include "kvor/screen/title_lines.h"
#include "rt/cp852_literal.h"
#include "rt/routines.h"
#include "rt/variables.h"
#include "tary/card_checks.h"
#include "tary/card_items.h"
#include "tary/card_mapping.h"
#include "tary/card_selection.h"
#include "tary/register_kit.h"
#include "tary/registers.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

bool openTables() { return OPENKC() && OPENCE() && OPENPOL() && OPENGC(); }

// The displayed widths of the source table's index and retail price.
void setWidths() {
  rt::CallFrame frame("OPENKC");
  db::WorkAreas& areas = kvor::workAreas();
  areas.select(sourceAlias());
  // A source table without the field still gets a width, worked out from an empty text here and
  // from zero for the price.
  rt::Variables::assign("DSWW", rt::Value(LEN1(hasField("SWW") ? fieldValue("SWW") : rt::Value(""))));
  const rt::Value price = hasField("CENAD") ? fieldValue("CENAD") : rt::Value(0);
  rt::Variables::assign("DLC",
                        rt::Value(static_cast<int>(pictured(price, pictureVariable("PICCENA")).size())));
}

void runTransfer(bool toCard) {
  registerCardItemRoutines();
  registerCardSelectionRoutines();
  // Must stand before the tables are opened and live through the loop, since the aliases follow
  // the running direction.
  DirectionScope direction(toCard);
  const rt::Value screen = kvor::SSCREEN();
  kvor::RAMA0(rt::Value(toCard ? "Przeniesienie cen z Cennika do Kartoteki Produktów"_cp852
                               : "Przeniesienie pozycji z Kartoteki Produktów do Cennika"_cp852));
  // Each operation draws over the menu's screen, which comes back after it with its title.
  const rt::Value menuScreen = kvor::SSCREEN();
  if (!openTables()) {
    kvor::DBCLOSEANY();
    kvor::RSCREEN(screen);
    return;
  }
  if (db::Table* selection = kvor::workAreas().tableIn(selectionNumber()))
    rt::Variables::assign("ILPOL", rt::Value(static_cast<int>(selection->recCount())));
  const rt::Value items =
      rt::arrayOf({"0 Powrót"_cp852,
                   toCard ? "1 Przeniesienie cen dla grupy produktów"_cp852
                          : "1 Przeniesienie brakujących pozycji(wybrana grupa)"_cp852,
                   "2 Przeniesienie wybranych pozycji", "3 Wybór pól do przeniesienia"_cp852});
  int choice = toCard ? 1 : 0;
  for (;;) {
    choice = kvor::VACHOICE(9, 20, items, rt::Value(choice));
    if (choice <= 1) break;
    // The return item is position 1, so the picked-items transfer, position 3, becomes entry 2.
    const int entry = choice - 1;
    // A failed structure check ends the menu, whereas a failed currency check goes back to it. The
    // choice of fields, entry 3, skips the structure check.
    if (entry <= 2 && !KONTR_STRUCT()) break;
    if (!KONTRWALUT()) continue;
    setWidths();
    if (entry == 1)
      toCard ? TARYPRZE1() : TARYUZUP1();
    else if (entry == 2)
      toCard ? TARYPRZE2() : TARYUZUP2();
    else
      WYBPOL();
    kvor::RSCREEN(menuScreen);
  }
  kvor::RSCREEN(screen);
  kvor::DBCLOSEANY();
}

}  // namespace

void TARYPRZE() { runTransfer(true); }

void TARYUZUP() { runTransfer(false); }

}  // namespace tary
