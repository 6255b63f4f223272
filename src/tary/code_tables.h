// The code tables and the currencies opened from the price list (F5): a menu of the seven kinds of
// percentage codes and the exchange rates, each a register nested on the tables the price list
// opened.  Leaving them reloads the tables the calculation keeps in memory and, when an update
// changed a percentage or a rate, offers to recompute the suggested prices.
#pragma once

namespace tary {

void USTKODY();
void USTWALUTY();

// Registers the callbacks of the codes ("KP") and currencies ("WA") registers.
void registerCodeRegisterCallbacks();

}  // namespace tary
