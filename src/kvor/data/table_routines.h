// Routines that stored index keys and initial values of the suite's tables call by name; their
// output is part of the index files' format or of the stored data.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// The text's digits in order, every other character dropped, padded with blanks to 80.  (CYFRY)
std::string CYFRY(std::string_view text);
// The date's four-digit year, the identifier cut or padded to 3 characters, and the kind.  (RK1DOBR)
std::string RK1DOBR(const rt::Value& date, std::string_view identifier, std::string_view kind);
// The width of the product index SWW of the card file (71); 5 when it cannot be opened.  (DLIND)
int DLIND();
// The customer module's home currency from klmem.mem of data class "04_BA0"; nothing when the file
// or the variable is missing.  (WALKL)
rt::Value WALKL();
// Whether the current record's price letter CENA is the card file's price letter n (from kcmem.mem
// of data class "00_MAG", defaults Z H P D U M); n 4 tests letters 4 and 5 together.  (RABKL)
bool RABKL(const rt::Value& n);

// Registers them by name (CYFRY and RK1DOBR pure, for keys).
void registerTableRoutines();

}  // namespace kvor
