// The suite's bookkeeping tables (KV_FINANSE): account plan, journals, packages of vouchers,
// turnovers, settlements, report generator and algorithm files.  Shared formats of the bookkeeping
// module; this program opens none of them.
#include "kvor/data/definition_rows.h"
#include "kvor/data/module_definitions.h"

namespace kvor {

namespace {

// clang-format off
constexpr FieldRow kFields125[] = {
    {"WARTOSC", "N 17,2"},
    {"WARTOSCMA", "N 17,2"},
    {"WARTOSCWN", "N 17,2"},
    {"BOMA", "N 17,2"},
    {"BOWN", "N 17,2"},
    {"DATA_K", "D"},
    {"NR_UZYTK", "C 2"},
    {"TRESC", "C 30"},
    {"FAKTURA", "C 14"},
    {"DOSTAWA", "C 14"},
    {"DATA_DOW", "D"},
    {"DZIENNIK", "C 3"},
    {"DATA_OP", "D"},
    {"KONTO4", "C width of KONTO"},
    {"NR_POZ", "N 6,0"},
    {"KOL_POZ", "N 4,0"},
    {"RODZ_POZ", "C 1"},
    {"LP", "C 6"},
    {"NRDOW", "C 10"},
    {"NAZWAD", "C 20"},
    {"WN01", "N 17,2"},
    {"MA01", "N 17,2"},
    {"WN02", "N 17,2"},
    {"MA02", "N 17,2"},
    {"WN03", "N 17,2"},
    {"MA03", "N 17,2"},
    {"WN04", "N 17,2"},
    {"MA04", "N 17,2"},
    {"WN05", "N 17,2"},
    {"MA05", "N 17,2"},
    {"WN06", "N 17,2"},
    {"MA06", "N 17,2"},
    {"WN07", "N 17,2"},
    {"MA07", "N 17,2"},
    {"WN08", "N 17,2"},
    {"MA08", "N 17,2"},
    {"WN09", "N 17,2"},
    {"MA09", "N 17,2"},
    {"WN10", "N 17,2"},
    {"MA10", "N 17,2"},
    {"WN11", "N 17,2"},
    {"MA11", "N 17,2"},
    {"WN12", "N 17,2"},
    {"MA12", "N 17,2"},
    {"WN13", "N 17,2"},
    {"MA13", "N 17,2"},
    {"WEJ", "C 60"},
    {"WEJI", "C 60"},
    {"POLKMIES", "C 30"},
    {"POLAMIES", "C 30"},
    {"PRZYROST", "C 1"},
    {"WYJ", "C 60"},
    {"KOM", "C 1"},
    {"WEJ1", "C 60"},
    {"WEJ2", "C 60"},
    {"WEJ3", "C 60"},
    {"WEJ4", "C 60"},
    {"WEJ5", "C 60"},
    {"WEJ6", "C 60"},
    {"WEJ7", "C 60"},
    {"IND1", "C 60"},
    {"IND2", "C 60"},
    {"IND3", "C 60"},
    {"IND4", "C 60"},
    {"IND5", "C 60"},
    {"IND6", "C 60"},
    {"IND7", "C 60"},
    {"REL1", "C 60"},
    {"REL2", "C 60"},
    {"REL3", "C 60"},
    {"REL4", "C 60"},
    {"REL5", "C 60"},
    {"REL6", "C 60"},
    {"REL7", "C 60"},
    {"GR", "C 3"},
    {"WAR1", "C 255"},
    {"WAR2", "C 255"},
    {"UWAGI", "C 255"},
    {"NR", "C 2"},
    {"A1", "C 255"},
    {"A2", "C 255"},
    {"A3", "C 255"},
    {"A4", "C 255"},
    {"A5", "C 255"},
    {"A6", "C 255"},
    {"A7", "C 255"},
    {"A8", "C 255"},
    {"A9", "C 255"},
    {"A10", "C 255"},
    {"A11", "C 255"},
    {"A12", "C 255"},
    {"OPIS_M", "C 40"},
};
constexpr FieldRow kFields120[] = {
    {"ATR", "C 20"},
};
// The keys read KONTO and NAZWA, which kFields122 does not name, so that list is not the table's
// whole record. The second key is upper-cased, so a search text has to be upper-cased as well or
// it misses.
constexpr IndexRow kIndexes122[] = {
    {"DEFPLK1.NTX", "FIELD->KONTO"},
    {"DEFPLK2.NTX", "UPPER(FIELD->NAZWA)"},
};
constexpr FieldRow kFields122[] = {
    {"TYP_K", "C 1"},
    {"POZABILANS", "C 1"},
    {"KOSZT", "C 1"},
};
// SYNT fills 4 characters and STR pads POZPOCZ to 2, so the first key is 6 long: SYNT "201" with
// POZPOCZ 4 gives "201  4". The padding puts 4 ahead of 10, which bare digits compared as text
// would not.
constexpr IndexRow kIndexes149[] = {
    {"SLOWSPE1.NTX", "FIELD->SYNT+STR(FIELD->POZPOCZ,2,0)"},
    {"SLOWSPE2.NTX", "UPPER(FIELD->SLOWNIK)"},
};
constexpr FieldRow kFields149[] = {
    {"SYNT", "C 4"},
    {"SLOWNIK", "C 8"},
    {"POZPOCZ", "N 2,0"},
    {"DLUG", "N 2,0"},
    {"JESTS", "L"},
    {"KONTROLA", "L"},
};
// IDENT and SUBKONTO are 10 wide each, so the first key has 20 characters and a search on IDENT
// alone must be padded to 10 before a SUBKONTO is added. Only IDENT is upper-cased there; the case
// of SUBKONTO counts.
constexpr IndexRow kIndexes147[] = {
    {"SLOWNIK1.NTX", "UPPER(FIELD->IDENT)+FIELD->SUBKONTO"},
    {"SLOWNIK2.NTX", "UPPER(FIELD->IDENT)+UPPER(FIELD->OPIS1)"},
};
constexpr FieldRow kFields147[] = {
    {"IDENT", "C 10"},
    {"SUBKONTO", "C 10"},
    {"OPIS1", "C 30"},
    {"OPIS2", "C 30"},
    {"OPIS3", "C 30"},
    {"OPIS4", "C 30"},
    {"OPIS5", "C 30"},
};
// Both keys upper-case the whole field, so values that differ only in case get the same key and
// cannot be told apart by a search.
constexpr IndexRow kIndexes148[] = {
    {"SLOWDEF1.NTX", "UPPER(FIELD->IDENT)"},
    {"SLOWDEF2.NTX", "UPPER(FIELD->SLOWNIK)"},
};
constexpr FieldRow kFields148[] = {
    {"IDENT", "C 10"},
    {"SLOWNIK", "C 8"},
    {"NAZWAS", "C 40"},
    {"DLUG", "N 2,0"},
    {"NAZSUB", "C 30"},
    {"POLE1", "C 30"},
    {"NAGL1", "C 15"},
    {"POLE2", "C 30"},
    {"NAGL2", "C 15"},
    {"POLE3", "C 30"},
    {"NAGL3", "C 15"},
    {"POLE4", "C 30"},
    {"NAGL4", "C 15"},
    {"POLE5", "C 30"},
    {"NAGL5", "C 15"},
};
constexpr IndexRow kIndexes123[] = {
    {"DOW_KBO.NTX", "FIELD->NRDOW"},
};
// The expression on NR_UZYTK gives a blank and a zero, two characters that fill the C 2 field
// exactly as STR(0,2) would, so it lines up with other right-aligned numbers.
constexpr FieldRow kFields123[] = {
    {"DATA_K", "D"},
    {"NR_UZYTK", "C 2", R"(" 0")"},
};
constexpr IndexRow kIndexes124[] = {
    {"DOW_PK.NTX", "FIELD->NRDOW"},
};
// DATA_DOW has no expression here, while kFields129, kFields130, kFields133, kFields134,
// kFields135 and kFields138 derive it from DATA_K.
constexpr FieldRow kFields124[] = {
    {"DATA_K", "D"},
    {"NR_UZYTK", "C 2", R"(" 0")"},
    {"DZIENNIK", "C 3"},
    {"DATA_DOW", "D"},
};
// Four rows of kTables share this key: 128 with the file name given here, and 118, 126 and 132
// with a name list of their own. A change to the key therefore reaches all four tables.
constexpr IndexRow kIndexes128[] = {
    {"KONTAP.NTX", "FIELD->KONTO"},
};
// STR right-aligns both numbers, so text order equals number order: NR_POZ 12 and KOL_POZ 3 add "
// 12   3" after NRDOW. The widths 6 and 4 match the N 6,0 and N 4,0 fields; a narrower STR would
// turn large numbers into asterisks and make their keys equal.
constexpr IndexRow kIndexes129[] = {
    {"ZUNDA.NTX", "FIELD->NRDOW+STR(FIELD->NR_POZ,6)+STR(FIELD->KOL_POZ,4)"},
    {"ZUNDA1.NTX", "FIELD->KONTO"},
};
// Two dates are derived from other fields of the same record: DATA_DOW copies DATA_K, and DATA_OP
// is worked out from the first 6 characters of TRESC. Both sources stand earlier in the list than
// the fields that read them; keep that order when adding or moving rows.
constexpr FieldRow kFields129[] = {
    {"WARTOSC", "N 17,2"},
    {"DATA_K", "D"},
    {"NR_UZYTK", "C 2", R"(" 0")"},
    {"FAKTURA", "C 14"},
    {"DOSTAWA", "C 14"},
    {"TRESC", "C 30"},
    {"DATA_DOW", "D", "FIELD->DATA_K"},
    {"DZIENNIK", "C 3"},
    {"DATA_OP", "D", "WST_DATA(LEFT(FIELD->TRESC, 6))"},
    {"KONTO4", "C 13"},
    {"NR_POZ", "N 6,0"},
    {"KOL_POZ", "N 4,0"},
    {"RODZ_POZ", "C 1"},
};
// KONTO4 and KONTO5 are 13 wide each, so MM starts at character 27 of the key. Records of one
// KONTO4 and KONTO5 pair stay together, split by MM; a new width for either field shifts the later
// parts and needs a rebuilt index.
constexpr IndexRow kIndexes130[] = {
    {"KOSZTY.NTX", "FIELD->KONTO4+FIELD->KONTO5+FIELD->MM"},
};
// KOL_POZ carries the expression 1, where kFields129 gives it none. NRDOW is listed here although
// no key of this table uses it.
constexpr FieldRow kFields130[] = {
    {"WARTOSC", "N 17,2"},
    {"KONTO4", "C 13"},
    {"KONTO5", "C 13"},
    {"DZIENNIK", "C 3"},
    {"LP", "C 6"},
    {"DATA_K", "D"},
    {"NR_UZYTK", "C 2", R"(" 0")"},
    {"FAKTURA", "C 14"},
    {"DOSTAWA", "C 14"},
    {"TRESC", "C 30"},
    {"NR_POZ", "N 6,0"},
    {"KOL_POZ", "N 4,0", "1"},
    {"DATA_DOW", "D", "FIELD->DATA_K"},
    {"NRDOW", "C 10"},
    {"DATA_OP", "D", "WST_DATA(LEFT(FIELD->TRESC, 6))"},
};
constexpr IndexRow kIndexes231[] = {
    {"PLANB.NTX", "FIELD->KONTO"},
};
// ZADANIE is not part of the PLANB.NTX key, so records that differ only in ZADANIE share one key
// and a search by KONTO cannot choose between them.
constexpr FieldRow kFields231[] = {
    {"WARTOSC", "N 17,2"},
    {"KONTO", "C 13"},
    {"ZADANIE", "C 3"},
};
// Two keys, KONTO and upper-cased NAZWA, are each built three times: for all records, for those
// whose POZABILANS is not "T", and for those where it is. A record with "T" is in KSO, KSON, KSOP
// and KSONP; one with a blank is in KSO, KSON, KSOB and KSONB. Changing POZABILANS moves the
// record between the filtered files, so all six must be open when it is written.
constexpr IndexRow kIndexes131[] = {
    {"KSO.NTX", "FIELD->KONTO"},
    {"KSON.NTX", "UPPER(FIELD->NAZWA)"},
    {"KSOB.NTX", "FIELD->KONTO", R"(FIELD->POZABILANS<>"T")"},
    {"KSONB.NTX", "UPPER(FIELD->NAZWA)", R"(FIELD->POZABILANS<>"T")"},
    {"KSOP.NTX", "FIELD->KONTO", R"(FIELD->POZABILANS="T")"},
    {"KSONP.NTX", "UPPER(FIELD->NAZWA)", R"(FIELD->POZABILANS="T")"},
};
// N 17,2 counts the point and both decimals in its 17 characters, which leaves 14 digits before
// the point, or 13 with a minus sign. POZABILANS has to stay in the table because four of the six
// indexes filter on it.
constexpr FieldRow kFields131[] = {
    {"BOMA", "N 17,2"},
    {"BOWN", "N 17,2"},
    {"MA01", "N 17,2"},
    {"MA02", "N 17,2"},
    {"MA03", "N 17,2"},
    {"MA04", "N 17,2"},
    {"MA05", "N 17,2"},
    {"MA06", "N 17,2"},
    {"MA07", "N 17,2"},
    {"MA08", "N 17,2"},
    {"MA09", "N 17,2"},
    {"MA10", "N 17,2"},
    {"MA11", "N 17,2"},
    {"MA12", "N 17,2"},
    {"MA13", "N 17,2"},
    {"WN01", "N 17,2"},
    {"WN02", "N 17,2"},
    {"WN03", "N 17,2"},
    {"WN04", "N 17,2"},
    {"WN05", "N 17,2"},
    {"WN06", "N 17,2"},
    {"WN07", "N 17,2"},
    {"WN08", "N 17,2"},
    {"WN09", "N 17,2"},
    {"WN10", "N 17,2"},
    {"WN11", "N 17,2"},
    {"WN12", "N 17,2"},
    {"WN13", "N 17,2"},
    {"NAZWA1", "C 45"},
    {"NAZWA2", "C 45"},
    {"NAZWA3", "C 45"},
    {"KOD_POCZ", "C 10"},
    {"MIASTO", "C 20"},
    {"ULICA", "C 50"},
    {"POZABILANS", "C 1"},
};
// These are the six names of kIndexes131 in the same order. Row 145 uses both lists for the same
// KSO.DBF under the alias NOWEKSO, so an index added to, removed from or moved in one list must be
// changed in the other too.
constexpr const char* kIndexFiles145[] = {"KSO.NTX", "KSON.NTX", "KSOB.NTX", "KSONB.NTX", "KSOP.NTX", "KSONP.NTX"};
// One name, because kIndexes128, which row 132 pairs it with, holds one key.
constexpr const char* kIndexFiles132[] = {"NOWEKONT.NTX"};
// DTOS writes a date as yyyymmdd, so 15 March 2024 becomes "20240315" and text order is date
// order; DTOC would depend on the date format in force. LP is a text field and goes in as it
// stands, so "10" sorts before "9" unless the shorter number is stored with leading blanks.
constexpr IndexRow kIndexes133[] = {
    {"OBRMC.NTX", "FIELD->KONTO+FIELD->MM+DTOS(FIELD->DATA_K)+FIELD->DZIENNIK+FIELD->LP"},
    {"OBRMC1.NTX", "FIELD->MM+FIELD->NRDOW+str(FIELD->NR_POZ,6)+str(FIELD->KOL_POZ,4)"},
    {"OBRMC2.NTX", "FIELD->MM+FIELD->DZIENNIK+FIELD->LP+STR(FIELD->KOL_POZ,4)"},
};
// The expression for DZIENNIK ends in a blank to fill its 3 characters, which keeps LP at a fixed
// place in the keys that join the two. KONTOP takes its width from KONTO instead of a number, so
// it follows whatever width KONTO has.
constexpr FieldRow kFields133[] = {
    {"WARTOSC", "N 17,2"},
    {"DATA_K", "D"},
    {"NR_UZYTK", "C 2", R"(" 0")"},
    {"FAKTURA", "C 14"},
    {"DOSTAWA", "C 14"},
    {"TRESC", "C 30"},
    {"NR_POZ", "N 6,0"},
    {"KOL_POZ", "N 4,0", "1"},
    {"DATA_DOW", "D", "FIELD->DATA_K"},
    {"DZIENNIK", "C 3", R"("DZ ")"},
    {"LP", "C 6"},
    {"NRDOW", "C 10"},
    {"DATA_OP", "D", "WST_DATA(LEFT(FIELD->TRESC, 6))"},
    {"KONTOP", "C width of KONTO"},
};
// The first three keys are those of kIndexes133 under other file names. The fourth puts DZIENNIK
// ahead of MM, so the records of one DZIENNIK are contiguous across all values of MM, while
// OBRROCZ2 keeps them together only within one MM.
constexpr IndexRow kIndexes134[] = {
    {"OBRROCZ.NTX", "FIELD->KONTO+FIELD->MM+DTOS(FIELD->DATA_K)+FIELD->DZIENNIK+FIELD->LP"},
    {"OBRROCZ1.NTX", "FIELD->MM+FIELD->NRDOW+str(FIELD->NR_POZ,6)+str(FIELD->KOL_POZ,4)"},
    {"OBRROCZ2.NTX", "FIELD->MM+FIELD->DZIENNIK+FIELD->LP+STR(FIELD->KOL_POZ,4)"},
    {"OBRROCZ3.NTX", "FIELD->DZIENNIK+FIELD->MM+FIELD->LP+STR(FIELD->KOL_POZ,4)"},
};
// Entry for entry the same as kFields133, expressions included; a field changed in one list and
// not the other makes records of the two tables differ in shape.
constexpr FieldRow kFields134[] = {
    {"WARTOSC", "N 17,2"},
    {"DATA_K", "D"},
    {"NR_UZYTK", "C 2", R"(" 0")"},
    {"FAKTURA", "C 14"},
    {"DOSTAWA", "C 14"},
    {"TRESC", "C 30"},
    {"NR_POZ", "N 6,0"},
    {"KOL_POZ", "N 4,0", "1"},
    {"DATA_DOW", "D", "FIELD->DATA_K"},
    {"DZIENNIK", "C 3", R"("DZ ")"},
    {"LP", "C 6"},
    {"NRDOW", "C 10"},
    {"DATA_OP", "D", "WST_DATA(LEFT(FIELD->TRESC, 6))"},
    {"KONTOP", "C width of KONTO"},
};
// The third and fourth keys put a date in front of the first key, so within one day the order is
// again NRDOW, NR_POZ, KOL_POZ. An empty date gives eight blanks from DTOS and so sorts before
// every real date. The extra blanks in PACZKA3 stand outside quotes and add nothing to the key.
constexpr IndexRow kIndexes135[] = {
    {"PACZKA.NTX", "FIELD->NRDOW+STR(FIELD->NR_POZ,6)+STR(FIELD->KOL_POZ,4)"},
    {"PACZKA1.NTX", "FIELD->KONTO"},
    {"PACZKA2.NTX", "DTOS(FIELD->DATA_DOW)+FIELD->NRDOW+STR(FIELD->NR_POZ,6)+STR(FIELD->KOL_POZ,4)"},
    {"PACZKA3.NTX", "DTOS(FIELD->DATA_K)  +FIELD->NRDOW+STR(FIELD->NR_POZ,6)+STR(FIELD->KOL_POZ,4)"},
};
// KONTO4 follows the width of KONTO here, while kFields129 fixes it at 13, although both tables
// use the alias PACZKA. Code that works through that alias should take the width from the open
// table.
constexpr FieldRow kFields135[] = {
    {"WARTOSC", "N 17,2"},
    {"DATA_K", "D"},
    {"NR_UZYTK", "C 2", R"(" 0")"},
    {"TRESC", "C 30"},
    {"DATA_DOW", "D", "FIELD->DATA_K"},
    {"DZIENNIK", "C 3"},
    {"DATA_OP", "D", "WST_DATA(LEFT(FIELD->TRESC, 6))"},
    {"KONTO4", "C width of KONTO"},
    {"NR_POZ", "N 6,0"},
    {"KOL_POZ", "N 4,0"},
    {"NRDOW", "C 10"},
    {"RODZ_POZ", "C 1"},
    {"KOL_POZP", "N 4,0"},
    {"DOSTAWA", "C 14"},
};
// TYPE and NAME are both upper-cased, so TYPE must be given at its full width, trailing blanks
// included, before NAME can be matched in a search.
constexpr IndexRow kIndexes136[] = {
    {"PPK.NTX", "UPPER(FIELD->TYPE)+UPPER(FIELD->NAME)"},
};
constexpr FieldRow kFields136[] = {
    {"DEFAULT", "C 1"},
};
// FAKTURA, RRMM and NRDOW add 14, 6 and 10 characters after KONTO. Searching by KONTO and FAKTURA
// finds the first record of that pair only if FAKTURA is padded to 14.
constexpr IndexRow kIndexes138[] = {
    {"ROZLICZ.NTX", "FIELD->KONTO+FIELD->FAKTURA+FIELD->RRMM+FIELD->NRDOW"},
};
// The dates form a chain: RRMM gives DATA_K through WEZ_DATA, and DATA_K gives DATA_DOW. They are
// listed in that order, so a pass from top to bottom finds each source already filled.
constexpr FieldRow kFields138[] = {
    {"WARTOSC", "N 17,2"},
    {"FAKTURA", "C 14"},
    {"DOSTAWA", "C 14"},
    {"RRMM", "C 6"},
    {"DATA_K", "D", "WEZ_DATA(FIELD->RRMM)"},
    {"NR_UZYTK", "C 2", R"(" 0")"},
    {"TRESC", "C 30"},
    {"DZIENNIK", "C 3"},
    {"LP", "C 6"},
    {"NRDOW", "C 10"},
    {"DATA_OP", "D", "WST_DATA(LEFT(FIELD->TRESC, 6))"},
    {"DATA_DOW", "D", "FIELD->DATA_K"},
};
// The braces name the variable AZB. KVORFILE declares it as "FILE" when no text variable of that
// name is visible, so a lookup without one still has a value for the name.
constexpr IndexRow kIndexes141[] = {
    {"{AZB}.NTX", "FIELD->LP"},
};
// WAR3 is listed here but not in kFields125, which otherwise holds WAR1, WAR2 and A1 to A12 with
// the same C 255 width. LP is the index key of the table.
constexpr FieldRow kFields141[] = {
    {"GR", "C 3"},
    {"WAR1", "C 255"},
    {"WAR2", "C 255"},
    {"WAR3", "C 255"},
    {"UWAGI", "C 255"},
    {"NR", "C 2"},
    {"A1", "C 255"},
    {"A2", "C 255"},
    {"A3", "C 255"},
    {"A4", "C 255"},
    {"A5", "C 255"},
    {"A6", "C 255"},
    {"A7", "C 255"},
    {"A8", "C 255"},
    {"A9", "C 255"},
    {"A10", "C 255"},
    {"A11", "C 255"},
    {"A12", "C 255"},
    {"LP", "C 6"},
    {"ZERO", "L", ".F."},
};
constexpr IndexRow kIndexes142[] = {
    {"{AZB}.NTX", "FIELD->LP"},
};
// Only LP, which the index needs, and the logical ZERO with the expression .F. are named; the wide
// fields of kFields141 are not repeated.
constexpr FieldRow kFields142[] = {
    {"LP", "C 6"},
    {"ZERO", "L", ".F."},
};
// WEJ, IND and REL come as blocks for numbers 1 to 4 and then as triples for 5, 6 and 7 after
// ZERO, so a position in the list cannot be computed from the number; find these fields by name.
constexpr FieldRow kFields143[] = {
    {"nazwa", "C 8"},
    {"wej", "C 60"},
    {"weji", "C 60"},
    {"polkmies", "C 30"},
    {"polamies", "C 30"},
    {"przyrost", "C 1"},
    {"wyj", "C 60"},
    {"kom", "C 1"},
    {"wej1", "C 60"},
    {"wej2", "C 60"},
    {"wej3", "C 60"},
    {"wej4", "C 60"},
    {"ind1", "C 60"},
    {"ind2", "C 60"},
    {"ind3", "C 60"},
    {"ind4", "C 60"},
    {"rel1", "C 60"},
    {"rel2", "C 60"},
    {"rel3", "C 60"},
    {"rel4", "C 60"},
    {"ZERO", "L", ".F."},
    {"WEJ5", "C 60"},
    {"IND5", "C 60"},
    {"REL5", "C 60"},
    {"WEJ6", "C 60"},
    {"IND6", "C 60"},
    {"REL6", "C 60"},
    {"WEJ7", "C 60"},
    {"IND7", "C 60"},
    {"REL7", "C 60"},
    {"OPIS_M", "C 40"},
    {"DEFAULT", "C 1"},
};
// The third key packs three numbers into one: STRONA 2, WIERSZ 15 and KOLUMNA 7 give 2015007. It
// orders correctly only while WIERSZ and KOLUMNA stay below 1000; WIERSZ 1 with KOLUMNA 1000 gives
// 2000, the same as WIERSZ 2 with KOLUMNA 0.
constexpr IndexRow kIndexes140[] = {
    {"{NAZWADBF}.RX1", "LP"},
    {"{NAZWADBF}.RX2", "MNEMONIK"},
    {"{NAZWADBF}.RX3", "(STRONA*1000000)+(WIERSZ*1000)+KOLUMNA"},
};
// LP is a number here and the RX1 key is numeric, unlike the C 6 text LP of the other tables, so a
// search needs a number and not a padded text.
constexpr FieldRow kFields140[] = {
    {"LP", "N 4,0"},
};
constexpr IndexRow kIndexes144[] = {
    {"{NAZWADBF}.EX1", "NR"},
};
// NRPOZ is padded to 5 characters, not the 6 used for NR_POZ elsewhere: 99999 still fits, but
// 100000 becomes five asterisks and loses its place in the order.
constexpr IndexRow kIndexes137[] = {
    {"ROBMC.NTX", "FIELD->KONTO+FIELD->NRDOW"},
    {"ROBMC1.NTX", "FIELD->NRDOW+str(FIELD->NRPOZ,5)"},
};
constexpr const char* kIndexFiles126[] = {"FROB.NTX"};
// PATH leads both keys, so the records of one PATH lie together and a search has to supply PATH at
// full width before KONTO or NRDOW.
constexpr IndexRow kIndexes121[] = {
    {"BLPOL.NTX", "FIELD->PATH+FIELD->KONTO+FIELD->NRDOW"},
    {"BLPOL1.NTX", "FIELD->PATH+FIELD->NRDOW+FIELD->DZIENNIK"},
};
constexpr const char* kIndexFiles118[] = {"GROSZKSO.NTX"};
// The same key expression as kIndexes138, so GROSZROZ and ROZLICZ are ordered alike and a key
// built for one can be searched in the other when their field widths agree.
constexpr IndexRow kIndexes119[] = {
    {"GROSZROZ.NTX", "FIELD->KONTO+FIELD->FAKTURA+FIELD->RRMM+FIELD->NRDOW"},
};
// NAZWAD is indexed without UPPER, unlike the NAZWA keys above, so searches in RDZIEN2 depend on
// case.
constexpr IndexRow kIndexes117[] = {
    {"RDZIEN1.NTX", "FIELD->DZIENNIK"},
    {"RDZIEN2.NTX", "FIELD->NAZWAD"},
};
// The MIESWN and MIESMA pairs run from 01 to 14, one further than the WN and MA pairs of
// kFields131, which stop at 13; a loop written for one table does not fit the other.
constexpr FieldRow kFields117[] = {
    {"DZIENNIK", "C 3"},
    {"UZYTK", "C 45"},
    {"NAZWAD", "C 20"},
    {"MIESWN01", "N 17,2"},
    {"MIESMA01", "N 17,2"},
    {"MIESWN02", "N 17,2"},
    {"MIESMA02", "N 17,2"},
    {"MIESWN03", "N 17,2"},
    {"MIESMA03", "N 17,2"},
    {"MIESWN04", "N 17,2"},
    {"MIESMA04", "N 17,2"},
    {"MIESWN05", "N 17,2"},
    {"MIESMA05", "N 17,2"},
    {"MIESWN06", "N 17,2"},
    {"MIESMA06", "N 17,2"},
    {"MIESWN07", "N 17,2"},
    {"MIESMA07", "N 17,2"},
    {"MIESWN08", "N 17,2"},
    {"MIESMA08", "N 17,2"},
    {"MIESWN09", "N 17,2"},
    {"MIESMA09", "N 17,2"},
    {"MIESWN10", "N 17,2"},
    {"MIESMA10", "N 17,2"},
    {"MIESWN11", "N 17,2"},
    {"MIESMA11", "N 17,2"},
    {"MIESWN12", "N 17,2"},
    {"MIESMA12", "N 17,2"},
    {"MIESWN13", "N 17,2"},
    {"MIESMA13", "N 17,2"},
    {"MIESWN14", "N 17,2"},
    {"MIESMA14", "N 17,2"},
};

// number, alias, file, data class, directory variable, default directory, indexes, fields
constexpr TableRow kTables[] = {
    {125, "WZOR", "FKWZOR.DBF", "00_FIN", "DIRSYS", R"(\QZ\FK\)", {}, kFields125},
    {120, "ATRYB", "ATRYB.DBF", "01_RA1", "DIR_KSO", R"(\QZ\FK\)", {}, kFields120},
    {122, "DEFPLK", "DEFPLK.DBF", "01_BA1", "DIR_KSO", R"(\QZ\FK\)", kIndexes122, kFields122},
    {149, "SLOWSPEC", "SLOWSPEC.DBF", "01_BA1", "DIR_KSO", R"(\QZ\FK\)", kIndexes149, kFields149},
    {147, "SLOWNIKI", "SLOWNIKI.DBF", "01_BA1", "DIR_KSO", R"(\QZ\FK\)", kIndexes147, kFields147},
    {148, "SLOWDEF", "SLOWDEF.DBF", "01_BA1", "DIR_KSO", R"(\QZ\FK\)", kIndexes148, kFields148},
    {123, "DOWOD", "DOW_KBO.DBF", "01_DO1", "DIR_PACZ", R"(\QZ\FK\)", kIndexes123, kFields123},
    {124, "DOWOD", "DOW_PK.DBF", nullptr, "DIR_PACZ", R"(\QZ\FK\)", kIndexes124, kFields124},
    {128, "KONTAP", "KONTAP.DBF", "01_BA1", "DIR_KONP", R"(\QZ\FK\)", kIndexes128, {}},
    {129, "PACZKA", "ZUNDA.DBF", "01_DO1", "DIR_PACZ", R"(\QZ\FK\)", kIndexes129, kFields129},
    {130, "KOSZTY", "KOSZTY.DBF", "01_BA1", "DIR_KOSZ", R"(\QZ\FK\)", kIndexes130, kFields130},
    {231, "PLANB", "PLANB.DBF", "01_BA1", "DIR_PLANB", R"(\QZ\FK\)", kIndexes231, kFields231},
    {131, "KSO", "KSO.DBF", "01_BA1", "DIR_KSO", R"(\QZ\FK\)", kIndexes131, kFields131},
    {145, "NOWEKSO", "KSO.DBF", "01_BA1", "DIR_KSO", R"(\QZ\FK\)", kIndexes131, kFields131, nullptr, kIndexFiles145},
    {132, "NOWEKONT", "NOWEKONT.DBF", "01_BA1", "DIR_KSO", R"(\QZ\FK\)", kIndexes128, {}, nullptr, kIndexFiles132},
    {133, "OBRMC", "OBRMC.DBF", "01_BA1", "DIR_OBRM", R"(\QZ\FK\)", kIndexes133, kFields133},
    {134, "OBRROCZ", "OBRROCZ.DBF", "01_BA1", "DIR_OBRR", R"(\QZ\FK\)", kIndexes134, kFields134},
    {135, "PACZKA", "PACZKA.DBF", nullptr, "DIR_PACZ", R"(\QZ\FK\)", kIndexes135, kFields135},
    {136, "PP", "PPK.DBF", "01_BA1", "DIR_PACZ", R"(\QZ\FK\)", kIndexes136, kFields136},
    {138, "ROZLICZ", "ROZLICZ.DBF", "01_BA1", "DIR_ROZL", R"(\QZ\FK\)", kIndexes138, kFields138},
    {141, "ALG", "{AZB}.ALG", "01_RA5", "DIRSYS", R"(\QZ\FK\)", kIndexes141, kFields141},
    {142, "ALGWZO", "ALG.WZO", "01_RA5", "DIRSYS", R"(\QZ\FK\)", kIndexes142, kFields142},
    {143, "PAR", "PAR.WZO", "01_RA5", "DIRSYS", R"(\QZ\FK\)", {}, kFields143},
    {140, "GENRAP", "{NAZWADBF}.RIF", "01_RA1", "DIR_GRAP", R"(\QZ\FK\)", kIndexes140, kFields140},
    {144, "RAP", "{NAZWADBF}.EDY", "01_RA1", "DIR_GRAP", R"(\QZ\FK\)", kIndexes144, {}},
    {137, "ROBMC", "ROBMC.DBF", nullptr, nullptr, R"(.\)", kIndexes137, {}},
    {126, "FROB", "FROB.DBF", nullptr, nullptr, R"(.\)", kIndexes128, {}, nullptr, kIndexFiles126},
    {139, "RRR", "RRR.DBF", nullptr, nullptr, R"(.\)", {}, {}},
    {121, "BLPOL", "BLPOL.DBF", nullptr, nullptr, R"(.\)", kIndexes121, {}},
    {146, "ROBFK", "ROBFK.DBF", nullptr, nullptr, R"(.\)", {}, {}},
    {118, "GROSZKSO", "GROSZKSO.DBF", "01_BA1", "DIR_KSO", R"(\QZ\FK\)", kIndexes128, {}, nullptr, kIndexFiles118},
    {119, "GROSZROZ", "GROSZROZ.DBF", "01_BA1", "DIR_ROZL", R"(\QZ\FK\)", kIndexes119, {}},
    {117, "RDZN", "RDZIENN.DBF", "01_BA1", "DIR_KSO", R"(\QZ\FK\)", kIndexes117, kFields117},
};
// clang-format on

}  // namespace

// Rows are not sorted by number (125 is first, 117 last), so a position in kTables says nothing
// about the number. Tables 123 and 124 share the alias DOWOD, and 129 and 135 share PACZKA, so a
// pair needs a different alias for one of them to be open together. A row without a data class
// takes its directory from its variable or default in KVORPREPARE; rows 124 and 135 rely on
// DIR_PACZ for that.
std::optional<TableDefinition> finanseDefinition(int number) { return definitionFrom(kTables, number); }

}  // namespace kvor
