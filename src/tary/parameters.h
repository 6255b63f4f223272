// The module's system parameters and the base-currency change.
#pragma once

namespace tary {

// The parameter form: TARYMEM.MEM read, edited and saved on "Zapis parametrów"; "Rezygnacja" or Esc
// puts the values back that were in effect before the form.
void USTPAR();
// The base-currency change between "ZLS" and "ZLN": the currency and the steps chosen, the stored
// amounts converted (all of them or, when one would not fit, none), the new base saved and reported.
void ZMIANAWAL();
// Asks whether to recompute the suggested prices (after the list kind or the VAT answer changed) and
// does it over the whole price list.
void WKOMUNIKAT1();

}  // namespace tary
