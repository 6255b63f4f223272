// The display pictures and the money precision, which follow the home currency MEMWAL: whole
// numbers for the old złoty "ZLS", two decimals (and four for rates) for any other.
#pragma once

namespace tary {

// Sets PICCENA, PICKURS, PICZAOK and PICTRAN from MEMWAL.
void USTPIC();
// The money precision of the price calculation: 0 for "ZLS", 2 otherwise.
int POZZAOK();

}  // namespace tary
