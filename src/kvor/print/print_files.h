// Print files.  For now the print-file manager does nothing.
#pragma once

#include "rt/value.h"

namespace kvor {

void PRNVIEWPRN(const rt::Value& mask = {});

}  // namespace kvor
