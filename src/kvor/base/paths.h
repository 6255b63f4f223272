// Path helpers on DOS path text, and the tests of directories and drives the program makes before it
// works in them.
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// The trimmed path with "\" appended unless it is empty or ends in "\" or ":".
std::string PATHSLASH(std::string_view path);
// The trimmed path without one final "\".
std::string PATHNOTSLASH(std::string_view path);
// The path's components, last first: "C:\QZ\CE.DBF" gives {"CE.DBF", "QZ", "C:"}.
rt::ArrayRef PATHTODIR(std::string_view path);
// The directory part with a final "\" ("" when the path has one component).
std::string EXTRACTPATH(std::string_view path);
// The last component.
std::string EXTRACTFILE(std::string_view path);
// The part of a file name before its first dot ("" when it has no dot).
std::string EXTRACTNAME(std::string_view fileName);

// True when the directory exists (it is entered on its drive, then the previous drive and directory
// are current again).
bool PATHEXIST(std::string_view path);
// True when a probe file can be created in the directory and erased again.
bool PATHACCESIBLE(std::string_view directory);
// Creates every missing directory level of the path; true when all of them exist afterwards.
bool PATHPREPARE(std::string_view path);
// True when the drive (the argument's first letter, else the current drive) is above B and its current
// directory can be entered.
bool ISREADABLE(std::string_view driveOrPath);
// Every drive counts as writeable; a failed write tells the rest.
bool ISWRITEABLE(std::string_view driveOrPath);

// Other names the program uses for PATHSLASH and PATHACCESIBLE.
inline std::string SPRSCIEZKA(std::string_view path) { return PATHSLASH(path); }
inline bool PATH_EXIST(std::string_view directory) { return PATHACCESIBLE(directory); }

}  // namespace kvor
