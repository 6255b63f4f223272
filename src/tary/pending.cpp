/*
 * Calls to these routines return at once and change nothing.
 */
#include "tary/pending.h"

namespace tary {

void TARYEWID(std::string_view) {}
void TARYPRZE() {}
void TARYUZUP() {}
void USTPAR() {}
void ZMIANAWAL() {}
void STARTOBL() {}

}  // namespace tary
