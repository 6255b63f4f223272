// The module's file names: the module id followed by a suffix, cut to eight characters, then the
// extension ("TARYMEM.MEM", "TARYDEF.MEM" ...).
#pragma once

#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

// Function-key texts, in the current directory.
std::string PATHDEF();
// Module parameters, in the current data set's directory of the data class.
std::string PATHMEM(std::string_view dataClass);
// Passwords, in the directory held in the variable DIRSYS when that is text.
std::string PATHPASW();
// "TARYDIR.MEM", or with a number "TARYDIR." + the number in three digits with leading zeros.
std::string PATHDIR(const rt::Value& number = {});

}  // namespace kvor
