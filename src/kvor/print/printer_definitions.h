// Printer definitions and drivers: the printer parameters of the workstation, the user's printers
// with the default one, opening the current printer and the dialog of additional parameters.  For
// now nothing is read, there is no printer and the dialog does nothing.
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

// Position of the default printer in the user's list, or 0; when found its record becomes current.
// For now there is no list and the answer is 0.
int PRNSGETDEFAULT();
// Opens the current printer's object; false when it cannot be used.  For now there is none: false.
bool WININITPRN();
// Closes the current printer's object, if any.
void WINENDPRN();
// Starts / ends a document on the current printer object, if any.
void STARTPRINTDOC(const std::string& name);
void ENDPRINTDOC();
// Makes the printer or print file `name` the print target; false after saying why not.  With quiet
// an existing file is appended to without a question.  For now nothing is selected: false.
bool USTAW_SETPRN(const std::string& name, bool quiet = false);

}  // namespace kvor
