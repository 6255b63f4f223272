// Group operations over the price list: code changes, recalculation of suggested prices, moves
// between price lists, rounding and group assignment.
#pragma once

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

}  // namespace tary
