#include "kvor/print/printer_dialogs.h"

#include "kvor/print/printer_definitions.h"

namespace kvor {

void SETUP() {}
int PRNSCHOICE() { return PRNSGETDEFAULT(); }

}  // namespace kvor
