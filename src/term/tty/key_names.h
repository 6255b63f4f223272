// The keys a terminal names by escape sequences, and how each one with its modifiers becomes a
// program key code.  Shared by the escape-sequence parser and the terminfo table.
#pragma once

#include <cstdint>

#include "term/event.h"

namespace term {

enum class NamedKey { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, Tab, Enter, Esc, Backspace, F };

// The event of a named key (function key number fn for NamedKey::F) with the modifiers held.
Event namedKeyEvent(NamedKey key, uint8_t modifiers, int fn = 0);
// The modifiers of an xterm modifier parameter (2 Shift, 3 Alt, 5 Ctrl ... ; 1 or 0 none).
uint8_t xtermModifiers(int param);
// A character (code page 852 byte, or a control byte) typed with modifiers: Ctrl+letter,
// Alt+letter, and Enter, Tab, Esc, Backspace by their control bytes.
Event characterEvent(int byte, uint8_t modifiers);

}  // namespace term
