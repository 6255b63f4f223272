// The register list and its navigation: the program-wide row of the registers' action bar.
#pragma once

namespace kvor {

// The row of a register's action bar; sets it when given a number and returns the previous one.
int MW_LINIA(int row = -1);

}  // namespace kvor
