// The printouts of the module's four registers as the library's print run and screen preview find
// them by name: the choice of report before a run (STARTWYDR), the condition forms of the price
// list and the groups, the preview's "Grupa", the closing hook of the group price lists and every
// report's heading and line callbacks (WNAG/WLIN on paper, ENAG/ELIN on the screen + report code).
#pragma once

namespace tary {

// Before a run over a register's table: the report chosen from the register code NZ (the digit
// appended), the order and the conditions of the price list or the groups; TWYB "R" gives it up.
void STARTWYDR();
// The condition forms of the price-list and group reports: set or clear the current table's filter.
void FILTRCE();
void FILTRGC();
// The commission of the current price-list record's sale price over its total purchase cost.
double OBLPMAD1();
// The preview's "Grupa": narrows the view to the records whose key field begins with a typed value.
void STARTGR();
// After the last printed record: the group price lists print their last group.
void KONWYDR();

// Registers the routines above and every report callback by name; a new run builds the price
// list's report menu afresh.
void registerPrintoutRoutines();

}  // namespace tary
