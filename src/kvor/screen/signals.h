// The error signal: beeps, a short pause on the message line, and the caller's error flag.
#pragma once

namespace kvor {

// PRNBELL beeps (1 when it is not a number), each a 100 Hz tone of 2 clock ticks and one tick of
// silence.
void BELL();

// BELL, then the pause (when a screen is there), then the variable BLAD set to 1 (the caller's
// variable of that name when one is visible).
void BLAD();

}  // namespace kvor
