// The module's registers: the price list, the groups, the percentage codes and the currencies.
// For now the register entry does nothing.
#pragma once

#include <string_view>

namespace tary {

void TARYEWID(std::string_view registerCode);

}  // namespace tary
