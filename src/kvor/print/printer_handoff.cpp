/*
 * Keeps one shared table of printer operations, filled on first use with the printer units'
 * routines; callers may replace its members, and restorePrinterHandOff fills it again.
 */
#include "kvor/print/printer_handoff.h"

#include "kvor/print/print_files.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_dialogs.h"

namespace kvor {

namespace {

PrinterHandOff standardHandOff() {
  return {PRNSCHOICE, WININITPRN, WINENDPRN, PRNSETOUTFILE,
          [](const std::string& name, bool quiet) { return USTAW_SETPRN(name, quiet); }};
}

}  // namespace

PrinterHandOff& printerHandOff() {
  static PrinterHandOff handOff = standardHandOff();
  return handOff;
}

void restorePrinterHandOff() { printerHandOff() = standardHandOff(); }

}  // namespace kvor
