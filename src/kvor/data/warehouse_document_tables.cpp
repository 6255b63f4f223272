// The suite's warehouse documents and their positions (KV_OBROTY).  76 and 81 use the same file
// name OBRN.DBF, and 77 and 82 OBRP.DBF, under other aliases and data classes, so the files lie in
// different directories.  This program opens none of them.
#include "kvor/data/definition_rows.h"
#include "kvor/data/module_definitions.h"

namespace kvor {

namespace {

// clang-format off
constexpr IndexRow kIndexes80[] = {
    {"DOKNR.NTX", "FIELD->WYR+FIELD->MAGAZYN+FIELD->RODZDOK+FIELD->PRZYROZ+FIELD->WSK"},
};
// The fields DOKNR.NTX is keyed on, such as WYR and WSK, are not listed here, so these rows are
// not the whole record of the table.
constexpr FieldRow kFields80[] = {
    {"NUMER", "C 10"},
};
// The second and third orders put 15 characters of OPIS or ODBIORCA in front of the full key of
// the first, so documents with equal text still sort by their document key.
constexpr IndexRow kIndexes78[] = {
    {"DOKN.NTX", "FIELD->WYR+FIELD->MAGAZYN+FIELD->RODZDOK+FIELD->PRZYROZ+FIELD->NRDOK+FIELD->WYR1+FIELD->MAG1"},
    {"DOKNK.NTX", "SUBSTR(FIELD->OPIS,1,15)+FIELD->WYR+FIELD->MAGAZYN+FIELD->RODZDOK+FIELD->PRZYROZ+FIELD->NRDOK+FIELD->WYR1+FIELD->MAG1"},
    {"DOKNO.NTX", "SUBSTR(FIELD->ODBIORCA,1,15)+FIELD->WYR+FIELD->MAGAZYN+FIELD->RODZDOK+FIELD->PRZYROZ+FIELD->NRDOK+FIELD->WYR1+FIELD->MAG1"},
};
// The third text of a row is its initial value. ODBIORCA takes OPIS only where RODZDOK is "WZ"; a
// rewrite evaluates this in the new record after the old fields are copied, so both names already
// hold their data.
constexpr FieldRow kFields78[] = {
    {"WARTFAKT", "N 17,2"},
    {"KONTO4N", "C 13"},
    {"KONTOPRZEN", "C 13"},
    {"RODZOPN", "C 4"},
    {"WALUTA", "C 3"},
    {"NRFAKTURY", "C 14"},
    {"NRZAM", "C 15"},
    {"NRZLEC", "C 14"},
    {"NRDOK", "C 10"},
    {"LASTUZ", "C 2"},
    {"DATZMIA", "D"},
    {"ODBIORCA", "C 15", R"(IIF((FIELD->RODZDOK == "WZ"), FIELD->OPIS, ""))"},
    {"NRFAKDOS", "C 20"},
    {"NRRAP", "C 8"},
    {"DRUK", "L"},
    {"APSIONIE", "C 1"},
    {"NRDOKMM", "C 10"},
};
// Shared by tables 79, 77 and 82, so a changed key touches all three. DTOS turns the date into
// year, month, day text, which sorts by time inside a joined key. DOKP1 groups by warehouse and
// then SWW, DOKP2 by SWW first, and DOKPL ends in LOKALIZ where DOKP ends in POZYCJA.
constexpr IndexRow kIndexes79[] = {
    {"DOKP.NTX", "FIELD->WYR+FIELD->MAGAZYN+FIELD->RODZDOK+FIELD->PRZYROZ+FIELD->NRDOK+FIELD->WYR1+FIELD->MAG1+FIELD->POZYCJA"},
    {"DOKP1.NTX", "FIELD->WYR+FIELD->MAGAZYN+FIELD->SWW+DTOS(FIELD->DATAD)+FIELD->PRZYROZ+FIELD->RODZDOK+FIELD->NRDOK"},
    {"DOKP2.NTX", "FIELD->SWW+FIELD->WYR+FIELD->MAGAZYN+DTOS(FIELD->DATAD)+FIELD->PRZYROZ+FIELD->RODZDOK+FIELD->NRDOK"},
    {"DOKPL.NTX", "FIELD->WYR+FIELD->MAGAZYN+FIELD->RODZDOK+FIELD->PRZYROZ+FIELD->NRDOK+FIELD->WYR1+FIELD->MAG1+FIELD->LOKALIZ"},
};
// Also serves 77 and 82. POZYCJA's initial value puts a blank before its own copied value: "999"
// becomes " 999", which sorts before "1000" in the text key of DOKP.NTX, where "999" would come
// after it. This works only because a rewrite copies the old fields before it runs the fills.
// KONTO4 names KONTOPRZEC for its width, so that row must stay while KONTO4 refers to it.
constexpr FieldRow kFields79[] = {
    {"NRKOL", "C 6"},
    {"DATA_AKT", "D"},
    {"WSK_REZ", "C 1"},
    {"CENA", "N 17,2"},
    {"CENA1", "N 17,2"},
    {"UWAGIP", "C 20"},
    {"JEDNW", "C 6"},
    {"PRZEL_JM", "N 9,4"},
    {"CENAW", "N 11,4"},
    {"POZYCJA", "C 4", R"((" " + FIELD->POZYCJA))"},
    {"KODPASKOWY", "C 13"},
    {"NRDOK", "C 10"},
    {"RODZOP", "C 4"},
    {"KONTOPRZEC", "C 5"},
    {"KONTO4", "C width of KONTOPRZEC"},
    {"LASTUZ", "C 2"},
    {"DATZMIA", "D"},
    {"WAZNYDO", "D"},
    {"LOKALIZ", "C 6"},
    {"NRSER", "C 10"},
    {"PARTIA", "C 10"},
    {"KCKONTO4", "C 13"},
    {"UPPOS", "N 6,2"},
    {"UPPOSKW", "N 17,2"},
    {"NOWE1", "C 15"},
    {"NRFAKTURY", "C 14"},
    {"WAGA", "N 12,3"},
};
// The keys repeat those of kIndexes78 under other file names; the arrays are separate, so a key
// changed in one does not follow in the other.
constexpr IndexRow kIndexes76[] = {
    {"OBRN.NTX", "FIELD->WYR+FIELD->MAGAZYN+FIELD->RODZDOK+FIELD->PRZYROZ+FIELD->NRDOK+FIELD->WYR1+FIELD->MAG1"},
    {"OBRNK.NTX", "SUBSTR(FIELD->OPIS,1,15)+FIELD->WYR+FIELD->MAGAZYN+FIELD->RODZDOK+FIELD->PRZYROZ+FIELD->NRDOK+FIELD->WYR1+FIELD->MAG1"},
    {"OBRNO.NTX", "SUBSTR(FIELD->ODBIORCA,1,15)+FIELD->WYR+FIELD->MAGAZYN+FIELD->RODZDOK+FIELD->PRZYROZ+FIELD->NRDOK+FIELD->WYR1+FIELD->MAG1"},
};
// Same fields, types and order as kFields78; the one difference is that ODBIORCA starts from OPIS
// for every kind of document, not just "WZ".
constexpr FieldRow kFields76[] = {
    {"WARTFAKT", "N 17,2"},
    {"KONTO4N", "C 13"},
    {"KONTOPRZEN", "C 13"},
    {"RODZOPN", "C 4"},
    {"WALUTA", "C 3"},
    {"NRFAKTURY", "C 14"},
    {"NRZAM", "C 15"},
    {"NRZLEC", "C 14"},
    {"NRDOK", "C 10"},
    {"LASTUZ", "C 2"},
    {"DATZMIA", "D"},
    {"ODBIORCA", "C 15", "FIELD->OPIS"},
    {"NRFAKDOS", "C 20"},
    {"NRRAP", "C 8"},
    {"DRUK", "L"},
    {"APSIONIE", "C 1"},
    {"NRDOKMM", "C 10"},
};
// Replaces the file names of kIndexes79 for table 77, one name for each of its four rows and in
// the same order: OBRP stands for DOKP, OBRPL for DOKPL. A row added or moved there needs the same
// change here.
constexpr const char* kIndexFiles77[] = {"OBRP.NTX", "OBRP1.NTX", "OBRP2.NTX", "OBRPL.NTX"};
// Matches kIndexes76 in both names and keys.
constexpr IndexRow kIndexes81[] = {
    {"OBRN.NTX", "FIELD->WYR+FIELD->MAGAZYN+FIELD->RODZDOK+FIELD->PRZYROZ+FIELD->NRDOK+FIELD->WYR1+FIELD->MAG1"},
    {"OBRNK.NTX", "SUBSTR(FIELD->OPIS,1,15)+FIELD->WYR+FIELD->MAGAZYN+FIELD->RODZDOK+FIELD->PRZYROZ+FIELD->NRDOK+FIELD->WYR1+FIELD->MAG1"},
    {"OBRNO.NTX", "SUBSTR(FIELD->ODBIORCA,1,15)+FIELD->WYR+FIELD->MAGAZYN+FIELD->RODZDOK+FIELD->PRZYROZ+FIELD->NRDOK+FIELD->WYR1+FIELD->MAG1"},
};
// Unlike kFields76 it has no WALUTA, NRZLEC or APSIONIE, and RODZOPN comes before the accounts.
// ODBIORCA starts with a blank and then OPIS, so "ABC" becomes " ABC" and the blank also leads the
// OBRNO.NTX key.
constexpr FieldRow kFields81[] = {
    {"WARTFAKT", "N 17,2"},
    {"RODZOPN", "C 4"},
    {"KONTO4N", "C 13"},
    {"KONTOPRZEN", "C 13"},
    {"NRFAKTURY", "C 14"},
    {"NRZAM", "C 15"},
    {"NRDOK", "C 10"},
    {"LASTUZ", "C 2"},
    {"DATZMIA", "D"},
    {"ODBIORCA", "C 15", R"((" " + FIELD->OPIS))"},
    {"NRFAKDOS", "C 20"},
    {"NRRAP", "C 8"},
    {"DRUK", "L"},
    {"NRDOKMM", "C 10"},
};
// Equal to kIndexFiles77, and tied to the row order of kIndexes79 in the same way.
constexpr const char* kIndexFiles82[] = {"OBRP.NTX", "OBRP1.NTX", "OBRP2.NTX", "OBRPL.NTX"};

// number, alias, file, data class, directory variable, default directory, indexes, fields
constexpr TableRow kTables[] = {
    {80, "NR", "DOKNR.DBF", "05_DO1", "DIRGM", R"(\QZ\GM\)", kIndexes80, kFields80},
    {78, "DO", "DOKN.DBF", "05_DO1", "DIRRO", R"(\QZ\GM\)", kIndexes78, kFields78},
    {79, "DOP", "DOKP.DBF", "05_DO1", "DIRRO", R"(\QZ\GM\)", kIndexes79, kFields79},
    {76, "OB", "OBRN.DBF", "05_DO1", "DIROB", R"(\QZ\GM\)", kIndexes76, kFields76},
    {77, "OBP", "OBRP.DBF", "05_DO1", "DIROB", R"(\QZ\GM\)", kIndexes79, kFields79, nullptr, kIndexFiles77},
    {81, "AR", "OBRN.DBF", "09_MAG", "DIRAR", R"(\QZ\GM\)", kIndexes81, kFields81},
    {82, "ARP", "OBRP.DBF", "09_MAG", "DIRAR", R"(\QZ\GM\)", kIndexes79, kFields79, nullptr, kIndexFiles82},
};
// clang-format on

}  // namespace

// Each number stands once in kTables, so the order of the rows does not affect which one a number
// finds.
std::optional<TableDefinition> obrotyDefinition(int number) { return definitionFrom(kTables, number); }

}  // namespace kvor
