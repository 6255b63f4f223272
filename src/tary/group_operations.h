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
// them, records whose commission code allows no price, and records left when Esc stopped the run.
struct GroupCounts {
  int changed = 0;
  int locked = 0;
  int refused = 0;
  int left = 0;
};

// Recalculates the actual costs and suggested prices of the products whose index begins with FGRUPA
// (every product when it is empty) and tells the user the counts.
void PRZELICZGR();
// The same without the progress window and the closing message.
GroupCounts recalculateGroup();

// Asks the index group (FGRUPA) and positions the price list on it; false on Esc.  For now the group
// stays as it is and the answer is true.
bool USTGRUPY();
// The group operations menu (F6) and its items.  For now each does nothing.
void OPER_GRUPA();
void GLOB_ZMKOD();
// F8: asks the group and recalculates it.  For now nothing is done.
void PRZELICZ_GR();
// Suggested prices moved to sale prices over FGRUPA; with the group question (Shift+F8).  For now
// nothing is done.
void PRZENTARYSUG();
void PRZEN_TARYSUG();
// Rounding of the sale prices over FGRUPA.  For now nothing is done.
void ZAOGR();
// Runs the block on every locked record of the price list whose index begins with the prefix, under
// a progress window titled "Proszę czekać - trwa" + title.  For now nothing is run.
GroupCounts ZMGR(const std::function<void(db::Table&)>& block, const std::string& prefix,
                 const std::string& title);

// Registers the group operations by name (OPER_GRUPA, USTGRUPY, PRZELICZ_GR, PRZEN_TARYSUG).
void registerGroupOperationRoutines();

}  // namespace tary
