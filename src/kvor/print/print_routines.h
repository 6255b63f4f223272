// The print routines that the folders below reach by name.
#pragma once

namespace kvor {

// Registers CZYT_DOD_PAR, CZYT_PAR_DRUK, GETDEFPRINTERNAME, USTAW_SETPRN, PRNVIEWPRN and the report
// objects' routines in the routine registry.
void registerPrintRoutines();

}  // namespace kvor
