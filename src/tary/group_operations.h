// Group operations over the price list: code changes, recalculation of suggested prices, moves
// between price lists, rounding and group assignment.
#pragma once

#include <functional>
#include <string>

namespace db {
class Table;
}

namespace tary {

// What a run over a group did: records written, records skipped because another workstation held
// them, records left unwritten for their values (a commission code that allows no price, an amount
// its field cannot hold), records of a currency without a rate, and records left when Esc stopped
// the run.
struct GroupCounts {
  int changed = 0;
  int locked = 0;
  int refused = 0;
  int noRate = 0;
  int left = 0;
};

// Recalculates the actual costs and suggested prices of the products whose index begins with FGRUPA
// (every product when it is empty) and tells the user the counts.
void PRZELICZGR();
// The same without the progress window and the closing message.
GroupCounts recalculateGroup();

// Asks the index group (FGRUPA) and positions the price list on it (back on its record when no
// product has the group); false on Esc.
bool USTGRUPY();
// The group operations menu (F6) over the group it asks for, and the global change of codes.
void OPER_GRUPA();
void GLOB_ZMKOD();
// F8: asks the group and recalculates it.
void PRZELICZ_GR();
// Suggested prices moved to the list's sale prices over FGRUPA after a question; with the group
// question first (Shift+F8).
void PRZENTARYSUG();
void PRZEN_TARYSUG();
// Rounding of the sale prices over FGRUPA, each product by its own level.
void ZAOGR();
// Runs the block on every record of the price list whose index begins with the prefix, each locked
// while it runs, under a progress window with "Proszę czekać - trwa" and the title; a record held by
// another workstation is skipped.  Ends with the counts.  Nothing when the last key was Esc.
GroupCounts ZMGR(const std::function<void(db::Table&)>& block, const std::string& prefix,
                 const std::string& title);

// Registers the group operations by name (OPER_GRUPA, USTGRUPY, PRZELICZ_GR, PRZEN_TARYSUG and the
// runs they offer).
void registerGroupOperationRoutines();

}  // namespace tary
