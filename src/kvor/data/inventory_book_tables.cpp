// The suite's inventory book (KV_KSI).  This program opens none of its tables.
#include "kvor/data/definition_rows.h"
#include "kvor/data/module_definitions.h"

namespace kvor {

namespace {

// clang-format off
constexpr IndexRow kIndexes176[] = {
    {"KSIEWID.NTX", "FIELD->NRINW"},
    {"KSIEWIDG.NTX", "FIELD->GRUPA+FIELD->NRINW"},
    {"KSIEWIDN.NTX", "FIELD->NAZWA"},
    {"KSIEWIDD.NTX", "FIELD->DZIAL+FIELD->OSOBA+FIELD->GRUPA+FIELD->NAZWA+FIELD->NRINW"},
    {"KSIEWIDZ.NTX", "FIELD->NRDOKZAK+DTOS(FIELD->DATADOKZAK)"},
    {"KSIEWIDK.NTX", "FIELD->NRKOL"},
};
// These widths fix the key lengths of the indexes above: KSIEWIDD.NTX joins 6+30+7+30+20 = 93
// characters, and KSIEWIDZ.NTX 30+8 = 38, since DTOS gives eight. Changing a width here changes
// those keys too.
constexpr FieldRow kFields176[] = {
    {"DZIAL", "C 6"},
    {"GRUPA", "C 7"},
    {"DATAP", "D"},
    {"DATAL", "D"},
    {"NRFABR", "C 30"},
    {"NAZWA", "C 30"},
    {"OPIS", "M"},
    {"ILOSC", "N 9,2"},
    {"CENAZ", "N 13,2"},
    {"MIEJSCE", "C 30"},
    {"OSOBA", "C 30"},
    {"NRINW", "C 20"},
    {"NRDOKZAK", "C 30"},
    {"DATADOKZAK", "D"},
    {"GWARANCJAD", "D"},
    {"NRKOL", "C 50", "FIELD->NRDOKZAK"},
};
// Row order matters: the opener makes the first index of a definition the controlling one. DTOS
// writes year, month and day in that order, so text order is also date order.
constexpr IndexRow kIndexes177[] = {
    {"KSIDOKD.NTX", "DTOS(FIELD->DATADOK)+FIELD->NRDOK"},
    {"KSIDOKN.NTX", "FIELD->NRKOL+DTOS(FIELD->DATADOK)+FIELD->NRDOK"},
    {"KSIDOKR.NTX", "FIELD->RODZAJOBR+DTOS(FIELD->DATADOK)+FIELD->NRDOK"},
    {"KSIDOKZ.NTX", "FIELD->NRDOK+FIELD->NRKOL"},
    {"KSIDOKI.NTX", "FIELD->NRINW"},
    {"KSIDOKP.NTX", "FIELD->DNRDOK"},
};
// "N 9,2" counts the decimal point in its nine places, so the largest value is 999999.99. NRINWN
// and NRKOL carry a third text naming another field of this table, and each is at least as wide as
// the field it names: 20 for 20 and 50 for 30.
constexpr FieldRow kFields177[] = {
    {"NRDOK", "C 20"},
    {"DATADOK", "D"},
    {"RODZAJOBR", "C 1"},
    {"TYPOBR", "C 1"},
    {"DZIAL", "C 6"},
    {"GRUPA", "C 7"},
    {"DATAP", "D"},
    {"DATAL", "D"},
    {"NRFABR", "C 30"},
    {"NAZWA", "C 30"},
    {"ILOSCD", "N 9,2"},
    {"CENAZ", "N 13,2"},
    {"MIEJSCE", "C 30"},
    {"OSOBA", "C 30"},
    {"NRINW", "C 20"},
    {"UWAGI", "C 50"},
    {"NRDOKZAK", "C 30"},
    {"DATADOKZAK", "D"},
    {"CENAS", "N 13,2"},
    {"NRPROTLIKW", "C 20"},
    {"DZIALP", "C 6"},
    {"GRUPAP", "C 7"},
    {"NRINWP", "C 20"},
    {"MIEJSCEP", "C 30"},
    {"OSOBAP", "C 30"},
    {"GWARANCJAD", "D"},
    {"NRINWN", "C 20", "FIELD->NRINW"},
    {"NRKOL", "C 50", "FIELD->NRDOKZAK"},
    {"NRKOLPOW", "C 50"},
    {"NRINWPOW", "C 20"},
    {"ILOSCDP", "N 9,2"},
    {"DNRDOK", "C 20"},
};
// Both keys start with NRSLOW, so rows sharing its value stay together, sorted by KOD or by OPIS
// within it.
constexpr IndexRow kIndexes178[] = {
    {"KSIKODY.NTX", "FIELD->NRSLOW+FIELD->KOD"},
    {"KSIKODO.NTX", "FIELD->NRSLOW+FIELD->OPIS"},
};
// NRSLOW is one character wide, which makes the two keys 1+7 = 8 and 1+30 = 31 characters long.
constexpr FieldRow kFields178[] = {
    {"NRSLOW", "C 1"},
    {"KOD", "C 7"},
    {"OPIS", "C 30"},
};

// number, alias, file, data class, directory variable, default directory, indexes, fields
constexpr TableRow kTables[] = {
    {176, "KSIEWID", "KSIEWID.DBF", "17_KSI", R"(\QZ\KSI\)", R"(\QZ\KSI\)", kIndexes176, kFields176},
    {177, "KSIDOK", "KSIDOK.DBF", "17_KSI", nullptr, R"(\QZ\KSI\)", kIndexes177, kFields177},
    {178, "KSIKODY", "KSIKODY.DBF", "17_KSI", R"(\QZ\KSI\)", R"(\QZ\KSI\)", kIndexes178, kFields178},
};
// clang-format on

}  // namespace

// The number is looked up among the rows of kTables, here 176 to 178.
std::optional<TableDefinition> ksiDefinition(int number) { return definitionFrom(kTables, number); }

}  // namespace kvor
