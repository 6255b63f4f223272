// The fatal-error handler installed before the module starts.  It settles quietly what the program
// goes on after (division by zero gives 0; an open refused because another workstation holds the
// file, and a refused append lock, fail with the network-error flag set) and ends the program on
// anything else.  The error report (error-log table, ERRORS.TXT, the dialog) is not written yet: the
// description goes with the end to main, which shows it once the terminal is put back.
#pragma once

#include <string>

#include "rt/error.h"

namespace kvor {

// Installs the handler as the error block.
void ERRORSYS();
// The handler's answer to one error (the error block evaluates it).
rt::Value fatalErrorHandler(const rt::ErrorRef& e);
// Set by a settled sharing conflict; the caller that tests it clears it.
bool& networkError();
// The one-line description of an error that ended the program.
std::string fatalErrorText(const rt::ErrorObject& e);

}  // namespace kvor
