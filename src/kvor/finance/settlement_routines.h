// The settlement layer's routines that stored definitions call by name: the identifier's number and
// a report's rate (initial values of tables 65 to 67) and the user-defined kind lists (table 65's
// index conditions).
#pragma once

namespace kvor {

// Registers KONWERTID, SETRKKURS, GETDRDWNLIST and GETDRDMALIST in the routine registry.
void registerSettlementRoutines();

}  // namespace kvor
