#include "tary/composition_editor.h"

namespace tary {

void GRUPGC() {}

void registerCompositionRoutines() {}

}  // namespace tary
