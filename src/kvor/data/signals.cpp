/*
 * Signals an error by sound and pause, then sets a flag even without a terminal.
 */
#include "kvor/data/signals.h"

#include "kvor/screen/messages.h"
#include "kvor/start/pending.h"
#include "rt/variables.h"
#include "term/terminal.h"

namespace kvor {

void BLAD() {
  BELL();
  if (term::hasTerminal()) PRZERWA();
  rt::Variables::assign("BLAD", rt::Value(1));
}

}  // namespace kvor
