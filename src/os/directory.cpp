/*
 * Lists folder entries and makes folders, with DOS paths turned into host paths by mapPath before
 * any system call. A listing splits its argument into folder and mask, filters the names readdir
 * gives, and has each remaining entry described from its stat data. Names are tested before stat,
 * so a name that fails the mask costs no further call. Both public calls that touch the disk leave
 * their outcome in the thread's last error.
 */
#include "os/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "os/local_time.h"
#include "os/name_case.h"
#include "os/path_mapper.h"
#include "rt/text.h"

namespace os {

namespace {
// Clearing bit 0x20 folds a lower-case letter to upper case ('d' 0x64 becomes 'D' 0x44), so letter
// must be given in upper case.
bool hasAttribute(std::string_view attributes, char letter) {
  return std::any_of(attributes.begin(), attributes.end(),
                     [letter](char c) { return (c & ~0x20) == letter; });
}

DirEntry describe(const std::string& name, const struct stat& st) {
  DirEntry e;
  e.name = name;
  bool folder = S_ISDIR(st.st_mode);
  e.size = folder ? 0 : static_cast<uint64_t>(st.st_size);
  auto local = localDateTime(st.st_mtim.tv_sec);
  e.date = local.date;
  e.time = timeText(static_cast<int>(local.secondsOfDay));
  e.attributes = folder ? "D" : "A";
  // Looks at the mode bits alone: "R" means no write bit is set for owner, group or others,
  // whoever runs the process.
  if ((st.st_mode & 0222) == 0) e.attributes += "R";
  if (name[0] == '.') e.attributes += "H";
  return e;
}
}  // namespace

bool dosMaskMatch(std::string_view mask, std::string_view name) {
  if (rt::maskMatch(mask, name)) return true;
  size_t dot = mask.rfind('.');
  if (dot == std::string_view::npos || name.find('.') != std::string_view::npos) return false;
  std::string_view extension = mask.substr(dot + 1);
  // An empty extension counts as wild too, since all_of holds for an empty range: "CE." matches
  // "CE" just as "CE.?" does.
  bool wildExtension =
      std::all_of(extension.begin(), extension.end(), [](char c) { return c == '*' || c == '?'; });
  return wildExtension && rt::maskMatch(mask.substr(0, dot), name);
}

Result<std::vector<DirEntry>> listDirectory(std::string_view dosMask, std::string_view attributes) {
  if (dosMask.find('\0') != std::string_view::npos) return {{}, noteError(dos::kInvalidParameter)};
  std::string path(dosMask);
  for (char& c : path)
    if (c == '/') c = '\\';
  // "C:\QZ\*.DBF" splits into "C:\QZ\" and "*.DBF"; "C:*.DBF" leaves "C:", which becomes "C:."
  // below.
  size_t cut = path.find_last_of("\\:");
  std::string folder = cut == std::string::npos ? "." : path.substr(0, cut + 1);
  std::string mask = cut == std::string::npos ? path : path.substr(cut + 1);
  if (mask.empty() || mask == "*.*") mask = "*";
  if (folder.back() == ':') folder += ".";
  auto mapped = mapPath(folder);
  if (!mapped.ok()) return {{}, noteError(mapped.error)};
  DIR* d = opendir(mapped.value.host.c_str());
  if (!d)
    return {{}, noteError(errno == ENOENT || errno == ENOTDIR ? dos::kNoPath : dosCodeFromErrno(errno))};
  bool folders = hasAttribute(attributes, 'D');
  bool hidden = hasAttribute(attributes, 'H');
  std::vector<DirEntry> out;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    if (name[0] == '.' && !hidden) continue;
    if (!dosMaskMatch(mask, name)) continue;
    struct stat st {};
    // An entry removed since readdir, or a link whose target is gone, is left out without failing
    // the listing.
    if (stat((mapped.value.host + "/" + name).c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode) && !folders) continue;
    out.push_back(describe(name, st));
  }
  closedir(d);
  std::sort(out.begin(), out.end(), [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
  noteError(dos::kOk);
  return {std::move(out), 0};
}

int makeDirectory(std::string_view dosPath) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return noteError(mapped.error);
  if (mapped.value.device) return noteError(dos::kAccessDenied);
  if (::mkdir(mapped.value.host.c_str(), 0777) == 0) return noteError(dos::kOk);
  int code = dosCodeFromErrno(errno);
  // For mkdir, ENOENT means a missing parent, so code 2 becomes 3.
  return noteError(code == dos::kNotFound ? dos::kNoPath : code);
}

}  // namespace os
