// Which export takes the report output now: the spreadsheet or the XML file, each installed by its
// entry point for the length of one report run.  The device output asks these before it writes.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

class TOleDrvr;
class TXMLDrvr;

TOleDrvr* GETPRNEXCEL();
bool ISPUREEXCEL();
TXMLDrvr* GETPRNXML();
bool ISXML();
// An XML export is running and is not writing its own lines.
bool ISACTIVEXML();
// Either export is running: report lines are then built as arrays of cell texts.
bool ISEXCEL();
// An export takes what goes to the printer device now.
bool ISPRNEXCEL();

// The entry points install their object for the run and take it away after (nullptr).
void installSpreadsheetExport(TOleDrvr* driver);
void installXmlExport(TXMLDrvr* driver);
// The spreadsheet's row the next cells go to: 1 while an export runs, 0 otherwise.
int spreadsheetRow();
void setSpreadsheetRow(int row);

// An array of texts becomes the cells of the current row; whatever the value, the row then advances.
void EXCELDEVOUT(const rt::Value& cells);

// Registers the export routines by name (the report objects and callers by name reach them so).
void registerExportRoutines();

// The aliases of the occupied work areas 1 to 255, each followed by ";".
std::string ALIASES();

}  // namespace kvor
