// Index helpers over the current work area: which index files are open, putting a list of them back,
// closing one, and creating a conditional index with a progress window (the search dialog and the
// change-register viewer build their temporary orders with them).
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// Full paths of the open index files in order; the controlling order is left as it was.
rt::ArrayRef INFOIND();
// Closes every index file and opens those of the list in order; false when the argument is not a
// list or a file cannot be opened.
bool RESTIND(const rt::Value& list);
// Closes the index file whose full path begins with the name (without case); the others stay open
// in their order and the file stays on disk.
void DELINDEX(std::string_view name);
// How many index files are open.
int LASTINDEX();

// What CRTINDEX builds: key and FOR texts, the scope (WHILE text from the current record, a next
// count, the rest flag) and the descending and unique flags.  The texts come from what a user set, so
// they are compiled restricted.
struct ConditionalIndex {
  std::string file;
  std::string key;
  std::string whileText;
  std::string forText;
  // A condition kept out of the header (IndexSpec::filter), compiled restricted like the others.
  std::string filterText;
  long next = 0;
  bool rest = false;
  bool descending = false;
  bool unique = false;
  // The file is the caller's claim on its name (made by exclusive creation): the build replaces it
  // in place and never erases it first, so that no other process can take the name in between.
  bool claimed = false;
};

// Creates the index file over the current table with a progress window; afterwards it is the only
// open index and controls.  True on success; a failure is told in a dialog.
bool CRTINDEX(const ConditionalIndex& index);
// CRTINDEX, then the previously open index files followed by the new one, which controls, at the
// top.  On failure the saved position of the area comes back.
bool ADDINDEX(const ConditionalIndex& index);

}  // namespace kvor
