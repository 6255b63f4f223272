#include "tary/group_operations.h"

namespace tary {

void PRZELICZGR() {}

}  // namespace tary
