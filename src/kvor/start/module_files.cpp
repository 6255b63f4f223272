/*
 * Builds file names on a shared base of at most eight characters; PATHMEM and PATHPASW put a
 * directory before it, PATHDEF and PATHDIR return the bare name.
 */
#include "kvor/start/module_files.h"

#include <cstdio>

#include "kvor/base/data_set_descriptor.h"
#include "kvor/base/module_identity.h"
#include "kvor/base/paths.h"
#include "rt/variables.h"

namespace kvor {

namespace {
std::string baseName(std::string_view suffix) { return (moduleId() + std::string(suffix)).substr(0, 8); }
}  // namespace

std::string PATHDEF() { return baseName("DEF") + ".MEM"; }

std::string PATHMEM(std::string_view dataClass) {
  return PATHSLASH(SETDRVRPATH(dataClass)) + baseName("MEM") + ".MEM";
}

std::string PATHPASW() {
  rt::Value dir = rt::Variables::get("DIRSYS");
  return (dir.isText() ? PATHSLASH(dir.text()) : "") + baseName("PASW") + ".MEM";
}

std::string PATHDIR(const rt::Value& number) {
  if (!number.isNumber()) return baseName("DIR") + ".MEM";
  // The format pads but never cuts: 7 gives "007", 1000 gives "1000".
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", static_cast<int>(number.num()));
  return baseName("DIR") + "." + digits;
}

}  // namespace kvor
