#include "tary/card_transfer.h"

namespace tary {

void TARYPRZE() {}
void TARYUZUP() {}

}  // namespace tary
