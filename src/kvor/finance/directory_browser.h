// Choosing a file by walking through directories: the subdirectories and the files matching a mask
// of one directory at a time.
#pragma once

#include <string>
#include <string_view>

namespace kvor {

// The full name of the chosen file, or "" after Esc.  With useLast the walk starts in the directory of
// the last file chosen here in this run; an empty start directory is the current drive and
// directory.  A start directory that does not exist comes back as it is.  (SZPERACZ)
std::string SZPERACZ(std::string_view mask, std::string_view start, bool useLast);

// Forgets the last directory (tests).
void forgetLastBrowsedDirectory();

}  // namespace kvor
