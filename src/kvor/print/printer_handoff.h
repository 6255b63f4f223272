// The printer operations the destination menu and the temporary report hand a run over to: choose
// a printer, open and close it, ask for a print file, make a printer or file the print target.  They
// are the printer definitions' and print files' own routines; a test or a demonstration program
// replaces them to print into a file of its own.
#pragma once

#include <functional>
#include <string>

namespace kvor {

struct PrinterHandOff {
  std::function<int()> choosePrinter;                          // PRNSCHOICE
  std::function<bool()> openPrinter;                           // WININITPRN
  std::function<void()> closePrinter;                          // WINENDPRN
  std::function<bool()> askPrintFile;                          // PRNSETOUTFILE
  std::function<bool(const std::string&, bool)> selectTarget;  // USTAW_SETPRN(name, quiet)
};

// The operations in force; the printer units' routines until replaced.
PrinterHandOff& printerHandOff();
// Puts the printer units' routines back.
void restorePrinterHandOff();

}  // namespace kvor
