// The fatal-error handler installed before the module starts.  It settles quietly what the program
// goes on after (division by zero gives 0 and is noted in the error output; an open refused because
// another workstation holds the file, and a refused append lock, fail with the network-error flag
// set), asks what to do about a printer error, and ends the program on anything else: the login
// record is removed, the report goes to the error-log table and, when asked, to ERRORS.TXT.  Every
// end after an error leaves through one path that commits the tables and exits non-zero.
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

// The print-file question after a printer error: true when a file name was accepted and made the
// print file.
bool askPrintFile();

// The one way out after an error: commits every table, removes the login record when the handler has
// not yet, and ends the program with kExitFatalError, the text going to the error output once the
// terminal is put back.  The tables are closed where the end is caught (tary::runProgram).
[[noreturn]] void leaveAfterError(const std::string& text);
// The same way out with another exit code: for every end that nobody confirms.
[[noreturn]] void leaveUnconfirmed(int exitCode, const std::string& text);

// Makes a request from outside to end the work (term/end_request.h) end it: the tables committed,
// the login record removed and the exit code kExitEndedFromOutside; the tables (and with them every
// lock) are closed and the terminal put back where the end is caught.
void installEndOnRequest();

// Forgets that a handler ran (tests run it more than once in one process).
void resetFatalErrorHandler();

}  // namespace kvor
