/*
 * Registers one definition builder per module name with the catalogue. No definition is built at
 * this point; the functions are only handed over, to be called later with a table number. Each
 * name must stay paired with its own builder, because the name is passed as plain text.
 */
#include "kvor/data/module_definitions.h"

#include "kvor/data/catalogue.h"

namespace kvor {

void installModuleDefinitions() {
  setDefinitionBuilder("KV_CENNIK", cennikDefinition);
  setDefinitionBuilder("KV_FAKTURY", fakturyDefinition);
  setDefinitionBuilder("KV_FINANSE", finanseDefinition);
  setDefinitionBuilder("KV_KADPLA", kadplaDefinition);
  setDefinitionBuilder("KV_KLIENCI", klienciDefinition);
  setDefinitionBuilder("KV_KOREKTY", korektyDefinition);
  setDefinitionBuilder("KV_MAGAZYN", magazynDefinition);
  setDefinitionBuilder("KV_OBROTY", obrotyDefinition);
  setDefinitionBuilder("KV_UMOWY", umowyDefinition);
  setDefinitionBuilder("KV_ZAPLATY", zaplatyDefinition);
  setDefinitionBuilder("KV_PRODUKCJA", produkcjaDefinition);
  setDefinitionBuilder("KV_KPR", kprDefinition);
  setDefinitionBuilder("KV_EPP", eppDefinition);
  setDefinitionBuilder("KV_ST", stDefinition);
  setDefinitionBuilder("KV_KSI", ksiDefinition);
}

}  // namespace kvor
