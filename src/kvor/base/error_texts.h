// The texts of an error for the user: its description with the file and the operation, and the text
// of its operating-system code.  Every folder reports errors with them; the error handler that ends
// the program is the start folder's (kvor/start/fatal_error.h).
#pragma once

#include <string>

#include "rt/error.h"

namespace kvor {

// The Polish text of a DOS or network error code: "" for 0, "; Zarezerwowane." for a reserved or
// negative code, "Nierozpoznany błąd." above the last known one.
std::string ERRDOSDESC(int code);
// Description + " " + file name + " " + operation (the last two when not empty).
std::string ERRDESC(const rt::ErrorObject& e);
// The severity's name ("Ostrzeżenie", "Błąd", "Błąd krytyczny", else "Sytuacja"), " ", subsystem
// ("???" when it has none), "/", sub-code.
std::string ERRTYPE(const rt::ErrorObject& e);
// ";" + ERRDOSDESC(os code) + " (DOS " + code + ")".
std::string ERRDOS(const rt::ErrorObject& e);

}  // namespace kvor
