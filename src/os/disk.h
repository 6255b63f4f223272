// Drives: readiness, volume label and free space.  A drive is ready when the folder it maps to exists.
#pragma once

#include <cstdint>
#include <string>

#include "os/dos_error.h"

namespace os {

// drive is a letter, or 0 for the current drive.
bool driveReady(char drive = 0);
// The label is the name of the mapped folder in upper case, cut to 11 characters (a drive under
// $KVOR_ROOT/drives/A is labelled "A"); empty when the drive is not ready.
std::string volumeLabel(char drive = 0);
// Free bytes available to the program on the drive's medium.
Result<uint64_t> freeSpace(char drive = 0);

}  // namespace os
