/*
 * Takes DOS path text apart and tests or creates the directories it names. The text helpers build
 * on one splitter that lists components last first. The directory tests work by actually entering
 * the place, so they change the process-wide current drive and directory for a moment; a guard
 * object restores both. Directory creation goes level by level and relies on the same existence
 * test.
 */
#include "kvor/base/paths.h"

#include <cmath>

#include "os/clock.h"
#include "os/directory.h"
#include "os/files.h"
#include "os/handles.h"
#include "os/path_mapper.h"
#include "rt/strings.h"

namespace kvor {

namespace {
bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Splits "X:rest" into the upper-case drive and the rest; without a drive the current one is taken.
char splitDrive(std::string_view path, std::string_view& rest) {
  if (path.size() >= 2 && path[1] == ':' && isDriveLetter(path[0])) {
    rest = path.substr(2);
    return static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
  }
  rest = path;
  return os::currentDrive();
}

std::string driveText(char drive) { return std::string(1, drive) + ":"; }

// Keeps the current drive and that drive's current directory, and puts both back when it ends.
class CurrentPlace {
 public:
  explicit CurrentPlace(char drive)
      : drive_(os::currentDrive()), other_(drive), otherDir_(os::currentDirectory(drive)) {}
  // DOS keeps a current directory for each drive, so the entered drive's directory is put back
  // first and then the drive that was current.
  ~CurrentPlace() {
    os::changeDirectory(driveText(other_) + "\\" + otherDir_);
    os::changeDrive(drive_);
  }
  CurrentPlace(const CurrentPlace&) = delete;
  CurrentPlace& operator=(const CurrentPlace&) = delete;

 private:
  char drive_;            // the drive current before
  char other_;            // the drive entered
  std::string otherDir_;  // its current directory before
};
}  // namespace

std::string PATHSLASH(std::string_view path) {
  std::string p = rt::ALLTRIM(path);
  // A bare "C:" means the drive's current directory; a backslash after it would make it the root.
  if (!p.empty() && p.back() != '\\' && p.back() != ':') p += '\\';
  return p;
}

std::string PATHNOTSLASH(std::string_view path) {
  std::string p = rt::ALLTRIM(path);
  if (!p.empty() && p.back() == '\\') p.pop_back();
  return p;
}

rt::ArrayRef PATHTODIR(std::string_view path) {
  auto parts = rt::Array::make();
  std::string_view rest = path;
  if (!rest.empty() && rest.back() == '\\') rest.remove_suffix(1);
  // A backslash at position 0 ends the loop and stays with the first component: "\QZ\CE" gives
  // {"CE", "\QZ"}.
  for (size_t slash = rest.rfind('\\'); slash != std::string_view::npos && slash > 0;
       slash = rest.rfind('\\')) {
    parts->add(rt::Value(rest.substr(slash + 1)));
    rest = rest.substr(0, slash);
  }
  if (!rest.empty()) parts->add(rt::Value(rest));
  return parts;
}

std::string EXTRACTPATH(std::string_view path) {
  auto parts = PATHTODIR(path);
  std::string dir;
  // Indexes count from 1 and item 1 is the last component, so going down to 2 rebuilds the order
  // without it: "C:\QZ\CE.DBF" gives "C:\QZ\".
  for (size_t i = parts->size(); i >= 2; --i) dir += parts->at(i).text() + "\\";
  return dir;
}

std::string EXTRACTFILE(std::string_view path) {
  auto parts = PATHTODIR(path);
  return parts->empty() ? "" : parts->at(1).text();
}

std::string EXTRACTNAME(std::string_view fileName) {
  size_t dot = fileName.find('.');
  return dot == std::string_view::npos ? "" : std::string(fileName.substr(0, dot));
}

bool PATHEXIST(std::string_view path) {
  if (path.empty()) return false;
  std::string_view rest;
  char drive = splitDrive(path, rest);
  std::string dir(rest);
  if (path.size() > 1 && !dir.empty() && dir.back() == '\\') dir.pop_back();
  // "C:\" has lost its backslash by now and becomes "C:.", so a root is judged by whether its
  // drive can be entered.
  if (dir.empty()) dir = ".";
  // Must be created before the drive changes. The result below is computed before the destructor
  // puts the old place back.
  CurrentPlace keep(drive);
  return os::changeDrive(drive) == 0 && os::changeDirectory(driveText(drive) + dir) == 0;
}

bool PATHACCESIBLE(std::string_view directory) {
  std::string dir = PATHSLASH(directory);
  // The time only gives a starting number: at 01:02:03 the first name tried is $3723.TMP, then
  // $3724.TMP if that is taken.
  long stamp = std::lround(os::secondsSinceMidnight());
  // The probe must never be a file someone else made: step past names that are taken.
  std::string probe;
  do probe = dir + "$" + std::to_string(stamp++) + ".TMP";
  while (os::exists(probe));
  int handle = os::createHandle(probe);
  if (handle < 0) return false;
  bool closed = os::closeHandle(handle);
  // The erase is tried even when closing failed, so that the probe is not left behind needlessly.
  return os::eraseFile(probe) == 0 && closed;
}

bool PATHPREPARE(std::string_view path) {
  std::string full = PATHSLASH(path);
  std::string_view rest;
  char drive = splitDrive(full, rest);
  // Starting at 1 skips the root's backslash, and the one PATHSLASH appended makes the last level
  // count: "C:\A\B" checks "C:\A", then "C:\A\B". Levels already made stay when a later one fails.
  for (size_t i = 1; i < rest.size(); ++i) {
    if (rest[i] != '\\') continue;
    std::string level = driveText(drive) + std::string(rest.substr(0, i));
    if (!PATHEXIST(level) && (os::makeDirectory(level) != 0 || !PATHEXIST(level))) return false;
  }
  return true;
}

bool ISREADABLE(std::string_view driveOrPath) {
  char drive = !driveOrPath.empty() && isDriveLetter(driveOrPath[0])
                   ? static_cast<char>(std::toupper(static_cast<unsigned char>(driveOrPath[0])))
                   : os::currentDrive();
  // Drives A and B are refused before anything touches them.
  if (drive == 'A' || drive == 'B') return false;
  CurrentPlace keep(drive);
  return os::changeDrive(drive) == 0 && os::changeDirectory(driveText(drive) + ".") == 0;
}

bool ISWRITEABLE(std::string_view) { return true; }

}  // namespace kvor
