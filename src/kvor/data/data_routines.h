// The routines of the table catalogue and its helpers that are found by name: those stored index
// keys and initial values call (pure, so restricted expressions may use them), and those the
// program calls through composed names.
#pragma once

namespace kvor {

// Registers them once; later calls do nothing.
void registerDataRoutines();

}  // namespace kvor
