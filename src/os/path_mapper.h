// The path mapper: every DOS path of the program ("C:\QZ\INSTAL\CE.DBF", "..\X", "a:/arch") becomes a
// host path here.  The home drive C is the directory in KVOR_ROOT (default: the working directory);
// another drive X is KVOR_DRIVE_X when set, else $KVOR_ROOT/drives/X.  Existing files and folders are
// found whatever their letter case; the rest of a path keeps the case the program gave.  Each drive
// has its own current directory, as under DOS.
#pragma once

#include <string>
#include <string_view>

#include "os/dos_error.h"

namespace os {

// The drive whose root is KVOR_ROOT.
constexpr char kHomeDrive = 'C';

// Sets the root of the home drive (tests use their own temporary directory) and resets the current
// drive to C and every current directory to the drive's root.
void setRoot(const std::string& hostDirectory);
// The root of the home drive.
std::string root();
// The host directory a drive letter maps to (whether or not it exists).
std::string driveRoot(char drive);

// A DOS path taken apart and mapped.
struct MappedPath {
  char drive = kHomeDrive;
  std::string dosPath;  // "C:\QZ\INSTAL\CE.DBF" with the names as found on the host
  std::string host;     // the host path
  bool device = false;  // the null device "NUL"
};

// Maps a DOS path.  Fails with dos::kNoPath when ".." would leave the drive's root and with
// dos::kInvalidParameter for an empty path or one holding a zero byte.
Result<MappedPath> mapPath(std::string_view dosPath);
// The host path of a DOS path (mapPath(...).value.host).
Result<std::string> hostPath(std::string_view dosPath);

// Current drive letter (upper case) and the current directory of a drive (0: the current drive),
// without drive and leading "\" ("" at the root, "QZ\INSTAL" below it), as CURDIR() gives it.
char currentDrive();
std::string currentDirectory(char drive = 0);
// Makes a drive current; dos::kInvalidDrive when it is not ready (its mapped directory is missing).
int changeDrive(char drive);
// Changes the current directory of the path's drive (the current drive stays); dos::kNoPath when the
// directory does not exist.
int changeDirectory(std::string_view dosPath);

}  // namespace os
