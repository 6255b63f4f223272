// Print files: asking for the name of the file a report is printed into, and the check of that
// name.  The print-file manager does nothing yet.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

void PRNVIEWPRN(const rt::Value& mask = {});
// Asks the name of a print file and makes it the print target; false when none became it.
bool PRNSETOUTFILE();
// Whether a print file of the name in `field` can be written: a name without an extension of at
// most three letters gets ".PRN" (the field keeps its length).  False after saying why.
bool VALIDDEVICE(std::string& field);

}  // namespace kvor
