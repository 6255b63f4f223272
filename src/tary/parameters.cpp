#include "tary/parameters.h"

namespace tary {

void USTPAR() {}
void ZMIANAWAL() {}

}  // namespace tary
