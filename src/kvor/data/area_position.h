// Saving and restoring a work area's position: {work area, record number, index order}.
#pragma once

#include "rt/value.h"

namespace kvor {

// The current work area's position (an empty area gives record and order 0).
rt::ArrayRef SAREA();
// Inside the saved area, without selecting it: goes to the saved record, then sets the saved order
// when the area has an index of that number (otherwise the order stays).  Anything that is not a
// position, or an empty area, is left alone.
void RAREA(const rt::Value& position);

// The registers' twins of the position: SS_AREA is SAREA; SR_AREA selects the saved area, then goes
// to the record when above 0 and sets the order when above 0 (an empty area is skipped).
rt::ArrayRef SS_AREA();
void SR_AREA(const rt::Value& position);

}  // namespace kvor
