// The printer dialogs: the printer list with each printer's parameters, the live page size and the
// margin check, the test page with its margin assistant and the test form, and the choice of a
// printer before printing.
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"

namespace kvor {

class PrinterObject;

// The printer parameters loop (PRNSETCONFIG) run from the menus.
void SETUP();
void SETUPD();

// --- the printer list dialog ("Parametry wydruków") ---
// 0 to show it again, 1 saved (or nothing to show), 2 left by Esc (the stored list is read again).
int WINPRNSET(int mode = 1);
// The drop-down chose the printer at `position`: the shown record goes back to its old place and the
// chosen one becomes current.  Answers the position now shown.
int WINPRNCHNG(int position);
// The kind radio buttons: 0 page printer, 1 raw printer; a change of kind sets the character set
// to the kind's own (238, 255).
void WINCHNGSTD(int kind);
// "Dopisz": a printer of the server not in the list yet takes the shown place, the shown record
// goes to the end.  "Usuń": the shown record leaves the list.
void WINADDPRN();
void WINDELPRN();

// --- one printer's configuration ---
// The configuration dialog of the current record, below the dialog row `row`; Esc sets back what
// it changed.
void WINPRNSETPARAM(int position, const std::string& name, int row);
// Rows and columns that fit a page of the current record, computed with a page printer made for
// `name`; with sides ("LRTB" letters) the margins are checked first.  False only when the margin
// question was answered "Powrót".
bool WINREFRESHFONT(bool final, const std::string& name, int row, int column, const std::string& sides = {});
// The texts the last WINREFRESHFONT computed, as the dialog shows them ("" when it could not open).
const std::vector<std::string>& pageSizeTexts();
// The margins of `sides` set from fields 23 to 26 on the printer object; with final, margins off the
// printable area are asked about.  False only for "Powrót".
bool CHKMARGINS(bool final, const std::string& sides);
// The margin question's text for the flagged sides (in L, R, T, B order), "" when none is flagged.
std::string marginQuestion(bool left, bool right, bool top, bool bottom);

// --- test page, margin assistant, test form ---
void WINTSTRPT();
// A numbered test line: the number in three digits, ") " and the text, on row n - 1.
void TSTDEVOUT(int n, const std::string& text);
// The two ruler lines for `columns` columns, at rows counter - 1 and counter; the counter moves on.
void WINTSTPRNWIDTH(int& counter, int columns);
// The two ruler lines' texts.
std::vector<std::string> rulerLines(int columns);
void WINASSISTRPT(const std::string& name);
void WINTSTFRM();

// "Wybór drukarki" (PRNSLIST with marks) or "Zmiana właściwości" (the parameters loop, then 0).
int WINCHOICEPRNPROPERTY();

// The default printer becomes current; when there is none the user picks one from the list.  The
// printer's position in the list, 0 when none.
int PRNSCHOICE();
// The user picks one of the list's printers that the print server knows ("Proszę wybrać
// drukarkę."); with mark the default one is marked and offered first.  It becomes the current
// printer and the print target.  Its position in the list, 0 after Esc.
int PRNSLIST(bool mark = false);
// {printer names, list positions} of the list's records, all or only the ones the server knows.
rt::Value PRNSLISTCONFIG(bool installedOnly = false);
// Appends the record's printer name (field 11) to `names` and its list position to `positions`.
void TMP(const rt::Value& record, const rt::Value& position, rt::Array& names, rt::Array& positions);

// --- page printer conversions for report code, on the current printer object ---
// Device units of a margin in millimetres (left, top) or the text area's right and bottom edge;
// 0 when the object is nothing or no page printer is open.
int RECALCLEFTMARGIN(const rt::Value& object, double mm);
int RECALCTOPMARGIN(const rt::Value& object, double mm);
int RECALCRIGHTMARGIN(const rt::Value& object, double mm);
int RECALCBOTTOMMARGIN(const rt::Value& object, double mm);
// The current printer object's characters per inch; 0 when the object is nothing.
int RECALCWIDTH(const rt::Value& object);
// Superscript and subscript on the current page printer: half the height at twice the density.
void WINSUPERSCRIPT(const rt::Value& object, bool on);
void WINSUBSCRIPT(const rt::Value& object, bool on);

// Registers the dialogs the suite's code calls by name.
void registerPrinterDialogRoutines();

}  // namespace kvor
