// Printer definitions: the workstation options, the user's printers with the default one, opening
// the current printer around a print run, and the print target (a printer or a print file).
#pragma once

#include <string>

#include "kvor/print/printer_object.h"

namespace kvor {

// Reads the additional workstation parameters (DODPAR.MEM).
void CZYT_DOD_PAR();
// Loads the printer configuration: the server's printers, the user's list and the default printer.
void CZYT_PAR_DRUK();
inline void PRNGETCONFIG() { CZYT_PAR_DRUK(); }
std::string GETDEFPRINTERNAME();
// The dialog of additional parameters.
void SETUPN();
// The export settings dialog (the spreadsheet's folder and opening, the XML file's program); on
// confirmation all workstation options are written to DODPAR.MEM.
void KVORPARSEXC();
// The dialog of the mouse: which button chooses, and whether its movement is handled.
void SETMOUSEPAR();

// The settings a printer object is opened with, from the current record.
PrinterSettings settingsFromRecord();

// Position of the default printer in the user's list, or 0; when found its record becomes current.
int PRNSGETDEFAULT();
// Opens the current printer's object; false when it cannot be used (the user has been told why).
bool WININITPRN();
// WININITPRN for printing forms: the form font, and code page 852 unless the printer takes Mazovia.
bool FRMWININITPRN();
// Before a job goes to the opened printer: true unless it is a page printer the print server does not
// know (or there is no server), which the user is then told, with how the printer is added.
bool pagePrinterReachable();
// Closes the current printer's object, if any.
void WINENDPRN();
// Starts / ends a document on the current printer object, if any.  A failure is told to the user
// and leaves printerFailed() true.
void STARTPRINTDOC(const std::string& name);
void ENDPRINTDOC();
// The current printer object, or none.
PrinterObject* GETDEFPRINTER();
// Whether the current printer object has failed: the run that prints to it stops.
bool printerFailed();
// Makes the printer or print file `name` the print target; false after saying why not.  With quiet
// an existing file is appended to without a question.
bool USTAW_SETPRN(const std::string& name, bool quiet = false);

}  // namespace kvor
