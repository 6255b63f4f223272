// The price list's own tables and the warehouse tables it reads and writes.  File names, index
// files, key and FOR texts and field attributes are shared with the suite's other programs.
#include "kvor/data/module_definitions.h"

namespace kvor {

namespace {

constexpr const char* kTarvik = "\\QZ\\TARVIK\\";

TableDefinition table(int number, const char* alias, const char* dbf, const char* dataClass) {
  TableDefinition d;
  d.number = number;
  d.alias = alias;
  d.dbf = dbf;
  d.dataClass = dataClass;
  return d;
}

// Must already exist (the suite's other programs create them): SWW, NAZWA, NAZWA1, RODZT, WALUTA,
// CENNIK, CENNIKPOZ and the percentage-code fields K_CLO, K_GPO, K_TRA, K_INN, K_MAH, K_MAD, K_POB.
TableDefinition priceList() {
  TableDefinition d = table(170, "CE", "CE.DBF", "00_CEN");
  d.directory = "DIRCE";
  d.defaultDirectory = kTarvik;
  d.indexes = {{"CE.NTX", "FIELD->SWW"},
               {"CEN.NTX", "UPPER(FIELD->NAZWA)"},
               {"CEC.NTX", "FIELD->CENNIK+FIELD->CENNIKPOZ+FIELD->SWW"}};
  d.fields = {{"K_VAT", 'C', 2, 0},   {"WAGA", 'N', 10, 3},    {"CENAZA", 'N', 17, 2},
              {"CENAHB", 'N', 17, 2}, {"CENAH", 'N', 17, 2},   {"CENAD", 'N', 17, 2},
              {"CENADB", 'N', 17, 2}, {"CENA_ZL", 'N', 17, 2}, {"CENA_SUG", 'N', 17, 2},
              {"CLO", 'N', 17, 2},    {"GPO", 'N', 17, 2},     {"TRANSPORT", 'N', 17, 2},
              {"INNE", 'N', 17, 2},   {"ZAO", 'N', 10, 2},     {"CENA_WAL", 'N', 13, 2},
              {"KURS", 'N', 15, 8},   {"JEDNMIARY", 'C', 6, 0}};
  return d;
}

// Must already exist: GRUPA and NAZWA.
TableDefinition priceGroups() {
  TableDefinition d = table(172, "GC", "GRUPYCEN.DBF", "00_CEN");
  d.directory = "DIRGC";
  d.defaultDirectory = kTarvik;
  d.indexes = {{"GRUPYCEN.NTX", "FIELD->GRUPA"}};
  return d;
}

// Built by the price transfer from a structure listing; nothing is required here.
TableDefinition fieldSelection(int number) {
  TableDefinition d = table(number, "POL", number == 173 ? "WYBPOLCE.DBF" : "WYBPOLKC.DBF", "00_CEN");
  d.directory = "DIRsys";
  d.defaultDirectory = kTarvik;
  return d;
}

// Must already exist: SWW (the product index, whose width DLIND reads) and STANAKT.
TableDefinition productCards() {
  TableDefinition d = table(71, "KC", "KC.DBF", "05_BA1");
  const char* inStock = "FIELD->TOWAR==\"N\".OR.FIELD->STANAKT>0";
  d.indexes = {{"KC.NTX", "FIELD->SWW"},
               {"KCN.NTX", "UPPER(FIELD->NAZWA)"},
               {"KCS.NTX", "FIELD->SIGP"},
               {"KCO.NTX", "FIELD->SWW", false, "!EMPTY(FIELD->WSK_OP)"},
               {"KC5.NTX", "FIELD->SWW", false, inStock},
               {"KC6.NTX", "UPPER(FIELD->NAZWA)", false, inStock}};
  d.fields = {{"RODZT", 'C', 10, 0},
              {"KONTOMAT", 'C', 3, 0},
              {"NAZWA", 'C', 40, 0},
              {"NAZWA1", 'C', 40, 0},
              {"DATAPOCZ", 'D', 8, 0},
              {"DATAROZ", 'D', 8, 0},
              {"DATAPRZY", 'D', 8, 0},
              {"CENAZA", 'N', 17, 2},
              {"CENAHB", 'N', 17, 2},
              {"CENAH", 'N', 17, 2},
              {"CENAD", 'N', 17, 2},
              {"CENAAKT", 'N', 17, 2},
              {"CENA_ZL", 'N', 17, 2},
              {"K_POB", 'C', 2, 0},
              {"K_VAT", 'C', 2, 0},
              {"UWAGI", 'C', 30, 0},
              {"CENA_WAL", 'N', 13, 2},
              {"WALUTA", 'C', 3, 0},
              {"TOWAR", 'C', 1, 0},
              {"SWW_KU", 'C', 14, 0},
              {"K_MAD", 'C', 2, 0},
              {"K_MAH", 'C', 2, 0},
              {"SIGP", 'C', 25, 0},
              {"DOSTAWCA", 'C', 15, 0},
              {"JEDNMIARY", 'C', 6, 0},
              {"JEDNMIARY2", 'C', 6, 0},
              {"JEDNMIARY3", 'C', 6, 0},
              {"PRZEL_JM2", 'N', 9, 4},
              {"PRZEL_JM3", 'N', 9, 4},
              {"WSK_MIG", 'L', 1, 0},
              {"CENAM", 'N', 17, 2},
              {"DATZMCEN", 'D', 8, 0},
              {"ZMCEN", 'C', 10, 0, "(LEFT(FIELD->ZMCEN, 5) + \"00000\")"},
              {"K_MAM", 'C', 2, 0},
              {"WSK_OP", 'L', 1, 0},
              {"OPAK", 'C', "SWW", 0},
              {"IL_OPAK", 'N', 4, 0},
              {"WAGA", 'N', 12, 3},
              {"KUBATURA", 'N', 12, 3},
              {"AKTYWNY", 'L', 1, 0},
              {"KODCN", 'C', 8, 0},
              {"KRAJPOCH", 'C', 2, 0},
              {"JMUE", 'C', 1, 0},
              {"KCKONTO4", 'C', 13, 0},
              {"DOD", 'C', 5, 0},
              {"BEZRAB", 'N', 6, 2},
              {"K_FUN", 'C', 2, 0},
              {"P_AKCW", 'N', 9, 4},
              {"P_TONA", 'N', 9, 4, "1"},
              {"VATOO", 'L', 1, 0}};
  return d;
}

// Must already exist: KOD (kind letter + two-character code) and OPIS.
TableDefinition percentageCodes() {
  TableDefinition d = table(75, "KODYPR", "KODYPR.DBF", "08_KPR");
  d.directory = "DIRKP";
  d.defaultDirectory = "\\QZ\\GM\\";
  d.indexes = {{"KODYPR.NTX", "FIELD->KOD"}};
  d.fields = {{"PROCENT", 'N', 9, 2},
              {"DOMYSLNY", 'L', 1, 0, "IIF(EQ(FIELD->PROCENT, 23), .T., .F.)"},
              {"KLIENT", 'C', 15, 0}};
  return d;
}

}  // namespace

std::optional<TableDefinition> cennikDefinition(int number) {
  switch (number) {
    case 170:
      return priceList();
    case 172:
      return priceGroups();
    case 173:
    case 174:
      return fieldSelection(number);
    default:
      return std::nullopt;
  }
}

std::optional<TableDefinition> magazynDefinition(int number) {
  if (number == 71) return productCards();
  if (number == 75) return percentageCodes();
  return std::nullopt;
}

}  // namespace kvor
