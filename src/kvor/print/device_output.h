// The device output: every piece of positioned text, on the screen and in reports, goes through
// these operations, which send it to the installed printer object when the output device is the
// printer, to a running export, or to the platform's text output device (the screen, or the print
// target chosen for the printer).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "kvor/print/control_tokens.h"
#include "kvor/print/export_state.h"
#include "kvor/print/printer_object.h"
#include "rt/value.h"

namespace kvor {

// The printer object output goes to, or none.  The object is owned by whoever opened the printer.
void SETLOCALPRINTER(PrinterObject* printer);
PrinterObject* installedPrinter();
// Tells the user, once per object, that the installed printer failed; whether it has.
bool reportPrinterFailure();

// The platform's output device setting ("SCREEN", "PRINTER"); returns the previous one.
std::string SETDEVICE(std::string_view device);
const std::string& outputDevice();

// Where the platform sends printer text when no printer object is installed (a print file or a
// port, chosen with the print target); without one that text is lost, so callers install it first.
// A target that answers false has failed (and said why): it takes no more text.
void setPrintTarget(std::function<bool(std::string_view)> target);
bool printTargetFailed();
// The print target with its position and failure, taken aside while an export writes its own file
// and put back after it.
struct SavedPrintTarget {
  std::function<bool(std::string_view)> target;
  bool failed = false;
  int row = 0, col = 0;
};
SavedPrintTarget savePrintTarget();
void restorePrintTarget(SavedPrintTarget saved);

// Text bound for a printer object, from code page 852 into the character set of that printer.
std::string toPrinterCharSet(std::string_view text, int charSet);

void WINDEVOUT(std::string_view text, const rt::Value& colour = {});
void WINDEVOUTPICT(const rt::Value& value, std::string_view picture, const rt::Value& colour = {});
void WINDEVPOS(int row, int col);
void WINSETPRC(int row, int col);
std::optional<int> WINPROW();
std::optional<int> WINPCOL();
void WINEJECT();
void FORMDEVOUT(std::string_view text, const rt::Value& colour = {});

void PRNDEVOUT(std::string_view text);
void PRNDEVOUTPICT(const rt::Value& value, std::string_view picture);
void FRMPRNDEVOUT(std::string_view text);
void ADEVOUT(const TextPiece& piece);
// A picture file drawn on a page printer into a rectangle of character cells: its left column and
// top row counted from 1, its width and height in cells.  Any other printer, and a file that is
// missing or holds no picture, get nothing, and the user is told nothing.
void PRNDRAWBMP(std::string_view file, double column, double row, double width, double height);
// One token, or a raw line or page end, as a printer operation.
void KS2METHOD(std::string_view token);

// Whether the printer output has failed: the installed printer object, or the print target that
// refused a write (which has said why).  The printer's failure is told once; a run that asks
// stops there.
bool printerOutputFailed();

}  // namespace kvor
