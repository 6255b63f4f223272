// The suite's vehicle mileage records (KV_EPP).  This program opens none of them.
#include "kvor/data/definition_rows.h"
#include "kvor/data/module_definitions.h"

namespace kvor {

namespace {

// clang-format off
constexpr IndexRow kIndexes113[] = {
    {"EPPSTOD.NTX", "dtos(FIELD->DATAOD)"},
};
constexpr FieldRow kFields113[] = {
    {"DATAOD", "D"},
    {"DATADO", "D"},
    {"STAWKA", "N 12,4"},
    {"POJEMNOSC", "N 5,0"},
};
constexpr IndexRow kIndexes113Prz[] = {
    {"EPPAUDA.NTX", "FIELD->AUTO+dtos(FIELD->DATA)"},
    {"EPPDAAU.NTX", "dtos(FIELD->DATA)+FIELD->AUTO"},
};
constexpr FieldRow kFields113Prz[] = {
    {"AUTOKL", "C 8"},
    {"DATA", "D"},
    {"DLUGOSC", "N 5,0"},
    {"TRASA", "C 250"},
    {"CEL", "C 250"},
    {"STAWKA", "N 12,2"},
    {"WARTOSC", "N 17,2"},
};
constexpr IndexRow kIndexes113Koszt[] = {
    {"EPPKODA.NTX", "FIELD->AUTO+dtos(FIELD->DATA)"},
    {"EPPKOAU.NTX", "dtos(FIELD->DATA)+FIELD->AUTO"},
};
constexpr FieldRow kFields113Koszt[] = {
    {"AUTOKL", "C 8"},
    {"DATA", "D"},
    {"FAKTURA", "C 14"},
    {"OPIS", "C 250"},
    {"WARTOSC", "N 17,2"},
};
constexpr IndexRow kIndexes113Rocz[] = {
    {"EPPDAMSC.NTX", "FIELD->AUTO+FIELD->MIES"},
    {"EPPKMSCA.NTX", "FIELD->MIES+FIELD->AUTO"},
};
constexpr FieldRow kFields113Rocz[] = {
    {"AUTOKL", "C 8"},
    {"MIES", "C 4"},
    {"MMWPRZ", "N 17,2"},
    {"MMWKOSZT", "N 17,2"},
    {"NARWPRZ", "N 17,2"},
    {"NARWKOSZT", "N 17,2"},
    {"WODLICZ", "N 17,2"},
};
constexpr IndexRow kIndexes113Auto[] = {
    {"EPPAUTO.NTX", "FIELD->AUTO"},
};
constexpr FieldRow kFields113Auto[] = {
    {"AUTOKL", "C 8"},
    {"NRREJ", "C 12"},
    {"RODZAJ", "C 50"},
    {"MARKA", "C 50"},
    {"POJEMNOSC", "N 5,0"},
    {"NAZWISKO", "C 50"},
};

// number, alias, file, data class, directory variable, default directory, indexes, fields
constexpr TableRow kTables[] = {
    {113, "ST", "EPPST.DBF", "16_EPP", "DIR_KSO", R"(\QZ\EPP\)", kIndexes113, kFields113},
    // The family gives 113 four times more; the look-up answers the first, and these are kept as given.
    {113, "PRZ", "EPPPRZ.DBF", "16_EPP", "DIR_KSO", R"(\QZ\EPP\)", kIndexes113Prz, kFields113Prz},
    {113, "KOSZT", "EPPKOSZT.DBF", "16_EPP", "DIR_KSO", R"(\QZ\EPP\)", kIndexes113Koszt, kFields113Koszt},
    {113, "ROCZ", "EPPROCZ.DBF", "16_EPP", "DIR_KSO", R"(\QZ\EPP\)", kIndexes113Rocz, kFields113Rocz},
    {113, "AUTO", "EPPAUTO.DBF", "16_EPP", "DIR_KSO", R"(\QZ\EPP\)", kIndexes113Auto, kFields113Auto},
};
// clang-format on

}  // namespace

std::optional<TableDefinition> eppDefinition(int number) { return definitionFrom(kTables, number); }

}  // namespace kvor
