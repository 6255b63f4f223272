// The suite's module list: the modules by number with their names.  For now it knows this module
// alone (8, "Tarvik"); every other number gives the empty text, as a number outside the list does.
#pragma once

#include <string>

#include "rt/value.h"

namespace kvor {

// The name of a module (the running one when no number is given); "" for a number not in the list.
std::string SYSNAME(const rt::Value& module = {});

}  // namespace kvor
