// The module parameter file (module id + "MEM.MEM" in the directory of the module's data class):
// the variables saved there are restored over the module parameters the start hook declared.  The
// file lies in a shared data directory, so it is believed only for those parameters, and only with
// the type the start hook gave each of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rt/value.h"

namespace kvor {

// The names of the module's parameters (the start hook sets them together with their defaults);
// nothing else is ever restored from the parameter file.
void setModuleParameterNames(std::vector<std::string> names);
const std::vector<std::string>& moduleParameterNames();

// The parameter file of the class in the descriptor's data set, as the user knows it
// ("\QZ\TARVIK\TARYMEM.MEM").
std::string parameterFileOf(const rt::ArrayRef& descriptor, std::string_view dataClass);

// Restores the module parameters from the descriptor's parameter file of the class; variables not
// in the file keep their values.  Without a class there is nothing to restore (true).  A missing file
// says "Brak zbioru parametrów modułu: " + short name, restores the file of the data set still in
// use when there is one, and fails; a file that cannot be read or is damaged is named in a message
// and fails, with no variable changed.  A parameter of another type than its declared one is a
// fatal error (raised through the error handler).  `found` tells whether the file existed.
bool READCONFIG(std::string_view dataClass, const rt::ArrayRef& descriptor, bool* found = nullptr);

}  // namespace kvor
