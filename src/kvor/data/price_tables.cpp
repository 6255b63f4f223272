// The price list's own tables (KV_CENNIK).  File names, index files, key texts and field attributes
// are shared with the suite's other programs.
#include "kvor/data/definition_rows.h"
#include "kvor/data/module_definitions.h"

namespace kvor {

namespace {

// Must already exist (the suite's other programs create them): SWW, NAZWA, NAZWA1, RODZT, WALUTA,
// CENNIK, CENNIKPOZ and the percentage-code fields K_CLO, K_GPO, K_TRA, K_INN, K_MAH, K_MAD, K_POB.
// clang-format off
constexpr IndexRow kIndexes170[] = {
    {"CE.NTX", "FIELD->SWW"},
    {"CEN.NTX", "UPPER(FIELD->NAZWA)"},
    {"CEC.NTX", "FIELD->CENNIK+FIELD->CENNIKPOZ+FIELD->SWW"},
};
constexpr FieldRow kFields170[] = {
    {"K_VAT", "C 2"},
    {"WAGA", "N 10,3"},
    {"CENAZA", "N 17,2"},
    {"CENAHB", "N 17,2"},
    {"CENAH", "N 17,2"},
    {"CENAD", "N 17,2"},
    {"CENADB", "N 17,2"},
    {"CENA_ZL", "N 17,2"},
    {"CENA_SUG", "N 17,2"},
    {"CLO", "N 17,2"},
    {"GPO", "N 17,2"},
    {"TRANSPORT", "N 17,2"},
    {"INNE", "N 17,2"},
    {"ZAO", "N 10,2"},
    {"CENA_WAL", "N 13,2"},
    {"KURS", "N 15,8"},
    {"JEDNMIARY", "C 6"},
};
// Must already exist: GRUPA and NAZWA.
constexpr IndexRow kIndexes172[] = {
    {"GRUPYCEN.NTX", "FIELD->GRUPA"},
};

// The field selections of the price transfer (173, 174) are built by the transfer from a structure
// listing; nothing is required of them here.
// number, alias, file, data class, directory variable, default directory, indexes, fields
constexpr TableRow kTables[] = {
    {170, "CE", "CE.DBF", "00_CEN", "DIRCE", R"(\QZ\TARVIK\)", kIndexes170, kFields170},
    {172, "GC", "GRUPYCEN.DBF", "00_CEN", "DIRGC", R"(\QZ\TARVIK\)", kIndexes172, {}},
    {173, "POL", "WYBPOLCE.DBF", "00_CEN", "DIRsys", R"(\QZ\TARVIK\)", {}, {}},
    {174, "POL", "WYBPOLKC.DBF", "00_CEN", "DIRsys", R"(\QZ\TARVIK\)", {}, {}},
};
// clang-format on

}  // namespace

std::optional<TableDefinition> cennikDefinition(int number) { return definitionFrom(kTables, number); }

}  // namespace kvor
