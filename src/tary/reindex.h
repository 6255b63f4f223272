// Reindexing and reorganising the module's tables: a menu of all five tables or one of them; each
// is opened with "C" and the mode ("CI" rebuilds its indexes, "CR" rewrites it) and closed again.
#pragma once

#include <array>

#include "rt/value.h"

namespace tary {

// Price list, percentage codes, currencies, exchange rates, price-list groups, in this order.
inline constexpr std::array<int, 5> kModuleTables = {170, 75, 15, 16, 172};

// mode "R" (or not text) reorganises with the title "Reorganizacja zbiorów", "I" reindexes with
// "Indeksowanie zbiorów"; another text keeps the given title.
void TARYREOR(const rt::Value& mode = {}, const rt::Value& title = {});

}  // namespace tary
