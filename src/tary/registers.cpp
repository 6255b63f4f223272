#include "tary/registers.h"

namespace tary {

void TARYEWID(std::string_view) {}

}  // namespace tary
