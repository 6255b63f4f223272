// The suite's warehouse tables (KV_MAGAZYN).  The price list reads and writes the product card
// file (71) and the percentage codes (75); the rest are the warehouse module's shared formats.
#include "kvor/data/definition_rows.h"
#include "kvor/data/module_definitions.h"

namespace kvor {

namespace {

// clang-format off
constexpr IndexRow kIndexes75[] = {
    {"KODYPR.NTX", "FIELD->KOD"},
};
// The third text of a row is an expression. DOMYSLNY's reads PROCENT of the same record, giving
// .T. at 23 and .F. at 8, and calls EQ by name, so EQ must be registered before it is evaluated.
constexpr FieldRow kFields75[] = {
    {"PROCENT", "N 9,2"},
    {"DOMYSLNY", "L", "IIF(EQ(FIELD->PROCENT, 23), .T., .F.)"},
    {"KLIENT", "C 15"},
};
// KC5 and KC6 put one condition under two orders, so a change to it belongs in both. With STANAKT
// 0, a card whose TOWAR is "N" is indexed and one with "T" is not, and cannot be found there. KCN
// and KC6 hold upper-case names, so a search text must be upper-cased too.
constexpr IndexRow kIndexes71[] = {
    {"KC.NTX", "FIELD->SWW"},
    {"KCN.NTX", "UPPER(FIELD->NAZWA)"},
    {"KCS.NTX", "FIELD->SIGP"},
    {"KCO.NTX", "FIELD->SWW", "!EMPTY(FIELD->WSK_OP)"},
    {"KC5.NTX", "FIELD->SWW", R"(FIELD->TOWAR=="N".OR.FIELD->STANAKT>0)"},
    {"KC6.NTX", "UPPER(FIELD->NAZWA)", R"(FIELD->TOWAR=="N".OR.FIELD->STANAKT>0)"},
};
// The 17 of N 17,2 counts the point and the 2 decimals, leaving 14 places before the point; N 9,4
// leaves 4, so PRZEL_JM2 ends at 9999.9999. ZMCEN's expression keeps the first 5 characters and
// adds 5 zeros, "1234567890" becoming "1234500000"; 5 + 5 is the field's width of 10, so these
// numbers change together.
constexpr FieldRow kFields71[] = {
    {"RODZT", "C 10"},
    {"KONTOMAT", "C 3"},
    {"NAZWA", "C 40"},
    {"NAZWA1", "C 40"},
    {"DATAPOCZ", "D"},
    {"DATAROZ", "D"},
    {"DATAPRZY", "D"},
    {"CENAZA", "N 17,2"},
    {"CENAHB", "N 17,2"},
    {"CENAH", "N 17,2"},
    {"CENAD", "N 17,2"},
    {"CENAAKT", "N 17,2"},
    {"CENA_ZL", "N 17,2"},
    {"K_POB", "C 2"},
    {"K_VAT", "C 2"},
    {"UWAGI", "C 30"},
    {"CENA_WAL", "N 13,2"},
    {"WALUTA", "C 3"},
    {"TOWAR", "C 1"},
    {"SWW_KU", "C 14"},
    {"K_MAD", "C 2"},
    {"K_MAH", "C 2"},
    {"SIGP", "C 25"},
    {"DOSTAWCA", "C 15"},
    {"JEDNMIARY", "C 6"},
    {"JEDNMIARY2", "C 6"},
    {"JEDNMIARY3", "C 6"},
    {"PRZEL_JM2", "N 9,4"},
    {"PRZEL_JM3", "N 9,4"},
    {"WSK_MIG", "L"},
    {"CENAM", "N 17,2"},
    {"DATZMCEN", "D"},
    {"ZMCEN", "C 10", R"((LEFT(FIELD->ZMCEN, 5) + "00000"))"},
    {"K_MAM", "C 2"},
    {"WSK_OP", "L"},
    {"OPAK", "C width of SWW"},
    {"IL_OPAK", "N 4,0"},
    {"WAGA", "N 12,3"},
    {"KUBATURA", "N 12,3"},
    {"AKTYWNY", "L"},
    {"KODCN", "C 8"},
    {"KRAJPOCH", "C 2"},
    {"JMUE", "C 1"},
    {"KCKONTO4", "C 13"},
    {"DOD", "C 5"},
    {"BEZRAB", "N 6,2"},
    {"K_FUN", "C 2"},
    {"P_AKCW", "N 9,4"},
    {"P_TONA", "N 9,4", "1"},
    {"VATOO", "L"},
};
// KCNAZWY holds the records whose NR is the single byte 1, which is not the digit "1"; a record
// with another NR has its entry in KCNAZW2 alone. KRAJP and NR stand bare in the key and are read
// through the installed field access.
constexpr IndexRow kIndexes18[] = {
    {"KCNAZWY.NTX", "FIELD->SWW+KRAJP+NR", "FIELD->NR==\"\x01\""},
    {"KCNAZW2.NTX", "FIELD->SWW+KRAJP+NR"},
};
constexpr FieldRow kFields18[] = {
    {"SWW", "C DLIND()"},
    {"KRAJP", "C 2"},
    {"NR", "C 1"},
    {"OPISPOZ", "C 50"},
};
// KM3 and KM4 repeat the orders of KM and KMI for records whose sum is above 0. STANAKT 10 with
// REZFA 4 and REZWZ 6 gives 0 and is left out; a REZPZ of 1 brings it back in. REZPROD takes no
// part. The two conditions are separate copies and must stay equal.
constexpr IndexRow kIndexes72[] = {
    {"KM.NTX", "FIELD->MAGAZYN+FIELD->SWW"},
    {"KMI.NTX", "FIELD->SWW+FIELD->MAGAZYN"},
    {"KM3.NTX", "FIELD->MAGAZYN+FIELD->SWW", "(FIELD->STANAKT-FIELD->REZFA-FIELD->REZUM-FIELD->REZWZ-FIELD->REZIN+FIELD->REZPZ+FIELD->REZFD)>0"},
    {"KM4.NTX", "FIELD->SWW+FIELD->MAGAZYN", "(FIELD->STANAKT-FIELD->REZFA-FIELD->REZUM-FIELD->REZWZ-FIELD->REZIN+FIELD->REZPZ+FIELD->REZFD)>0"},
};
// Quantities marked "N as STANAKT" take that field's format, so the terms of the KM3 condition
// share their decimals; money fields state N 17,2 themselves.
constexpr FieldRow kFields72[] = {
    {"WYR", "C 1"},
    {"MAGAZYN", "C 3"},
    {"STANMIN", "N as STANAKT"},
    {"STANMAX", "N as STANAKT"},
    {"DATAROZ", "D"},
    {"DATAPRZY", "D"},
    {"STANM_IL", "N as STANAKT"},
    {"PRZYM_IL", "N as STANAKT"},
    {"ROZM_IL", "N as STANAKT"},
    {"DATAPOCZ", "D"},
    {"STANPOCZ", "N as STANAKT"},
    {"STANFAKT", "N as STANAKT"},
    {"INWENT", "L"},
    {"STANR_IL", "N as STANAKT"},
    {"PRZYR_IL", "N as STANAKT"},
    {"ROZR_IL", "N as STANAKT"},
    {"PRZEC", "L"},
    {"WSK_OBR", "C 1"},
    {"CENAAKT", "N 17,2"},
    {"CENA_NOWA", "N 17,2"},
    {"WARTAKT", "N 17,2"},
    {"WARTPOCZ", "N 17,2"},
    {"STANM_WAR", "N 17,2"},
    {"STANR_WAR", "N 17,2"},
    {"PRZYM_WAR", "N 17,2"},
    {"ROZM_WAR", "N 17,2"},
    {"PRZYR_WAR", "N 17,2"},
    {"ROZR_WAR", "N 17,2"},
    {"JEDNMIARY", "C 6"},
    {"LOKALIZ", "C 6"},
    {"MINDOK", "N 13,2"},
    {"MAXDOK", "N 13,2"},
    {"REALCZAS", "N 3,0"},
    {"ZAMOWCZAS", "N 2,0"},
    {"POZUF", "N 1,0"},
    {"UWAGI", "C 30"},
    {"REZFA", "N as STANAKT"},
    {"REZWZ", "N as STANAKT"},
    {"REZIN", "N as STANAKT"},
    {"REZPROD", "N as STANAKT"},
    {"REZUM", "N as STANAKT"},
    {"REZFD", "N as STANAKT"},
    {"REZPZ", "N as STANAKT"},
};
// The parts are joined without separators, which works because character fields are blank-padded
// to their width. A search text has to be padded the same way. NRKOL comes last and orders the
// records that agree in the rest.
constexpr IndexRow kIndexes73[] = {
    {"KMP.NTX", "FIELD->WYR+FIELD->MAGAZYN+FIELD->SWW+FIELD->NRKOL"},
};
constexpr FieldRow kFields73[] = {
    {"CENAZA", "N 17,2"},
    {"CENAD", "N 17,2"},
    {"JEDNW", "C 6"},
    {"PRZEL_JM", "N 9,4"},
    {"NRDOK", "C 10"},
    {"WAZNYDO", "D"},
    {"LOKALIZ", "C 6"},
    {"NRSER", "C 10"},
    {"PARTIA", "C 10"},
    {"NOWE1", "C 15"},
    {"NRFAKTURY", "C 14"},
};
// One set of four fields in three orders, because a search by a partial key needs the index that
// starts with it: KMRI for SWW, KMRK for KLIENT, KMRM for WYR and MAGAZYN.
constexpr IndexRow kIndexes84[] = {
    {"KMRI.NTX", "FIELD->SWW+FIELD->WYR+FIELD->MAGAZYN+FIELD->KLIENT"},
    {"KMRK.NTX", "FIELD->KLIENT+FIELD->SWW+FIELD->WYR+FIELD->MAGAZYN"},
    {"KMRM.NTX", "FIELD->WYR+FIELD->MAGAZYN+FIELD->SWW+FIELD->KLIENT"},
};
constexpr FieldRow kFields84[] = {
    {"IL_REZ", "N 13,3"},
    {"JEDNW", "C 6"},
    {"PRZEL_JM", "N 9,4"},
};
constexpr IndexRow kIndexes74[] = {
    {"KS.NTX", "FIELD->MAGAZYN+FIELD->SWW"},
    {"KSI.NTX", "FIELD->SWW+FIELD->MAGAZYN"},
};
// Changing SPRZEDAZ or ZWROTOPAK moves a record in or out of JORGS or JORGO. JORGN keys on NAZWA
// as typed, so unlike KCN it tells upper case from lower.
constexpr IndexRow kIndexes83[] = {
    {"JORG.NTX", "FIELD->KOD"},
    {"JORGN.NTX", "FIELD->NAZWA"},
    {"JORGS.NTX", "FIELD->KOD", "FIELD->SPRZEDAZ"},
    {"JORGO.NTX", "FIELD->KOD", "FIELD->ZWROTOPAK"},
};
constexpr FieldRow kFields83[] = {
    {"UZYT", "C 30"},
    {"MAGOP", "C 3"},
    {"BLOK", "L"},
    {"SPRZEDAZ", "L", ".T."},
    {"ZWROTOPAK", "L", ".T."},
    {"APSION", "L"},
    {"UWAGI", "C 50"},
};
// Formats are repeated by hand: CENAAKT, for one, is N 17,2 in tables 71, 72, 85 and 86 as well. A
// width changed here has to be changed there too if the fields are to stay alike.
constexpr FieldRow kFields70[] = {
    {"K_MAD", "C 2"},
    {"SWW_KU", "C 14"},
    {"SIGP", "C 25"},
    {"DOSTAWCA", "C 15"},
    {"UWAGIP", "C 20"},
    {"CENAZA", "N 17,2"},
    {"CENAHB", "N 17,2"},
    {"CENAH", "N 17,2"},
    {"CENAD", "N 17,2"},
    {"CENAAKT", "N 17,2"},
    {"CENA_NOWA", "N 17,2"},
    {"CENA", "N 17,2"},
    {"CENA1", "N 17,2"},
    {"WARTAKT", "N 17,2"},
    {"WARTPOCZ", "N 17,2"},
    {"STANM_WAR", "N 17,2"},
    {"STANR_WAR", "N 17,2"},
    {"PRZYM_WAR", "N 17,2"},
    {"ROZM_WAR", "N 17,2"},
    {"PRZYR_WAR", "N 17,2"},
    {"ROZR_WAR", "N 17,2"},
    {"WARTFAKT", "N 17,2"},
    {"CENA_ZL", "N 17,2"},
    {"RODZOP", "C 4"},
    {"LOKALIZ", "C 6"},
    {"MINDOK", "N 13,2"},
    {"MAXDOK", "N 13,2"},
    {"REALCZAS", "N 3,0"},
    {"ZAMOWCZAS", "N 2,0"},
    {"POZUF", "N 1,0"},
    {"NRFAKTURY", "C 14"},
    {"NRZAM", "C 15"},
    {"POZYCJA", "C 4"},
    {"NRDOK", "C 10"},
    {"REZPROD", "N as STANAKT"},
    {"WSK_OP", "L"},
    {"WAGA", "N 12,3"},
    {"KUBATURA", "N 12,3"},
    {"NRZLEC", "C 14"},
    {"K_FUN", "C 2"},
};
constexpr IndexRow kIndexes108[] = {
    {"RODZOP.NTX", "FIELD->RODZOP"},
    {"RODZOPD.NTX", "FIELD->RODZDOK+FIELD->PRZYROZ+FIELD->RODZOP"},
};
constexpr FieldRow kFields108[] = {
    {"KONTO4", "C width of KONTOPRZEC"},
    {"RODZOP", "C 4"},
};
// NR_REMAN leads, so the records of one number stand together, ordered by WYR, MAGAZYN and SWW.
// PRZECENY.NTX has the same key.
constexpr IndexRow kIndexes85[] = {
    {"INWENT.NTX", "FIELD->NR_REMAN+FIELD->WYR+FIELD->MAGAZYN+FIELD->SWW"},
};
constexpr FieldRow kFields85[] = {
    {"CENAAKT", "N 17,2"},
    {"WARTAKT", "N 17,2"},
};
constexpr IndexRow kIndexes86[] = {
    {"PRZECENY.NTX", "FIELD->NR_REMAN+FIELD->WYR+FIELD->MAGAZYN+FIELD->SWW"},
};
constexpr FieldRow kFields86[] = {
    {"CENAAKT", "N 17,2"},
    {"WARTAKT", "N 17,2"},
    {"CENA_NOWA", "N 17,2"},
    {"CENASP", "N 17,2"},
};
// DTOS gives the date as YYYYMMDD text, so it can be joined to SWW and sorts by time within one
// SWW; the key is 6 + 8 = 14 characters.
constexpr IndexRow kIndexes89[] = {
    {"HIPRO.NTX", "FIELD->SWW+DTOS(FIELD->DATA)"},
};
constexpr FieldRow kFields89[] = {
    {"SWW", "C 6"},
    {"DATA", "D"},
    {"SKROT", "C 40"},
    {"TRESC", "M"},
    {"SYMB", "C 3"},
};
// The pair serves both directions, from an SWW to its codes and from a code to its SWW. Both
// fields are in each key, 6 + 13 = 19 characters, so two codes of one SWW make different entries.
constexpr IndexRow kIndexes90[] = {
    {"KKRES.NTX", "FIELD->SWW+FIELD->KODPASKOWY"},
    {"KKRES1.NTX", "FIELD->KODPASKOWY+FIELD->SWW"},
};
constexpr FieldRow kFields90[] = {
    {"KODPASKOWY", "C 13"},
    {"SWW", "C 6"},
};
constexpr IndexRow kIndexes48[] = {
    {"SUBSTYT.NTX", "FIELD->SWW+FIELD->SUBSTYTUT"},
    {"SUBSTY1.NTX", "FIELD->SUBSTYTUT+FIELD->SWW"},
};
constexpr FieldRow kFields48[] = {
    {"SUBSTYTUT", "C 6"},
    {"SWW", "C 6"},
};
constexpr IndexRow kIndexes54[] = {
    {"SWWKU.NTX", "FIELD->SWW_KU"},
};
// SWW_KU and K_VAT have the widths they have on the product card, 14 and 2, so a card's SWW_KU
// fits the SWWKU key unchanged.
constexpr FieldRow kFields54[] = {
    {"SWW_KU", "C 14"},
    {"OPIS", "C 40"},
    {"K_VAT", "C 2"},
};
constexpr IndexRow kIndexes57[] = {
    {"KODYUE.NTX", "FIELD->KODCN"},
};
constexpr FieldRow kFields57[] = {
    {"KODCN", "C 8"},
    {"OPIS", "C 255"},
    {"MASA", "L"},
    {"JM", "L"},
};
constexpr IndexRow kIndexes247[] = {
    {"RTOW.NTX", "FIELD->RODZT"},
};
constexpr FieldRow kFields247[] = {
    {"RODZT", "C 10"},
};

// number, alias, file, data class, directory variable, default directory, indexes, fields
constexpr TableRow kTables[] = {
    {75, "KODYPR", "KODYPR.DBF", "08_KPR", "DIRKP", R"(\QZ\GM\)", kIndexes75, kFields75},
    {71, "KC", "KC.DBF", "05_BA1", nullptr, nullptr, kIndexes71, kFields71},
    {18, "KCNAZWY", "KCNAZWY.DBF", "05_BA2", nullptr, nullptr, kIndexes18, kFields18},
    {72, "KM", "KM.DBF", "05_BA2", nullptr, nullptr, kIndexes72, kFields72},
    {73, "KMP", "KMP.DBF", "05_BA2", "DIRKM", R"(\QZ\GM\)", kIndexes73, kFields73},
    {84, "KMR", "KMR.DBF", "05_BA2", "DIRKM", R"(\QZ\GM\)", kIndexes84, kFields84},
    {74, "KS", "KS.DBF", nullptr, "DIRKS", R"(\QZ\GM\)", kIndexes74, {}},
    {83, "JORG", "JORG.DBF", "08_KJO", "DIRJO", R"(\QZ\GM\)", kIndexes83, kFields83},
    {70, "GMWZOR", "GMWZOR.DBF", "00_MAG", "DIRSYS", R"(\QZ\GM\)", {}, kFields70},
    {108, "OP", "RODZOP.DBF", "08_KOP", "DIROP", R"(\QZ\GM\)", kIndexes108, kFields108},
    {87, "LISTIW", "LISTIW.DBF", "05_BA2", "DIRKM", R"(\QZ\GM\)", {}, {}},
    {85, "IM", "INWENT.DBF", "05_BA2", "DIRKM", R"(\QZ\GM\)", kIndexes85, kFields85},
    {88, "LISTPRZE", "LISTPRZE.DBF", "05_BA2", "DIRKM", R"(\QZ\GM\)", {}, {}},
    {86, "PM", "PRZECENY.DBF", "05_BA2", "DIRKM", R"(\QZ\GM\)", kIndexes86, kFields86},
    {89, "HP", "HIPRO.DBF", "05_BA2", "DIRKM", R"(\QZ\GM\)", kIndexes89, kFields89},
    {90, "KKRES", "KODYKRES.DBF", "05_BA2", "DIRKM", R"(\QZ\GM\)", kIndexes90, kFields90},
    {48, "SUBI", "SUBSTYT.DBF", "05_BA2", "DIRKM", R"(\QZ\GM\)", kIndexes48, kFields48},
    {54, "SWWKU", "SWWKU.DBF", "05_BA2", "DIRKM", R"(\QZ\GM\)", kIndexes54, kFields54},
    {57, "KODYUE", "KODYUE.DBF", "05_BA2", "DIRKM", R"(\QZ\GM\)", kIndexes57, kFields57},
    {247, "RTOW", "RTOW.DBF", "05_BA2", "DIRKM", R"(\QZ\GM\)", kIndexes247, kFields247},
};
// clang-format on

}  // namespace

// A table is known by its number, not by its place in kTables, which runs 75, 71, 18 and so on.
// Rows may leave parts out: 71, 18 and 72 have null directory pointers, 74 a null data class and
// no fields, 70, 87 and 88 no indexes. Code using the rows has to accept null and empty.
std::optional<TableDefinition> magazynDefinition(int number) { return definitionFrom(kTables, number); }

}  // namespace kvor
