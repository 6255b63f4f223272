/*
 * Shows one directory at a time as a menu and loops until a file is chosen or the menu is left.
 * Each round reads the directory again and puts directories and files into one array, where the
 * chosen position alone tells them apart. The path carried through the loop ends in a backslash,
 * which parentOf and the joining of names depend on.
 */
#include "kvor/finance/directory_browser.h"

#include <algorithm>
#include <vector>

#include "kvor/screen/alert.h"
#include "os/directory.h"
#include "os/path_mapper.h"
#include "rt/routines.h"
#include "rt/strings.h"

namespace kvor {

namespace {

// Empty until a file has been chosen, in which case absoluteDirectory falls back on the current
// directory.
std::string& lastDirectory() {
  static std::string last;
  return last;
}

// The directory with its drive, from the root, ending in "\".
std::string absoluteDirectory(std::string dir) {
  if (dir.empty()) {
    std::string current = os::currentDirectory();
    dir = std::string(1, os::currentDrive()) + ":\\" + current;
  } else if (dir.size() < 2 || dir[1] != ':') {
    // With C: and KVOR\DANE current, ARC becomes C:\KVOR\DANE\ARC and \ARC becomes C:\ARC.
    std::string current = os::currentDirectory();
    dir = std::string(1, os::currentDrive()) + ":" +
          (dir[0] == '\\' ? dir : "\\" + current + (current.empty() ? "" : "\\") + dir);
  }
  if (dir.back() != '\\') dir += '\\';
  return dir;
}

// "C:\" and the like: the root of a drive, which has no "..".
bool driveRoot(const std::string& dir) { return dir.size() <= 3 && dir.size() >= 2 && dir[1] == ':'; }

std::string parentOf(const std::string& dir) {
  // The closing backslash goes first, or the search would find it instead of the one before the
  // last name.
  std::string d = dir.substr(0, dir.size() - 1);
  size_t slash = d.rfind('\\');
  return slash == std::string::npos ? dir : d.substr(0, slash + 1);
}

struct Listing {
  std::vector<std::string> directories;
  std::vector<std::string> files;
};

Listing listOf(const std::string& dir, std::string_view mask) {
  Listing out;
  if (!driveRoot(dir)) out.directories.push_back("..");
  // Listed without the mask, so that a mask such as *.DBF does not hide the way into
  // subdirectories.
  auto all = os::listDirectory(dir, "DH");
  if (all.ok())
    for (const os::DirEntry& e : all.value)
      if (e.attributes.find('D') != std::string::npos && e.name != "." && e.name != "..")
        out.directories.push_back(e.name);
  auto matching = os::listDirectory(dir + std::string(mask));
  if (matching.ok())
    for (const os::DirEntry& e : matching.value)
      if (e.attributes.find('D') == std::string::npos) out.files.push_back(e.name);
  std::sort(out.directories.begin(), out.directories.end());
  std::sort(out.files.begin(), out.files.end());
  return out;
}

}  // namespace

std::string SZPERACZ(std::string_view mask, std::string_view start, bool useLast) {
  rt::CallFrame frame("SZPERACZ");
  std::string dir = absoluteDirectory(useLast ? lastDirectory() : std::string(start));
  if (!os::listDirectory(dir).ok()) return dir;
  for (;;) {
    Listing list = listOf(dir, mask);
    rt::ArrayRef items = rt::Array::make();
    for (const std::string& d : list.directories) items->add(rt::Value(d));
    for (const std::string& f : list.files) items->add(rt::Value(f));
    if (items->empty()) return "";
    AlertOptions options;
    options.fifth = rt::Value(1);
    int chosen = MYALERT(rt::Value("Katalog : " + dir), rt::Value(items), options);
    if (chosen < 1 || chosen > static_cast<int>(items->size())) return "";
    const size_t n = static_cast<size_t>(chosen);
    // Positions count from 1 with directories first: given three directories, choice 5 is
    // files[1].
    if (n <= list.directories.size()) {
      const std::string& name = list.directories[n - 1];
      dir = name == ".." ? parentOf(dir) : dir + name + "\\";
      continue;
    }
    // Stored only here, so a walk that is abandoned leaves the remembered directory unchanged.
    lastDirectory() = dir;
    return dir + list.files[n - list.directories.size() - 1];
  }
}

void forgetLastBrowsedDirectory() { lastDirectory().clear(); }

}  // namespace kvor
