/*
 * Translates errno values to DOS codes and keeps the latest noted code separately for each thread,
 * so one thread's calls don't disturb what another reads.
 */
#include "os/dos_error.h"

#include <cerrno>

namespace os {

namespace {
thread_local int tLastError = 0;
}

int dosCodeFromErrno(int e) {
  switch (e) {
    case 0:
      return dos::kOk;
    case ENOENT:
      return dos::kNotFound;
    case ENOTDIR:
    case ELOOP:
      return dos::kNoPath;
    case EMFILE:
    case ENFILE:
      return dos::kTooManyFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTEMPTY:
    case EXDEV:
      return dos::kAccessDenied;
    case EBADF:
      return dos::kInvalidHandle;
    case ENODEV:
    case ENXIO:
      return dos::kInvalidDrive;
    case ETXTBSY:
    case EBUSY:
      return dos::kSharing;
    case EAGAIN:
    case EDEADLK:
    case ENOLCK:
      return dos::kLock;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos::kDiskFull;
    case EEXIST:
      return dos::kExists;
    case ENAMETOOLONG:
      return dos::kNameTooLong;
    // EIO doesn't tell reading from writing; a read path that wants kReadFault must test for it
    // before calling here.
    case EIO:
      return dos::kWriteFault;
    default:
      return dos::kInvalidParameter;
  }
}

int lastError() { return tLastError; }

// Successes must be noted too, or an older failure would remain readable.
int noteError(int code) {
  tLastError = code;
  return code;
}

}  // namespace os
