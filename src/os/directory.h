// Folders: listing the entries that match a DOS mask, and making folders.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "os/dos_error.h"
#include "rt/value.h"

namespace os {

// One listed entry, as DIRECTORY() gives it.
struct DirEntry {
  std::string name;        // the name on the host, bytes as they are
  uint64_t size = 0;       // 0 for folders
  rt::Date date;           // date of last change
  std::string time;        // "hh:mm:ss"
  std::string attributes;  // "D" folder, "A" file, "R" added when it cannot be written, "H" hidden
};

// The entries matching the mask ("C:\QZ\*.DBF", "CE.?", "*.*") in byte order of their names.  Folders
// are listed only when the attribute text holds "D", hidden entries (names beginning with a dot) only
// when it holds "H".  A mask ending in "\" lists everything in that folder.  A missing folder is
// dos::kNoPath; a folder without matches gives an empty list.
Result<std::vector<DirEntry>> listDirectory(std::string_view dosMask, std::string_view attributes = "");

// True when the name matches a DOS mask: "*" any run, "?" one character, letters in any case, and an
// extension of wildcards only ("*.*", "CE.?") also matching a name without a dot.
bool dosMaskMatch(std::string_view mask, std::string_view name);

// Makes one folder (its parent must exist); dos::kExists when something of that name is there.
int makeDirectory(std::string_view dosPath);

}  // namespace os
