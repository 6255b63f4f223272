// The choice of a file to save into: a list of the folder's subfolders and of its files that match
// the filter (".." goes up), a field for the name, and the question before an existing file is
// replaced.  Its open mode chooses existing files: several may be marked, and the filter is one of
// a list.
#pragma once

#include <string>
#include <vector>

#include "rt/value.h"

namespace kvor {

struct SaveDialog {
  std::string title;       // the dialog's title (code page 852)
  std::string filterName;  // what the listed files are
  std::string mask;        // the files listed, as a DOS mask ("*.XML")
  std::string extension;   // added to a name typed without one
};

// The chosen file as a DOS path, "" when the user gave up.  The proposal may hold a folder, where
// the list starts; a missing folder starts it in the current one.  A file that exists is taken
// only when it can be written and the user agrees to replace it.
std::string chooseFileToSave(const SaveDialog& dialog, const std::string& proposal);

// The open mode: files listed by one of the filters (the first active at the start), marked with
// Space, taken with Enter (the marked ones, else the one under the highlight); the first row
// changes the filter.  Starts in the folder when it exists, else in the current one, which stays
// the program's current folder throughout.  The chosen files as DOS paths, none after Esc.
struct OpenFilter {
  std::string name;  // what the files are
  std::string mask;  // DOS mask
};
std::vector<std::string> chooseFilesToOpen(const std::string& title, const std::vector<OpenFilter>& filters,
                                           const std::string& startFolder);

// The XML file of an export: the proposal is the argument when it is a text, else the module
// identifier followed by "_raport".  The name, or "" when the user gave up.
rt::Value GETFILETOSAVE(const rt::Value& defaultName);

}  // namespace kvor
