#include "tary/calculation.h"

namespace tary {

void STARTOBL() {}
void USTWAL() {}
void USTKOD() {}
void USTOBL() {}
void ZAPIOBL() {}
void EKROBL() {}
void PISZOBL() {}
void WCZYTOBL(std::vector<ui::GetRef>&) {}
void FUN_OBL() {}

}  // namespace tary
