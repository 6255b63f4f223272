// The definitions of the tables this module opens that are not system tables: its own price-list
// tables, the product card file and percentage codes of the warehouse family, and the customers and
// staff behind the e-mail address pickers.  Each family is a definition builder of the catalogue.
#pragma once

#include <optional>

#include "kvor/data/table_definition.h"

namespace kvor {

// KV_CENNIK: 170 price list, 172 groups, 173 and 174 the transfer's field selections.
std::optional<TableDefinition> cennikDefinition(int number);
// KV_MAGAZYN: 71 product card file, 75 percentage codes.
std::optional<TableDefinition> magazynDefinition(int number);
// KV_KLIENCI: 33 customers.
std::optional<TableDefinition> klienciDefinition(int number);
// KV_KADPLA: 150 staff.
std::optional<TableDefinition> kadplaDefinition(int number);

// Installs the four builders in the catalogue (the catalogue does it on its first look-up).
void installModuleDefinitions();

}  // namespace kvor
