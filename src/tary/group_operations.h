// Group operations over the price list: code changes, recalculation of suggested prices, moves
// between price lists, rounding and group assignment.  For now the recalculation does nothing.
#pragma once

namespace tary {

// Recalculates the suggested prices of the group FGRUPA (every group when it is empty).
void PRZELICZGR();

}  // namespace tary
