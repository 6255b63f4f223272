/*
 * Sounds PRNBELL beeps, none for zero or less; the error signal beeps first, then pauses and sets
 * its flag, so the flag comes last.
 */
#include "kvor/screen/signals.h"

#include "kvor/screen/messages.h"
#include "os/clock.h"
#include "rt/variables.h"
#include "term/terminal.h"

namespace kvor {

void BELL() {
  rt::Value count = rt::Variables::get("PRNBELL");
  int beeps = count.isNumber() ? static_cast<int>(count.num()) : 1;
  for (int i = 0; i < beeps; ++i) {
    os::clock().tone(100, 2);
    os::clock().sleep(1 / 18.2);
  }
}

void BLAD() {
  BELL();
  if (term::hasTerminal()) PRZERWA();
  rt::Variables::assign("BLAD", rt::Value(1));
}

}  // namespace kvor
