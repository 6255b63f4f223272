#include "kvor/print/printer_dialogs.h"

namespace kvor {

void SETUP() {}

}  // namespace kvor
