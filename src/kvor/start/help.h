// Context help and function-key texts: the help item of a help key, its hint line and long text, the
// help editor, the in-memory help dictionary and the function-key texts.  Help reads its own table,
// so it stands above the data folder; the dialogs, menus and forms below reach the first four and HLPPUT by
// name (registerHelpRoutines).  For now there are no help texts: an item is nothing, and showing or editing
// one does nothing; no function-key texts are loaded and their dialog does nothing.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// The help item {hint line, record of the long text} of a help key.
rt::Value GETHELPITEM(const rt::Value& key);
// The hint line of a help item on the last row (not while a dialog window is current).
void DISPHELPLINE(const rt::Value& item);
// The long text of a help item.
void DISPHELPTEXT(const rt::Value& item);
// The help editor for a key.
void EDITHELP(const rt::Value& key);

// The in-memory help dictionary the context help splices in ("$" + name).
void HLPPUT(const std::string& name, const std::string& text);
std::string HLPGET(const std::string& name);

// Function-key texts and their definition dialog.
void READTKLAW();
void DEFF();

// Registers GETHELPITEM, DISPHELPLINE, DISPHELPTEXT, EDITHELP and HLPPUT in the routine registry.
void registerHelpRoutines();

}  // namespace kvor
