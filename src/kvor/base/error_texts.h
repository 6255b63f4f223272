// The texts of an error for the user: its description with the file and the operation, and the text
// of its operating-system code.  Every folder reports errors with them; the error handler that ends
// the program is the start folder's (kvor/start/fatal_error.h).
#pragma once

#include <string>

#include "rt/error.h"

namespace kvor {

// Text of a DOS error code.  For now the empty text for every code.
std::string ERRDOSDESC(int code);
// Description + " " + file name + " " + operation (the last two when not empty).
std::string ERRDESC(const rt::ErrorObject& e);
// ";" + ERRDOSDESC(os code) + " (DOS " + code + ")".
std::string ERRDOS(const rt::ErrorObject& e);

}  // namespace kvor
