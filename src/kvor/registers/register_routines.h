// The register routines that the folders below reach by name.
#pragma once

namespace kvor {

// Registers MW_LINIA, KVORBROWSE and CHECKMTEWID in the routine registry.
void registerRegisterRoutines();

}  // namespace kvor
