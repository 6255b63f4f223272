/*
 * Makes print functions callable by name: each lambda unpacks its rt::Args, calls the function of
 * that name and wraps the result, or returns an empty rt::Value when there is none. The calls at
 * the end register further groups of routines.
 */
#include "kvor/print/print_routines.h"

#include "kvor/print/predefined_forms.h"
#include "kvor/print/print_files.h"
#include "kvor/print/print_loop.h"
#include "kvor/print/printer_definitions.h"
#include "kvor/print/printer_dialogs.h"
#include "kvor/print/report_objects.h"
#include "rt/routines.h"

namespace kvor {

void registerPrintRoutines() {
  rt::defineRoutine("CZYT_DOD_PAR", [](rt::Args&) {
    CZYT_DOD_PAR();
    return rt::Value();
  });
  rt::defineRoutine("CZYT_PAR_DRUK", [](rt::Args&) {
    CZYT_PAR_DRUK();
    return rt::Value();
  });
  rt::defineRoutine("GETDEFPRINTERNAME", [](rt::Args&) { return rt::Value(GETDEFPRINTERNAME()); });
  rt::defineRoutine("USTAW_SETPRN", [](rt::Args& a) {
    // Only nil and empty text leave quiet off; a number 0 turns it on.
    const bool quiet = !a[1].isNil() && !(a[1].isText() && a[1].text().empty());
    return rt::Value(USTAW_SETPRN(std::string(a[0].textOr()), quiet));
  });
  rt::defineRoutine("PRNVIEWPRN", [](rt::Args& a) {
    PRNVIEWPRN(a[0]);
    return rt::Value();
  });
  registerPrintLoopRoutines();
  registerFormRoutines();
  registerReportObjectRoutines();
  registerPrinterDialogRoutines();
}

}  // namespace kvor
