// The run-time environment of the module: the settings and hot keys fixed on every call of SAMBA,
// and on its first call the program-wide variables, colours, the module's start hook, printers,
// function keys, the bank dictionary and the change register.  The global hot keys' actions live
// here too.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// Settings and hot keys; the program-wide set-up when the variable S does not exist as text yet
// (then the start hook module id + "START" is called by name, and a missing one is an error).
void SAMBA(const rt::Value& modes = {});

// Ctrl+F10: toggles the free-memory display of the title line; when Ctrl+F10 itself ran it, a
// waiting menu or register is told to redraw (WSK_KON false, Enter queued) and POZS becomes " ".
void USTMEMO();
// Ctrl+P: the print-file manager with every hot key from -50 to 430 set aside while it runs.
void FPRNVIEWPRN();
// Ctrl+Q: the diagnostic dump (module identity, cursor, the two title rows, the open work areas);
// false when the file cannot be created.
bool FGDZIE(const rt::Value& fileName = {});

}  // namespace kvor
