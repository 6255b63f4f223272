// The suite's fixed-asset tables (KV_ST).  This program opens none of them.
#include "kvor/data/definition_rows.h"
#include "kvor/data/module_definitions.h"

namespace kvor {

namespace {

// clang-format off
constexpr IndexRow kIndexes104[] = {
    {"KRST.NTX", "FIELD->GRUPA"},
};
// Type texts are read by fieldFrom when the definition is built: "C 7" gives length 7, "N 6,2"
// length 6 with 2 decimals. In a DBF the width counts the decimal point, so STAWKA holds at most
// 999.99.
constexpr FieldRow kFields104[] = {
    {"GRUPA", "C 7"},
    {"NAZWA", "C 70"},
    {"STAWKA", "N 6,2"},
    {"KONTO", "C 13"},
    {"KONTOAM", "C 13"},
    {"KONTOUM", "C 13"},
};
// The FIELD-> prefix makes the key read the table's field even when a variable has the same name.
constexpr IndexRow kIndexes98[] = {
    {"DZIALY.NTX", "FIELD->DZIAL"},
};
// KONTO is 13 characters in every table here that has it, so a width change has to be made in all
// of them together.
constexpr FieldRow kFields98[] = {
    {"DZIAL", "C 6"},
    {"NAZWA", "C 20"},
    {"KONTO", "C 13"},
};
// definitionFrom keeps index rows in the order written, so a new index placed in the middle shifts
// the positions of those after it.
constexpr IndexRow kIndexes97[] = {
    {"OSOBY.NTX", "FIELD->NREWID"},
    {"OSOBYN.NTX", "FIELD->NAZWISKO"},
};
// NAZWISKO is the whole OSOBYN key, 47 characters, and kFields106 repeats the field at the same
// width.
constexpr FieldRow kFields97[] = {
    {"NREWID", "C 6"},
    {"NAZWISKO", "C 47"},
};
constexpr IndexRow kIndexes102[] = {
    {"FUNDUSZ.NTX", "FIELD->FUNDUSZ"},
};
constexpr FieldRow kFields102[] = {
    {"FUNDUSZ", "C 2"},
    {"NAZWA", "C 20"},
    {"KONTO", "C 13"},
};
// Both keys join fixed-width fields, so no separator is needed: TYPDOK and RODZAJ make 4
// characters, and KLASA in front makes 6. Widening one of these fields changes the key length of
// both indexes.
constexpr IndexRow kIndexes99[] = {
    {"TYPYDOK.NTX", "FIELD->TYPDOK+FIELD->RODZAJ"},
    {"TYPYKLA.NTX", "FIELD->KLASA+FIELD->TYPDOK+FIELD->RODZAJ"},
};
// TYPDOK is 2 characters here but 4 in kFields91 and kFields101, so a comparison between these
// tables has to allow for the different widths.
constexpr FieldRow kFields99[] = {
    {"TYPDOK", "C 2"},
    {"RODZAJ", "C 2"},
    {"KLASA", "C 2"},
    {"NAZWA", "C 20"},
    {"SYMBOP", "C 10"},
    {"SYMBFOR", "C 2"},
};
// Six of the seven keys sort by ARCHIWUM or by a field after it, and five begin with it, so
// records with one ARCHIWUM value stand together there. KSTI and KSTL run across all values. DTOS
// turns a date into yyyymmdd, which makes text order the same as date order; KSTPI is thus 1 + 8 +
// 11 = 20 characters.
constexpr IndexRow kIndexes103[] = {
    {"KST.NTX", "FIELD->ARCHIWUM+FIELD->NRINW"},
    {"KSTGI.NTX", "FIELD->ARCHIWUM+FIELD->GRUPA+FIELD->NRINW"},
    {"KSTGN.NTX", "FIELD->ARCHIWUM+FIELD->NAZWA"},
    {"KSTOGI.NTX", "FIELD->ARCHIWUM+FIELD->DZIAL+FIELD->OSOBA+FIELD->GRUPA+FIELD->NAZWA+FIELD->NRINW"},
    {"KSTPI.NTX", "FIELD->ARCHIWUM+DTOS(FIELD->DATAP)+FIELD->NRINW"},
    {"KSTI.NTX", "FIELD->NRINW"},
    {"KSTL.NTX", "DTOS(FIELD->DATAL)+FIELD->GRUPA+FIELD->NRINW"},
};
// The NRINW expression aligns the text to the right in 11 characters. "007" is filled with zeros
// to "00000000007", while "123" is filled with eight blanks. Numbers of different lengths with the
// same filler therefore sort by value. The 11 in the expression must match the width in the type,
// and the same expression stands in each table here that has NRINW.
constexpr FieldRow kFields103[] = {
    {"ARCHIWUM", "C 1"},
    {"GRUPA", "C 7"},
    {"NRINW", "C 11", R"(PADL(ALLTRIM(FIELD->NRINW), 11, IIF((LEFT(ALLTRIM(FIELD->NRINW), 1) == "0"), "0", " ")))"},
    {"NAZWA", "C 55"},
    {"DZIAL", "C 6"},
    {"OSOBA", "C 6"},
    {"DATAN", "D"},
    {"DATAP", "D"},
    {"NRFABR", "C 20"},
    {"ROKPROD", "C 4"},
    {"PRODUCENT", "C 30"},
    {"OPIS", "M"},
    {"WARTOSCP", "N 13,2"},
    {"POLE1", "C 20"},
    {"POLE2", "C 20"},
    {"FUNDUSZ", "C 2"},
    {"RODZAJ", "C 1"},
    {"ZRFINAN", "C 1"},
    {"POCHODZ", "C 1"},
    {"SPLIKW", "C 1"},
    {"SEZON", "C 12"},
    {"SEZONAM", "C 1"},
    {"RODZAMK", "C 1"},
    {"RODZAMP", "C 1"},
    {"STAWKAK", "N 6,2"},
    {"STAWKAP", "N 6,2"},
    {"WSPOLCZK", "N 5,2"},
    {"WSPOLCZP", "N 5,2"},
    {"KONTO", "C 13"},
    {"SYMBUM", "C 10"},
    {"DATAL", "D"},
    {"STAN", "C 1"},
    {"POKAZ_AMP", "L"},
};
// ROCZ1 keeps the records of one NRINW together in ROK order, an 11 + 4 = 15 character key; ROCZ2
// starts from ROK and groups by GRUPA within it, 22 characters.
constexpr IndexRow kIndexes96[] = {
    {"ROCZ1.NTX", "FIELD->NRINW+FIELD->ROK"},
    {"ROCZ2.NTX", "FIELD->ROK+FIELD->GRUPA+FIELD->NRINW"},
};
// "N 13,2" leaves ten digits before the point, so the largest amount is 9999999999.99; "N 5,2"
// stops at 99.99.
constexpr FieldRow kFields96[] = {
    {"GRUPA", "C 7"},
    {"NRINW", "C 11", R"(PADL(ALLTRIM(FIELD->NRINW), 11, IIF((LEFT(ALLTRIM(FIELD->NRINW), 1) == "0"), "0", " ")))"},
    {"ROK", "C 4"},
    {"RODZAMK", "C 1"},
    {"RODZAMP", "C 1"},
    {"STAWKAK", "N 6,2"},
    {"STAWKAP", "N 6,2"},
    {"WSPOLCZK", "N 5,2"},
    {"WSPOLCZP", "N 5,2"},
    {"W_BOK", "N 13,2"},
    {"W_BOP", "N 13,2"},
    {"W_PRZESZK", "N 13,2"},
    {"W_PRZESZP", "N 13,2"},
    {"W_ZWK", "N 13,2"},
    {"W_ZWP", "N 13,2"},
    {"W_ZMK", "N 13,2"},
    {"W_ZMP", "N 13,2"},
    {"W_KBK", "N 13,2"},
    {"W_KBP", "N 13,2"},
    {"UM_BOK", "N 13,2"},
    {"UM_BOP", "N 13,2"},
    {"UM_PRZESZK", "N 13,2"},
    {"UM_PRZESZP", "N 13,2"},
    {"UM_ROKUK", "N 13,2"},
    {"UM_ROKUP", "N 13,2"},
    {"UM_JEDNK", "N 13,2"},
    {"UM_JEDNP", "N 13,2"},
    {"UM_KORK", "N 13,2"},
    {"UM_KORP", "N 13,2"},
};
// NRINW leads two of these keys, once followed by the date as 8 characters and once by RRRRMM as
// 6. A seek on the 11-character NRINW alone reaches its first record in either, while a full key
// must match the chosen index.
constexpr IndexRow kIndexes91[] = {
    {"DOKRUCH1.NTX", "DTOS(FIELD->DATADOK)"},
    {"DOKRUCH2.NTX", "FIELD->NRINW+DTOS(FIELD->DATADOK)"},
    {"DOKRUCH3.NTX", "FIELD->TYPDOK+FIELD->NRDOK"},
    {"DOKRUCH4.NTX", "FIELD->KLASA+DTOS(FIELD->DATADOK)"},
    {"DOKRUCH5.NTX", "FIELD->NRINW+FIELD->RRRRMM"},
};
// NRINW and NRINWP are aligned by separate expressions, each reading its own field. They need the
// same padding, or equal numbers in the two fields would compare as different.
constexpr FieldRow kFields91[] = {
    {"TYPDOK", "C 4"},
    {"NRDOK", "C 10"},
    {"KLASA", "C 2"},
    {"DATADOK", "D"},
    {"NRINW", "C 11", R"(PADL(ALLTRIM(FIELD->NRINW), 11, IIF((LEFT(ALLTRIM(FIELD->NRINW), 1) == "0"), "0", " ")))"},
    {"NRINWP", "C 11", R"(PADL(ALLTRIM(FIELD->NRINWP), 11, IIF((LEFT(ALLTRIM(FIELD->NRINWP), 1) == "0"), "0", " ")))"},
    {"DATA", "D"},
    {"DATAN", "D"},
    {"GRUPA", "C 7"},
    {"GRUPAP", "C 7"},
    {"DZIAL", "C 6"},
    {"DZIALP", "C 6"},
    {"OSOBA", "C 6"},
    {"OSOBAP", "C 6"},
    {"STAN", "C 1"},
    {"STANP", "C 1"},
    {"WARTOSCK", "N 13,2"},
    {"WARTOSCP", "N 13,2"},
    {"UMORZK", "N 13,2"},
    {"UMORZP", "N 13,2"},
    {"RODZAMK", "C 1"},
    {"RODZAMKP", "C 1"},
    {"RODZAMP", "C 1"},
    {"RODZAMPP", "C 1"},
    {"STAWKAK", "N 6,2"},
    {"STAWKAKP", "N 6,2"},
    {"STAWKAP", "N 6,2"},
    {"STAWKAPP", "N 6,2"},
    {"WSPOLCZK", "N 5,2"},
    {"WSPOLCZKP", "N 5,2"},
    {"WSPOLCZP", "N 5,2"},
    {"WSPOLCZPP", "N 5,2"},
    {"SYMBOP", "C 10"},
    {"OPIS", "M"},
    {"USERID", "C 2"},
    {"DEKRET", "C 6"},
    {"DATADEKR", "D"},
    {"FK", "C 6"},
    {"USERDEKR", "C 2"},
    {"RRRRMM", "C 6"},
    {"AKTPLAN", "L"},
};
// The two keys serve opposite walks: AMORTN goes through the RRRRMM values of one NRINW, AMORTR
// through the GRUPA and NRINW values of one RRRRMM.
constexpr IndexRow kIndexes92[] = {
    {"AMORTN.NTX", "FIELD->NRINW+FIELD->RRRRMM"},
    {"AMORTR.NTX", "FIELD->RRRRMM+FIELD->GRUPA+FIELD->NRINW"},
};
// GRUPA and NRINW have the widths used in kFields103, so key parts built from either table line up
// character for character.
constexpr FieldRow kFields92[] = {
    {"GRUPA", "C 7"},
    {"NRINW", "C 11", R"(PADL(ALLTRIM(FIELD->NRINW), 11, IIF((LEFT(ALLTRIM(FIELD->NRINW), 1) == "0"), "0", " ")))"},
    {"RRRRMM", "C 6"},
    {"RODZAMK", "C 1"},
    {"RODZAMP", "C 1"},
    {"STAWKAK", "N 6,2"},
    {"STAWKAP", "N 6,2"},
    {"WSPOLCZK", "N 5,2"},
    {"WSPOLCZP", "N 5,2"},
    {"WARTOSCK", "N 13,2"},
    {"WARTOSCP", "N 13,2"},
    {"USERID", "C 2"},
    {"DEKRET", "C 6"},
    {"DATADEKR", "D"},
    {"FK", "C 6"},
    {"USERDEKR", "C 2"},
};
// An empty date becomes eight blanks in DTOS, so records without TERMIN or DATADO come first in
// UBEZP2 and UBEZP3.
constexpr IndexRow kIndexes93[] = {
    {"UBEZP1.NTX", "FIELD->NRINW+DTOS(FIELD->DATAOD)"},
    {"UBEZP2.NTX", "DTOS(FIELD->TERMIN)+FIELD->NRINW"},
    {"UBEZP3.NTX", "DTOS(FIELD->DATADO)+FIELD->NRINW"},
};
// NRINW takes part in all three keys, so realigning its text changes every index entry of the
// table.
constexpr FieldRow kFields93[] = {
    {"NRINW", "C 11", R"(PADL(ALLTRIM(FIELD->NRINW), 11, IIF((LEFT(ALLTRIM(FIELD->NRINW), 1) == "0"), "0", " ")))"},
    {"DATAOD", "D"},
    {"DATADO", "D"},
    {"NRUMOWY", "C 10"},
    {"RODZUMOWY", "C 10"},
    {"WARTOSC", "N 13,2"},
    {"SKLADKAC", "N 13,2"},
    {"PLATNOSC", "C 1"},
    {"TERMIN", "D"},
    {"SKLADKA", "N 13,2"},
    {"UWAGI", "C 50"},
};
// All three share one key, but the conditions divide the records: STDOWNE holds those with a blank
// UZ_EXPORT, STDOWE the others, and STDOW both. Filling UZ_EXPORT moves a record from one to the
// other. The two conditions must stay exact opposites, or a record could be in both or in neither.
constexpr IndexRow kIndexes94[] = {
    {"STDOW.NTX", "FIELD->NRDOW"},
    {"STDOWNE.NTX", "FIELD->NRDOW", "EMPTY(FIELD->UZ_EXPORT)"},
    {"STDOWE.NTX", "FIELD->NRDOW", ".NOT. EMPTY(FIELD->UZ_EXPORT)"},
};
constexpr FieldRow kFields94[] = {
    {"NRDOW", "C 10"},
    {"DATA_K", "D"},
    {"DATA_DOW", "D"},
    {"DATA_EXP", "D"},
    {"UZ_EXPORT", "C 2"},
    {"UZ_WPROW", "C 2"},
    {"DZIENNIK", "C 3"},
};
// STR pads numbers with blanks on the left, so position 9 sorts before 10, where plain digits
// would not. The lengths 6 and 2 repeat the widths of NR_POZ and KOL_POZ, giving a key of 10 + 6 +
// 2 = 18 characters.
constexpr IndexRow kIndexes95[] = {
    {"STPACZ.NTX", "FIELD->NRDOW+STR(FIELD->NR_POZ,6)+STR(FIELD->KOL_POZ,2)"},
    {"STPKONT.NTX", "FIELD->KONTO"},
    {"STDERRMM.NTX", "FIELD->RRRRMM"},
};
// WARTOSC is wider than the "N 13,2" amounts of the other tables and takes fourteen digits before
// the point.
constexpr FieldRow kFields95[] = {
    {"NRDOW", "C 10"},
    {"KONTO", "C 13"},
    {"KONTOMA", "C 13"},
    {"KONTO4", "C 13"},
    {"STR", "C 1"},
    {"WARTOSC", "N 17,2"},
    {"FAKTURA", "C 14"},
    {"TRESC", "C 30"},
    {"NR_UZYTK", "C 2"},
    {"DATA_OP", "D"},
    {"NR_POZ", "N 6,0"},
    {"KOL_POZ", "N 2,0"},
    {"RODZ_POZ", "C 1"},
    {"RRRRMM", "C 6"},
};
// The small letters make no difference to evaluation, but key texts are compared as written, so
// tidying the case would make existing index files count as different.
constexpr IndexRow kIndexes105[] = {
    {"INWMDATA.NTX", "FIELD->symbol+dtos(FIELD->DATAINW)"},
};
// The initial value is an expression, so the inner quotes are part of it: they make "01" a text
// that keeps its leading zero.
constexpr FieldRow kFields105[] = {
    {"STATUS", "C 1"},
    {"SYMBOL", "C 2", R"("01")"},
    {"DATAINW", "D"},
};
// All four keys begin with SYMBOL and DATAINW, 10 characters, so the records of one such pair form
// one unbroken run in each order. INWPGR0 and INWPGR1 differ just in whether DZIAL or NAZWISKO
// comes first; both are 125 characters long.
constexpr IndexRow kIndexes106[] = {
    {"INWPGR0.NTX", "FIELD->symbol+dtos(FIELD->DATAINW)+FIELD->DZIAL+FIELD->NAZWISKO+FIELD->GRUPA+FIELD->NAZWA"},
    {"INWPGR1.NTX", "FIELD->symbol+dtos(FIELD->DATAINW)+FIELD->NAZWISKO+FIELD->DZIAL+FIELD->GRUPA+FIELD->NAZWA"},
    {"INWPGR2.NTX", "FIELD->symbol+dtos(FIELD->DATAINW)+FIELD->NRINW"},
    {"INWPGR3.NTX", "FIELD->symbol+dtos(FIELD->DATAINW)+FIELD->GRUPA+FIELD->NRINW"},
};
constexpr FieldRow kFields106[] = {
    {"DATAINW", "D"},
    {"SYMBOL", "C 2", R"("01")"},
    {"NRINW", "C 11", R"(PADL(ALLTRIM(FIELD->NRINW), 11, IIF((LEFT(ALLTRIM(FIELD->NRINW), 1) == "0"), "0", " ")))"},
    {"GRUPA", "C 7"},
    {"NAZWA", "C 55"},
    {"DZIAL", "C 6"},
    {"OSOBA", "C 6"},
    {"NAZWISKO", "C 47"},
    {"WARTOSC", "N 13,2"},
    {"UMORZ", "N 13,2"},
    {"ST_KART", "N 3,0"},
    {"ST_NATURA", "N 3,0"},
    {"UWAGI", "C 69"},
};
// The str calls give no length, so the key part follows the declared width of STID, 12 characters.
// Changing that width would change both keys.
constexpr IndexRow kIndexes100[] = {
    {"PLMRRRR.NTX", "str(FIELD->STID)+FIELD->NRINW"},
    {"PLNRRRR.NTX", "FIELD->NRINW+str(FIELD->STID)"},
};
constexpr FieldRow kFields100[] = {
    {"STID", "N 12,0"},
    {"W_BK", "N 13,2"},
    {"W_BP", "N 13,2"},
    {"W_UMK", "N 13,2"},
    {"W_UMP", "N 13,2"},
    {"NRINW", "C 11", R"(PADL(ALLTRIM(FIELD->NRINW), 11, IIF((LEFT(ALLTRIM(FIELD->NRINW), 1) == "0"), "0", " ")))"},
    {"NAZWA", "C 55"},
    {"DATAP", "D"},
    {"DATAL", "D"},
    {"GRUPA", "C 7"},
    {"DZIAL", "C 6"},
    {"OSOBA", "C 6"},
    {"STAN", "C 1"},
    {"SEZON", "C 12"},
    {"SEZONAM", "C 1"},
    {"RODZAMK", "C 1"},
    {"RODZAMP", "C 1"},
    {"STAWKAK", "N 6,2"},
    {"STAWKAP", "N 6,2"},
    {"WSPOLCZK", "N 5,2"},
    {"WSPOLCZP", "N 5,2"},
    {"UM_JEDNK", "N 13,2"},
    {"UM_JEDNP", "N 13,2"},
};
constexpr IndexRow kIndexes101[] = {
    {"PLDKRRRR.NTX", "str(FIELD->STID)+dtos(FIELD->DATAPLAN)"},
    {"PLNDRRRR.NTX", "FIELD->TYPDOK+FIELD->NRDOK"},
};
// MCZMIAK and MCZMIAP appear twice, and the order matters: the last two expressions read the text
// the earlier ones produce. For a DATAPLAN in March 2024 the first step gives "03", and the second
// puts the year in front, "202403". definitionFrom passes on both rows in this order without
// merging them.
constexpr FieldRow kFields101[] = {
    {"STID", "N 12,0"},
    {"DATAPLAN", "D"},
    {"DATAKOR", "D"},
    {"MCZMIAK", "C 2", R"(PADL(ALLTRIM(STR(MONTH(FIELD->DATAPLAN))), 2, "0"))"},
    {"MCZMIAP", "C 2", R"(PADL(ALLTRIM(STR(MONTH(FIELD->DATAPLAN))), 2, "0"))"},
    {"GRUPA", "C 7"},
    {"DZIAL", "C 6"},
    {"OSOBA", "C 6"},
    {"STAN", "C 1"},
    {"RODZAMK", "C 1"},
    {"RODZAMP", "C 1"},
    {"SEZON", "C 12"},
    {"SEZONAM", "C 1"},
    {"W_BK", "N 13,2"},
    {"W_BP", "N 13,2"},
    {"W_UMK", "N 13,2"},
    {"W_UMP", "N 13,2"},
    {"STAWKAK", "N 6,2"},
    {"STAWKAP", "N 6,2"},
    {"WSPOLCZK", "N 5,2"},
    {"WSPOLCZP", "N 5,2"},
    {"WARTK01", "N 13,2"},
    {"WARTK02", "N 13,2"},
    {"WARTK03", "N 13,2"},
    {"WARTK04", "N 13,2"},
    {"WARTK05", "N 13,2"},
    {"WARTK06", "N 13,2"},
    {"WARTK07", "N 13,2"},
    {"WARTK08", "N 13,2"},
    {"WARTK09", "N 13,2"},
    {"WARTK10", "N 13,2"},
    {"WARTK11", "N 13,2"},
    {"WARTK12", "N 13,2"},
    {"WARTP01", "N 13,2"},
    {"WARTP02", "N 13,2"},
    {"WARTP03", "N 13,2"},
    {"WARTP04", "N 13,2"},
    {"WARTP05", "N 13,2"},
    {"WARTP06", "N 13,2"},
    {"WARTP07", "N 13,2"},
    {"WARTP08", "N 13,2"},
    {"WARTP09", "N 13,2"},
    {"WARTP10", "N 13,2"},
    {"WARTP11", "N 13,2"},
    {"WARTP12", "N 13,2"},
    {"USERID", "C 2"},
    {"TYPDOK", "C 4"},
    {"NRDOK", "C 10"},
    {"OPIS", "C 58"},
    {"MCZMIAK", "C 6", "(STR(YEAR(FIELD->DATAPLAN), 4) + FIELD->MCZMIAK)"},
    {"MCZMIAP", "C 6", "(STR(YEAR(FIELD->DATAPLAN), 4) + FIELD->MCZMIAP)"},
};

// number, alias, file, data class, directory variable, default directory, indexes, fields
constexpr TableRow kTables[] = {
    {104, "KRST", "KRST.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes104, kFields104},
    {98, "DZIAL", "DZIALY.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes98, kFields98},
    {97, "OSOBY", "OSOBY.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes97, kFields97},
    {102, "FUNDUSZ", "FUNDUSZ.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes102, kFields102},
    {99, "TYPYDOK", "TYPYDOK.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes99, kFields99},
    {103, "KST", "KST.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes103, kFields103},
    {96, "ROCZ", "ROCZ.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes96, kFields96},
    {91, "DOKRUCH", "DOKRUCH.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes91, kFields91},
    {92, "AMORT", "AMORT.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes92, kFields92},
    {93, "UBEZP", "UBEZP.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes93, kFields93},
    {94, "STDOW", "STDOW.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes94, kFields94},
    {95, "STDEKR", "STDEKR.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes95, kFields95},
    {105, "INWM", "INWM.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes105, kFields105},
    {106, "INWP", "INWP.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes106, kFields106},
    {107, "PACZFK", "PACZFK.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", {}, {}},
    // The sales family answers 100 and 101 first, so these two are never reached; kept as given.
    {100, "PLAM", "PLAM.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes100, kFields100},
    {101, "PLAP", "PLAP.DBF", "ST_DAT", nullptr, R"(\QZ\ST\)", kIndexes101, kFields101},
};
// clang-format on

}  // namespace

// Builds a new definition on each call, and an unknown number gives nothing. Type texts are not
// checked when the program is compiled, so a mistyped one throws when its table's number is asked
// for. Number 107 has neither indexes nor fields and yields just its names and directory.
std::optional<TableDefinition> stDefinition(int number) { return definitionFrom(kTables, number); }

}  // namespace kvor
