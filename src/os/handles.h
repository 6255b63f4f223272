// Files by number, for the routines that keep a file handle in a variable (binary file objects, typed
// text readers and writers, line readers).  A handle is -1 when an open fails; lastError() tells why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "os/file.h"

namespace os {

// Opens by DOS open-mode number (see File::openMode); -1 on failure.
int openHandle(std::string_view dosPath, int mode = 0);
// Creates or empties a file, open read-write; -1 on failure.
int createHandle(std::string_view dosPath);
// Up to size bytes from the file position (fewer at the end of the file).
std::string readHandle(int handle, size_t size);
// The count of bytes written.
size_t writeHandle(int handle, std::string_view bytes);
// The new position (origin 0 start, 1 current, 2 end); the old one when the seek fails.
int64_t seekHandle(int handle, int64_t offset, int origin);
// True when the handle was open and closed cleanly.
bool closeHandle(int handle);
// The open file behind a handle, nullptr for an unknown handle (valid until the handle is closed).
File* fileOfHandle(int handle);

}  // namespace os
