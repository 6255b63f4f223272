// Stand-ins for the module's routines that its menus and start hook call in units not written yet:
// the registers, the transfers to and from the product card file, the parameter form, the
// base-currency change and the calculation buffers.  Each has its final interface and does nothing
// yet; the unit that builds it replaces it here.
#pragma once

#include <string_view>

namespace tary {

void TARYEWID(std::string_view registerCode);
void TARYPRZE();
void TARYUZUP();
void USTPAR();
void ZMIANAWAL();
// Declares the calculation buffers.
void STARTOBL();

}  // namespace tary
