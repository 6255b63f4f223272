// The screen routines that texts reach by name: stored selection tests and the dialog that code
// compiled from text shows messages with.
#pragma once

namespace kvor {

// Registers CHOOSED, MYALCHSED and MYALERT in the routine registry.
void registerScreenRoutines();

}  // namespace kvor
