/*
 * Answers questions about a drive by asking the system about the folder it maps to. The label and
 * the free space both go through driveReady first.
 */
#include "os/disk.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cctype>
#include <cerrno>

#include "os/path_mapper.h"
#include "rt/text.h"

namespace os {

namespace {
std::string mappedRoot(char drive) { return driveRoot(drive ? drive : currentDrive()); }
}  // namespace

bool driveReady(char drive) {
  if (drive && !std::isalpha(static_cast<unsigned char>(drive))) return false;
  struct stat st {};
  return stat(mappedRoot(drive).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string volumeLabel(char drive) {
  if (!driveReady(drive)) return "";
  // Trailing slashes go first, or the part after the last slash would be empty.
  std::string dir = mappedRoot(drive);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  std::string name = dir.substr(dir.rfind('/') + 1);
  return rt::upperAscii(name.substr(0, 11));
}

Result<uint64_t> freeSpace(char drive) {
  if (!driveReady(drive)) return {0, noteError(dos::kInvalidDrive)};
  struct statvfs fs {};
  if (statvfs(mappedRoot(drive).c_str(), &fs) != 0) return {0, noteError(dosCodeFromErrno(errno))};
  // Widened before multiplying: 1000 available blocks of 4096 bytes give 4096000.
  return {static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize, noteError(dos::kOk)};
}

}  // namespace os
