// The keys every input field answers the same way: leaving keys set the exit state, cursor keys
// move, editing keys edit, characters are typed by the insert mode.  A form reader calls this after
// its own keys (hot keys, help, mouse, buttons) and handles what it returns false for.
#pragma once

#include "ui/get.h"

namespace ui {

// Applies key to a focused field.  Esc undoes and leaves with kExitEscape.  A character that fills
// the field to its end leaves with kExitEnter while SET CONFIRM is off, with a 100 Hz tone of one
// tick while SET BELL is on.  Returns false for a key it does not handle.
bool applyEditKey(Get& get, int key);

}  // namespace ui
