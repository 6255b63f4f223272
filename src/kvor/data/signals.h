// The error signal: beeps, a short pause on the message line, and the caller's error flag.
#pragma once

namespace kvor {

// BELL, then the pause (when a screen is there), then the variable BLAD set to 1 (the caller's
// variable of that name when one is visible).
void BLAD();

}  // namespace kvor
