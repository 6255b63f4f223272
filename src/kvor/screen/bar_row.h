// The bar row: the screen row where a register's action bar, a list's browsing hint and the "Esc"
// hints of its forms are written.  It is program-wide: 0 at start, 2 once the title lines are drawn.
#pragma once

namespace kvor {

// The bar row; set first when a row (0 or more) is given.  (MW_LINIA)
int MW_LINIA(int row = -1);

}  // namespace kvor
