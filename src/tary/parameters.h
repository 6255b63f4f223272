// The module's system parameters and the base-currency change.  For now both do nothing.
#pragma once

namespace tary {

// The parameter form.
void USTPAR();
// The base-currency change.
void ZMIANAWAL();

}  // namespace tary
