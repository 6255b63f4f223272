// The viewer of the change register: the register sorted by table, user, date or field in a pick
// list.  The order is a temporary index of its own in "\QZ\INSTAL\", claimed under a name nobody
// else holds, so two viewers (on this or another workstation) never build or erase each other's.
#pragma once

namespace kvor {

// Asks for the order, builds it and browses the register; the previously selected area is
// selected again.  (POKAZZMIA)
void POKAZZMIA();

}  // namespace kvor
