// The two informations about the running module: the box of the main menu (company of the data set,
// user and access level) and the dialog with the module's and the library's versions.
#pragma once

#include <string>
#include <vector>

namespace kvor {

// The lines trimmed and centred in 35 columns in a single-line box in C_I that ends on row 22,
// columns 36 to 75.
void drawInformationBox(const std::vector<std::string>& lines);

// The information box at the lower right of the screen in C_I.
void INFOPROGRAMU();
// The dialog of module title, module version and library version.
void GCFGINFO();

}  // namespace kvor
