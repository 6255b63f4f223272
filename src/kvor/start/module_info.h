// The two informations about the running module: the box of the main menu (company of the data set,
// user and access level) and the dialog with the module's and the library's versions.
#pragma once

namespace kvor {

// The information box at the lower right of the screen in C_I.
void INFOPROGRAMU();
// The dialog of module title, module version and library version.
void GCFGINFO();

}  // namespace kvor
