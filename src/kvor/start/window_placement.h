// The window placement record of a module, kept in the registry value named by its short name under
// HKCU\SOFTWARE\WINKVOR\WINDOWS: {x, y, font name, font height, font width, font weight, font
// quality} in typed text.  The program's window is the terminal, which has no position or font of
// its own to set or read: the record is read and checked as stored, and written with the position
// 0,0 and the font the record held (an empty name and zeros when there was none).
#pragma once

#include "rt/value.h"

namespace kvor {

// The stored record (nothing when there is none or it does not read as one); clears the screen.
rt::Value GETWINPROPERTY(const rt::Value& shortName = {});
// Writes the record; the registry write's success.
bool SETWINPROPERTY(const rt::Value& shortName = {});

}  // namespace kvor
