#include "rt/dates.h"
#include "rt/routines.h"

namespace rt {

// Each group of standard functions registers itself from here, so that the registry is complete
// the first time a routine is looked up.
void registerStandardFunctions() { registerDateFunctions(); }

}  // namespace rt
