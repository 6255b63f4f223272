// Operating-system errors as the program sees them: the DOS codes it tests after every file call.
// Functions of this layer return these codes (0 for success) instead of throwing.
#pragma once

#include <string>

namespace os {

namespace dos {
constexpr int kOk = 0;
constexpr int kNotFound = 2;         // file not found
constexpr int kNoPath = 3;           // path not found (also a path leaving its drive through "..")
constexpr int kTooManyFiles = 4;     // no free file handle
constexpr int kAccessDenied = 5;     // permission, read-only medium, directory in the way
constexpr int kInvalidHandle = 6;    // handle not open
constexpr int kNotEnoughMemory = 8;  // also: a whole-file read refused, the file being over its bound
constexpr int kInvalidDrive = 15;    // drive letter not mapped to an existing directory
constexpr int kWriteFault = 29;      // the medium failed a write
constexpr int kReadFault = 30;       // the medium failed a read
constexpr int kSharing = 32;         // another opener's sharing mode refuses this open
constexpr int kLock = 33;            // a byte-range lock held by another opener
constexpr int kDiskFull = 39;        // no space left on the medium
constexpr int kExists = 80;          // the file exists already
constexpr int kInvalidParameter = 87;
constexpr int kNameTooLong = 206;
constexpr int kNoMoreItems = 259;  // enumeration past the last entry
}  // namespace dos

// The DOS code for an errno value.
int dosCodeFromErrno(int errnoValue);

// The result of a call: the value when error is 0, otherwise the DOS code of the failure.  Calls that
// move bytes fill value with what was moved even when they fail part-way.
template <class T>
struct Result {
  T value{};
  int error = 0;
  bool ok() const { return error == 0; }
};

// The code of the last failed or successful call of the file functions on this thread (0 after a
// success), as the program's FERROR-style queries read it.
int lastError();
// Notes a code as the last error and returns it, so a function can end with "return noteError(code)".
int noteError(int code);

}  // namespace os
