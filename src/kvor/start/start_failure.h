// A start that cannot go on.  The user is told on the screen what is wrong and where, the same text
// goes to the error output for whoever started the program from a script, and the program ends with
// kExitStartFailed: only an end the user confirmed may look like success to a caller.
#pragma once

#include <string>

namespace kvor {

// Shows the reason (code page 852, lines separated by ";") in a dialog that waits for a key, then ends
// the program with kExitStartFailed and the reason as its report.
[[noreturn]] void failStart(const std::string& reason);

// The report of an end: the dialog's lines joined into one line of the error output.
std::string reportLine(const std::string& reason);

// The host path of a file of the program, as the user finds it in his folders; the program's own
// name of it when it cannot be mapped.
std::string pathForUser(const std::string& dosPath);

// Why the folder the program was started on holds no installation (code page 852, ";" between lines),
// or an empty text when it holds one.  Asked before anything is opened.
std::string missingInstallation();

}  // namespace kvor
