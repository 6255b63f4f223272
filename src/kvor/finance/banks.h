// The bank dictionary.  For now nothing is loaded.
#pragma once

namespace kvor {

void ABANKINIT();

// Registers ABANKINIT in the routine registry, for the start folder.
void registerBankRoutines();

}  // namespace kvor
