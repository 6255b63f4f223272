// The program's one set of work areas.  It is made on first use and installed as the expressions'
// field access, so bare names and alias->field in any expression read these areas, and the routines
// that stored keys call are registered with it.
#pragma once

#include "db/work_areas.h"

namespace kvor {

db::WorkAreas& workAreas();

}  // namespace kvor
