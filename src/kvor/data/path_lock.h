// The directory lock: archiving and restoring hold the file PATHLOCK.$$$ of each directory they work
// on open with a lock on its first byte, and the opener leaves tables of a locked directory alone.
// The lock, not the file, is what counts: a file left behind by a program that ended locks nothing.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// The lock file's name in a directory.
std::string pathLockFile(std::string_view directory);

// Creates (or takes over) the directory's lock file and locks it; lock receives {file handle, file
// name}.  False, with lock unchanged, when the file cannot be made or another holder has the lock.
// The caller closes (and may erase) the file to unlock.
bool LOCKPATH(std::string_view directory, rt::Value& lock);

// True when nobody holds the directory's lock: the file is missing, or its lock can be taken.
bool ISPATHFREE(std::string_view directory);

}  // namespace kvor
