/*
 * Turns a DOS path into a host path by joining the drive's host folder, that drive's current
 * directory and the path's own parts, matching names that exist whatever their case. One
 * process-wide state holds the root, the current drive and the current directories. Calls reach it
 * through withState, which locks it and sets it up on first use; setRoot takes the lock itself.
 * Functions ending in Locked expect the lock to be held, and the mutex is not recursive, so code
 * inside withState must not call mapPath or another locking function.
 */
#include "os/path_mapper.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "os/name_case.h"

namespace os {

namespace {

struct MapperState {
  std::mutex mutex;
  bool initialised = false;
  std::string root;
  char drive = kHomeDrive;
  // Index 0 is drive A; an empty list stands for the drive's root folder.
  std::array<std::vector<std::string>, 26> currentDirs;  // components of each drive's current directory
};

MapperState& state() {
  static MapperState s;
  return s;
}

void initialiseLocked(MapperState& s);

// Runs f on the state under its lock, initialised.
template <class F>
auto withState(F f) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  initialiseLocked(s);
  return f(s);
}

// Runs its body once. After setRoot the flag is already set, so KVOR_ROOT no longer counts.
void initialiseLocked(MapperState& s) {
  if (s.initialised) return;
  s.initialised = true;
  const char* env = std::getenv("KVOR_ROOT");
  if (env && *env) {
    s.root = env;
  } else {
    char buf[4096];
    s.root = getcwd(buf, sizeof buf) ? buf : ".";
  }
  while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
}

// Expects an upper-case letter. Drive D, when it is not the home drive, is the folder named by
// KVOR_DRIVE_D, or else drives/D under the root.
std::string driveRootLocked(MapperState& s, char drive) {
  if (drive == kHomeDrive) return s.root;
  std::string var = std::string("KVOR_DRIVE_") + drive;
  const char* env = std::getenv(var.c_str());
  if (env && *env) return env;
  return s.root + "/drives/" + drive;
}

bool isDirectory(const std::string& host) {
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The null device answers to "NUL" in any folder and with any extension, as under DOS.
bool isNullDevice(const std::string& component) {
  // "nul.txt" is cut to "nul" and folds to "NUL"; without a dot the whole name is compared.
  std::string base = foldName(component.substr(0, component.find('.')));
  return base == "NUL";
}

Result<MappedPath> mapLocked(MapperState& s, std::string_view dos) {
  // The host cuts a name at a zero byte, so "..\0" would reach the folder above the root: no DOS
  // name holds one.
  if (dos.empty() || dos.find('\0') != std::string_view::npos) return {{}, dos::kInvalidParameter};
  std::string path(dos);
  for (char& c : path)
    if (c == '/') c = '\\';
  MappedPath out;
  out.drive = s.drive;
  if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0]))) {
    out.drive = static_cast<char>(std::toupper(static_cast<unsigned char>(path[0])));
    path.erase(0, 2);
  }
  std::vector<std::string> parts;
  // Without a leading backslash the path starts from its drive's current directory: with DATA
  // current on D, "D:a.txt" becomes the parts DATA and a.txt.
  if (path.empty() || path[0] != '\\') parts = s.currentDirs[out.drive - 'A'];
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('\\', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // A ".." with no part left to drop is an error, so "D:\.." gives kNoPath.
      if (parts.empty()) return {{}, dos::kNoPath};
      parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  // Tested before any look at the disk, so NUL also works in a folder that does not exist.
  if (!parts.empty() && isNullDevice(parts.back())) {
    out.device = true;
    out.host = "/dev/null";
    out.dosPath = "NUL";
    return {out, 0};
  }
  // Follow the names that exist whatever their case; once one is missing, the rest is new.
  out.host = driveRootLocked(s, out.drive);
  bool existing = true;
  // The parts are changed in place, so dosPath below shows the found spelling too. With DATA on
  // disk and no "new" in it, "\data\new\a.txt" becomes DATA/new/a.txt under the drive's folder.
  for (auto& part : parts) {
    if (existing) {
      if (auto found = findEntry(out.host, part))
        part = *found;
      else
        existing = false;
    }
    out.host += "/" + part;
  }
  out.dosPath = std::string(1, out.drive) + ":";
  for (const auto& part : parts) out.dosPath += "\\" + part;
  if (parts.empty()) out.dosPath += "\\";
  return {out, 0};
}

}  // namespace

void setRoot(const std::string& hostDirectory) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  // Marks the state as set up, so that a later call does not put the root from the environment
  // over this one.
  s.initialised = true;
  s.root = hostDirectory;
  while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
  s.drive = kHomeDrive;
  for (auto& dir : s.currentDirs) dir.clear();
}

std::string root() {
  return withState([&](MapperState& s) { return s.root; });
}

std::string driveRoot(char drive) {
  return withState([&](MapperState& s) {
    return driveRootLocked(s, static_cast<char>(std::toupper(static_cast<unsigned char>(drive))));
  });
}

Result<MappedPath> mapPath(std::string_view dosPath) {
  return withState([&](MapperState& s) { return mapLocked(s, dosPath); });
}

Result<std::string> hostPath(std::string_view dosPath) {
  auto mapped = mapPath(dosPath);
  return {mapped.value.host, mapped.error};
}

char currentDrive() {
  return withState([&](MapperState& s) { return s.drive; });
}

// Drive 0 means the current drive. The result has neither drive letter nor leading backslash, and
// is empty for the root folder as well as for a drive that is no letter.
std::string currentDirectory(char drive) {
  return withState([&](MapperState& s) -> std::string {
    char d = drive ? static_cast<char>(std::toupper(static_cast<unsigned char>(drive))) : s.drive;
    if (d < 'A' || d > 'Z') return "";
    std::string out;
    for (const auto& part : s.currentDirs[d - 'A']) out += (out.empty() ? "" : "\\") + part;
    return out;
  });
}

int changeDrive(char drive) {
  return withState([&](MapperState& s) {
    char d = static_cast<char>(std::toupper(static_cast<unsigned char>(drive)));
    if (d < 'A' || d > 'Z' || !isDirectory(driveRootLocked(s, d))) return noteError(dos::kInvalidDrive);
    // Only the letter changes; each drive keeps its own current directory.
    s.drive = d;
    return noteError(dos::kOk);
  });
}

// Sets the directory of the drive the path names and leaves the current drive alone. Nothing
// changes unless the folder exists.
int changeDirectory(std::string_view dosPath) {
  return withState([&](MapperState& s) {
    auto mapped = mapLocked(s, dosPath);
    if (!mapped.ok()) return noteError(mapped.error);
    if (mapped.value.device || !isDirectory(mapped.value.host)) return noteError(dos::kNoPath);
    std::vector<std::string> parts;
    // "D:\DATA\1999" leaves "\DATA\1999", and starting at 1 skips the backslash, giving DATA and
    // 1999. For "D:\" the loop does not run and the list stays empty.
    std::string_view rest = std::string_view(mapped.value.dosPath).substr(2);
    size_t start = 1;
    while (start < rest.size()) {
      size_t end = rest.find('\\', start);
      if (end == std::string_view::npos) end = rest.size();
      parts.emplace_back(rest.substr(start, end - start));
      start = end + 1;
    }
    s.currentDirs[mapped.value.drive - 'A'] = std::move(parts);
    return noteError(dos::kOk);
  });
}

}  // namespace os
