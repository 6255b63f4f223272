/*
 * Saves the last screen row when constructed and writes it back when destroyed, so the object's
 * scope brackets the wait.
 */
#include "kvor/screen/message_line.h"

#include "kvor/screen/draw.h"
#include "kvor/screen/regions.h"
#include "term/terminal.h"

namespace kvor {

MessageLineKeeper::MessageLineKeeper() {
  if (!term::hasTerminal()) return;
  int row = scr().maxRow();
  saved_ = SSCREEN(row, 0, row, scr().maxCol());
}

MessageLineKeeper::~MessageLineKeeper() {
  if (term::hasTerminal()) RSCREEN(saved_);
}

}  // namespace kvor
