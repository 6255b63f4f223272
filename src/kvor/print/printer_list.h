// The user's printer list and the printers the print server knows: the records in order (the
// parameter PRINTERS), the default one, the current printer's name and the look-ups by name.
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"

namespace kvor {

// The list itself (an array of records, shared: changes through it are changes of the list).
rt::Value& printerList();
// The current printer's name; set it with setDefPrinterName.
void setDefPrinterName(const std::string& name);

// Position of the record whose printer name (field 11) is `name`, or `name` + ".PRN", any letter
// case; 0 when none.
int WINPRNSSCAN(const std::string& name);
// The same test on two names: whether `a` is `b`, or `b` + ".PRN".
bool CHECKNAME(const std::string& a, const std::string& b);

// The printers the print server knows and its default one, as last read (the first look-up after the
// printer parameters were read asks the server).
const std::vector<std::string>& serverPrinters();
const std::string& serverDefaultPrinter();
// Reads them anew from the print server; a server with no printer leaves the default name as it was.
void readServerPrinters();
// Position of the trimmed name among the server's printers (upper case compared), 0 when absent;
// "[X]" or "[ ]" accordingly.
int ISPRNDEVICE(const std::string& name);
std::string ISPRNINWIN(const std::string& name);

// Record n becomes the default: the mark moves to it, it becomes the current record and its device
// the print target, quietly.  Only with more than one record and a valid n; the previous default's
// position, else 0.  The list is not saved.
int PRNSSETDEFAULT(int n);
// When the server knows the printer it becomes the server's default and the configuration is read
// again.
void SETDEFPRINTER(const std::string& name);
// The server's printers not in the list yet, as a drop-down list (texts and values the names).
rt::Value WINNEWPRNS();
// Adds a record for every printer of the server that is not in the list.
void WINPRNADDWIN();
// Asks first; on "Kontynuacja" the list is built anew from the server's printers.
void WINPRNFROMWIN();
// With n > 0 list entry n becomes a copy of the current record, stored when save is 1; without n
// the list is read again from the store.  True.
bool WINUPDATEPRN(const rt::Value& n = {}, const rt::Value& save = {});
// Stores the list as the current user's parameter PRINTERS.  True.
bool PRNSSAVECONFIG();
// After the default box of the printer dialog was toggled (not at the final check), no record of
// the list is the default any more.
void WINCLEARDEF(bool final);
// Builds the list from the server's printers and stores it; the number of the server's printers.
int WINPRNSREAD();
// Fills a record from the server's printer `name`; false (after saying so) when it cannot be read.
bool WINPRNINITCONFIG(const std::string& name, rt::Value& record);
// Runs the printer parameters dialog until a default printer is defined; false when a run ended
// without one.
bool WINPRNSSET();
bool PRNSETCONFIG();

// Keeps / gives back the current page printer's settings (font, character set, character height
// and width, paper, orientation, quality).  Restore acts once per store.
void SYSTEMPRNSTORE();
void SYSTEMPRNRESTORE();

// Forgets the list, the names and the current printer (a test starting afresh).
void resetPrinters();

}  // namespace kvor
