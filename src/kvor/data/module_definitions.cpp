#include "kvor/data/module_definitions.h"

#include "kvor/data/catalogue.h"

namespace kvor {

void installModuleDefinitions() {
  setDefinitionBuilder("KV_CENNIK", cennikDefinition);
  setDefinitionBuilder("KV_MAGAZYN", magazynDefinition);
  setDefinitionBuilder("KV_KLIENCI", klienciDefinition);
  setDefinitionBuilder("KV_KADPLA", kadplaDefinition);
}

}  // namespace kvor
