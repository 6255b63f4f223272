// Printer definitions and drivers: the printer parameters of the workstation, the default printer
// and the dialog of additional parameters.  For now nothing is read, there is no default printer and
// the dialog does nothing.
#pragma once

#include <string>

namespace kvor {

// Reads the additional workstation parameters (DODPAR.MEM).
void CZYT_DOD_PAR();
// Loads the printer configuration.
void CZYT_PAR_DRUK();
std::string GETDEFPRINTERNAME();
// The dialog of additional parameters.
void SETUPN();

}  // namespace kvor
