// The printer dialogs.  For now the printer-parameter dialog does nothing.
#pragma once

namespace kvor {

void SETUP();

}  // namespace kvor
