// The editor of the bank dictionary: a list of the banks with their export standards and default
// export directories, changed in memory by Ins, Del and Alt+P and written when left with Enter.
#pragma once

namespace kvor {

// (ABANKEWID)
void ABANKEWID();

}  // namespace kvor
