// The data-set choice: the dialog that fixes the current data-set descriptor
// (kvor/base/data_set_descriptor.h) at start and from the menu, and the restore of the module
// parameters that goes with it.
#pragma once

#include <string_view>

#include "kvor/base/data_set_descriptor.h"
#include "rt/value.h"

namespace kvor {

// Restores the module parameter file (module id + "MEM.MEM") from the descriptor's directory of the
// class over the current variables.  Without a class there is nothing to restore (true).  A missing
// file says "Brak zbioru parametrów modułu: " + short name, restores the file of the data set still in
// use when there is one, and fails; `found` tells whether the file existed.
bool READCONFIG(std::string_view dataClass, const rt::ArrayRef& descriptor, bool* found = nullptr);

// The data-set choice for the data class; true when a descriptor was built and the module
// parameters restored.  `reuse` is the start cycle's flag.  For now no dialog and no LAST_nnn.CFG:
// the first data set of the registry open to the running module is taken.
bool SETDRVRGET(std::string_view dataClass, const rt::Value& reuse = {});

}  // namespace kvor

namespace kvor {

// Builds a descriptor for the department and set from the set registry (tables 20 to 23, which the
// caller has open; table 24 is not read) and restores the module parameters for the class into it;
// only then does `descriptor` become the new one.  The rights filters are the caller's.
bool SETDRVRREAD(rt::ArrayRef& descriptor, int department, int set, std::string_view dataClass);

}  // namespace kvor
