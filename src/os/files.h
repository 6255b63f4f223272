// Whole-file operations on DOS paths: existence, erase, rename, size, date and time, whole-file read
// and write, and the count of free file handles.  Each call notes its DOS code as the last error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "os/dos_error.h"
#include "rt/value.h"

namespace os {

// True when a file or folder of that name exists (whatever its letter case).
bool exists(std::string_view dosPath);
// Erases a file: dos::kNotFound when it is missing, dos::kAccessDenied for a folder.
int eraseFile(std::string_view dosPath);
// Renames or moves a file; dos::kExists when the new name is taken (DOS never replaces on rename).
int renameFile(std::string_view from, std::string_view to);
// Renames a finished file over the target, which may exist (the user agreed to replace it); the
// target is never left half written.  A folder or device as either name is dos::kAccessDenied.
int replaceFile(std::string_view from, std::string_view to);

Result<uint64_t> fileSize(std::string_view dosPath);

// A file's date and time of last change, local time.
struct FileTime {
  rt::Date date;
  std::string time;  // "hh:mm:ss"
};
Result<FileTime> fileTime(std::string_view dosPath);
// Sets a file's date and time of last change (restored files get the date of the archived one).
int setFileTime(std::string_view dosPath, rt::Date date, int secondsOfDay);

// The whole content of an ordinary file as it is on the medium, when it holds at most `limit` bytes.
// A pipe, device or folder is refused with dos::kAccessDenied without waiting on it, a larger file
// (also one that grows past the limit while it is read) with dos::kNotEnoughMemory.
Result<std::string> readFile(std::string_view dosPath, uint64_t limit);
// True when the name itself is a symbolic link (to whatever, also to nothing).
bool isSymbolicLink(std::string_view dosPath);
// True for an ordinary file (not a folder, device or pipe), asked without opening it.
bool isOrdinaryFile(std::string_view dosPath);
// Replaces a file's content with the text followed by the end-of-file byte 0x1A, safely (see
// atomic_write.h).
int writeFile(std::string_view dosPath, std::string_view text);

// How many more files can be opened at once, counted by opening the null device up to limit times.
int freeFileHandles(int limit);

}  // namespace os
