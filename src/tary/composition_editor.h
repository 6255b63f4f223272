// The composition editor of the price-list groups: the order of the items within each group.
#pragma once

namespace tary {

// The editor of the current group.  For now nothing is shown.
void GRUPGC();

// Registers GRUPGC by name for the group register's "Ustaw".
void registerCompositionRoutines();

}  // namespace tary
