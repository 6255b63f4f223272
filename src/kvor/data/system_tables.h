// The suite-wide system tables the catalogue knows without asking a definition builder: help texts,
// users, data-set registry, forms, error log, currencies and exchange rates.
#pragma once

#include <optional>

#include "kvor/data/table_definition.h"

namespace kvor {

// A fresh definition of a system table, nothing for any other number.
std::optional<TableDefinition> systemTableDefinition(int number);

}  // namespace kvor
