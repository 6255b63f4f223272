// Checks of file names and file handles: default extensions, whether a file exists or can be
// created, how many more files can be opened, and file names made safe from device names.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// Appends "." + ext (".DBF" when ext is not text) to a non-empty name whose last four characters,
// after the last "\" among them, hold no "."; trailing blanks of the name move behind the extension.
std::string EXTENSION(std::string_view name, const rt::Value& ext = {});
// EXTENSION applied to the caller's name, which receives the result; whether that file exists.
bool IS_FILE(std::string& name, const rt::Value& ext = {});

// Whether a file of that name can be created.  An existing file is never touched: it counts when it
// can be opened for writing.  Otherwise the file is created, closed and erased.  With show true the
// failures are told in a dialog.
bool CAN_CREATE(std::string_view name, bool show = false);

// Whether n more files can be opened at once (n not positive: always).
bool CAN_OPEN(const rt::Value& n);
// How many more files can be opened, up to 255.
int FILES();

// Each of * ? / \ : " < > | replaced by the first character of the replacement ("_" by default); a
// name that is not text or is empty gives "".
std::string CHKGENFNAME(const rt::Value& name, const rt::Value& replacement = {});

}  // namespace kvor
