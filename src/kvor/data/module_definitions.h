// The definition builders of the suite's module families: each gives the definition of a catalogue
// number, or nothing for a number it does not define.  The catalogue asks them in its fixed order.
#pragma once

#include <optional>

#include "kvor/data/table_definition.h"

namespace kvor {

// KV_CENNIK: this module's price list (170), groups (172) and the transfer's field selections.
std::optional<TableDefinition> cennikDefinition(int number);
// KV_FAKTURY: sales and purchase documents.
std::optional<TableDefinition> fakturyDefinition(int number);
// KV_FINANSE: bookkeeping.
std::optional<TableDefinition> finanseDefinition(int number);
// KV_KADPLA: staff (150) and payroll.
std::optional<TableDefinition> kadplaDefinition(int number);
// KV_KLIENCI: customers (33) and their conditions.
std::optional<TableDefinition> klienciDefinition(int number);
// KV_KOREKTY: correcting invoices and notes.
std::optional<TableDefinition> korektyDefinition(int number);
// KV_MAGAZYN: product card file (71), percentage codes (75) and the warehouse.
std::optional<TableDefinition> magazynDefinition(int number);
// KV_OBROTY: warehouse documents.
std::optional<TableDefinition> obrotyDefinition(int number);
// KV_UMOWY: contracts and orders.
std::optional<TableDefinition> umowyDefinition(int number);
// KV_ZAPLATY: settlements, cash and payments.
std::optional<TableDefinition> zaplatyDefinition(int number);
// KV_PRODUKCJA: production.
std::optional<TableDefinition> produkcjaDefinition(int number);
// KV_KPR: revenue and expense book.
std::optional<TableDefinition> kprDefinition(int number);
// KV_EPP: vehicle mileage records.
std::optional<TableDefinition> eppDefinition(int number);
// KV_ST: fixed assets.
std::optional<TableDefinition> stDefinition(int number);
// KV_KSI: inventory book.
std::optional<TableDefinition> ksiDefinition(int number);

// Installs every family's builder in the catalogue (the catalogue does it on its first look-up).
void installModuleDefinitions();

}  // namespace kvor
