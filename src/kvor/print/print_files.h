// Print files.  For now the print-file manager does nothing.
#pragma once

#include "rt/value.h"

namespace kvor {

void PRNVIEWPRN(const rt::Value& mask = {});
// Asks the name of a print file and makes it the print target; false when none became it.  For now
// nothing is asked: false.
bool PRNSETOUTFILE();

}  // namespace kvor
