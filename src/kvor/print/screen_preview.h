// The screen preview of a report: the records of the current table drawn a page at a time by the
// caller's line callback (ELIN + report code), with a menu to page, search and limit the records
// to a group.
#pragma once

#include "rt/value.h"

namespace kvor {

// The preview's cargo, handed by reference to its callbacks.
rt::Value& previewCargo();

// A preview run over the current table.  (EKRAN0)
void EKRAN0();
// The preview's browsing loop.  (PRZEGLADAJ)
void PRZEGLADAJ();

}  // namespace kvor
