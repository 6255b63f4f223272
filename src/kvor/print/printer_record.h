// The current printer's record and its control-code table: the 26 fields of a printer definition
// (device, driver, page length and width, paper feed, eject, control codes in use, name, default
// mark, font, character set, size, density, paper, orientation, quality, form font, kind, margins)
// and the codes a report asks for by slot.
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"

namespace kvor {

inline constexpr int kPrinterFields = 26;

// A record with every field at its default.
rt::Value newPrinterRecord();
// The record with the fields it lacks added at their defaults (a record stored by an older program
// has fewer).  A value that is no record becomes a new one.
rt::Value completePrinterRecord(const rt::Value& record);

// Field n of the current record, or "" when n lies outside it; with a value the field is set too
// and the value before is returned.
rt::Value PRNCONFGET(int n);
rt::Value PRNCONFGET(int n, const rt::Value& value);
// A copy of the current record; with a record, the current one becomes a completed copy of it first.
rt::Value PRNCONFSG();
rt::Value PRNCONFSG(const rt::Value& record);

// Slot n of the control-code table, or "" outside it.  Slots 1, 5 and 6 are always given, the
// others only while the record's control codes are in use (field 7).  With a code the slot is set
// under the same condition.
std::string PRNPARGET(int n);
std::string PRNPARGET(int n, const std::string& code);

// Sends control code `n` of the printer in use to the printer alone, the console left out while it
// goes.  NORMAL, ELITE and KONDENS send codes 7, 8 and 9: the normal, elite and condensed densities.
void PRNOUTCODE(int n);
void NORMAL();
void ELITE();
void KONDENS();
// A copy of the control-code table (1), of the code labels (2) or of the code numbers (3).
rt::Value PRNPARINTER(int n);
const std::vector<std::string>& controlCodes();
// The user picks a control code by its label ("Wybierz kod sterujący"), the code numbered `current`
// offered first; the chosen code's number, 0 after Esc or when no labels are loaded.
int PRNGETCODE(const rt::Value& current = {});

// The control-code table becomes the page printer's tokens / the print file's codes; the labels and
// numbers those of slots 5 to 26.
void WINCHNG2PRN();
void WINCHNG2FILE();

// Loads the raw-printer driver `name` from PRINTERS.CFG in the installation folder into the
// control-code table; false (after saying why) when the file cannot be read, holds a number out of
// range or has no such driver.
bool PRNGETDOTDRIVER(const std::string& name);
// The installation folder: the memory variable DIRINST when it holds text.
std::string installationDirectory();

// Page width in inches, set when a page printer is opened.
double GETLENPAGEINCH();
void setPageInches(double inches);

// The width rules: the code a report writes before a line of n characters, the longest line the
// current printer takes, the page length and width of the current record.
std::string PRNWIDTH(int n);
int PRNWIDMAX();
int PRNLENGTHPRN();
int PRNWIDTHPRN();

}  // namespace kvor
