#include "tary/calculation.h"

namespace tary {

void STARTOBL() {}

}  // namespace tary
