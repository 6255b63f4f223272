// Line-oriented reading of text files: one line at a time from a handle, and whole files of
// comma-separated settings with ";" comment lines.
#pragma once

#include <string_view>

#include "rt/value.h"

namespace kvor {

// Reads the next line at the handle's position into `line` (nothing at the end of the file or when
// the read failed or met the end-of-file byte 0x1A).  With the default separator a line may end in
// CR LF or in LF alone.  A line longer than `maximum` comes back in pieces of maximum + 1 bytes.
// Returns the DOS code of the read, 0 on success.
int FREADLINE(int handle, rt::Value& line, int maximum = 1024, std::string_view separator = "\r\n");

// Reads the file line by line, each trimmed.  A line beginning with ";" goes to the block as
// (line, 0); any other as (its comma-separated fields, each trimmed, and the line number counting
// the non-comment lines from 1).  A block result that is not empty stops the reading.  False when
// the file cannot be opened, after telling the user when `reportErrors` is true.
bool READTEXTFILE(std::string_view fileName, const rt::Value& block, bool reportErrors = false);

}  // namespace kvor
