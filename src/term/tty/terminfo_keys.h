// Key sequences the terminal's terminfo description names (cursor keys, editing keys, F1..F12
// and Shift+Tab), for terminals whose sequences differ from the xterm forms; and the sequence
// that switches the keypad to sending them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "term/event.h"

namespace term {

struct TerminfoKeys {
  std::vector<std::pair<std::string, Event>> keys;
  std::string keypadOn;  // smkx
};

// Reads the description of $TERM; empty when there is none.
TerminfoKeys loadTerminfoKeys();

}  // namespace term
