// The suite's settlement tables (KV_ZAPLATY): invoices to pay, cash desks, interest, settlement
// documents and their links, cash reports, cash operations, postings and user-defined document
// kinds.  The settlement-document layer opens 58, 64, 66, 67 and 245.
#include "kvor/data/definition_rows.h"
#include "kvor/data/module_definitions.h"

namespace kvor {

namespace {

// clang-format off
constexpr IndexRow kIndexes60[] = {
    {"FAKTURZF.NTX", "FIELD->KIERUNEK+FIELD->FAKTURA+DTOS(FIELD->DATAZAP)"},
    {"FAKTURZD.NTX", "FIELD->KASA+DTOS(FIELD->DATAZAP)+FIELD->KIERUNEK+FIELD->FAKTURA"},
};
// FAKTURA and DATAZAP from the keys above are missing here, because the list names required fields
// and not the whole record. Initial values are expression texts: without its inner quotes ZLS
// would be read as a name.
constexpr FieldRow kFields60[] = {
    {"NR_UZYTK", "C 2"},
    {"KIERUNEK", "C 1"},
    {"KASA", "C 3"},
    {"KSIE", "C 4"},
    {"KONTO", "C 10"},
    {"ROZL", "L"},
    {"KWOTZAP", "N 17,2"},
    {"ODSETKI", "N 17,2"},
    {"WALUTA", "C 3", R"("ZLS")"},
    {"KURS", "N 15,8", "0.0001"},
    {"IDENT", "C 6"},
};
// The leading letter keeps banks and cash desks apart when they share a code: KASA 001 gives B001
// for a bank and K001 for a desk, and banks sort first.
constexpr IndexRow kIndexes58[] = {
    {"KASABANK.NTX", R"(if(FIELD->CZYBANK,"B","K")+FIELD->KASA)"},
};
constexpr FieldRow kFields58[] = {
    {"WALUTA", "C 3", R"("ZLN")"},
    {"CZYBANK", "L", ".F."},
    {"KONTO", "C 13"},
    {"NRRACHB", "C 40"},
    {"NAZWA", "C 40"},
    {"KASA", "C 3"},
    {"DOMYSLNE", "L"},
    {"AUTORAPORT", "N 1,0", "0"},
    {"KREDYTOWY", "L", ".F."},
    {"AKTYWNY", "L", ".T."},
};
constexpr IndexRow kIndexes59[] = {
    {"ODSETKI.NTX", "DTOS(FIELD->DATAODS)+FIELD->UST_BUDZ"},
    {"ODSETKIE.NTX", "DTOS(FIELD->DATAODS)", "Empty(FIELD->Ust_Budz)"},
    {"ODSETKIU.NTX", "DTOS(FIELD->DATAODS)", R"((FIELD->Ust_Budz = "U"))"},
};
constexpr FieldRow kFields59[] = {
    {"UST_BUDZ", "C 1"},
};
// A search may stop after a leading part, such as KLIENT alone, but each part before the last must
// be padded to its full field width.
constexpr IndexRow kIndexes61[] = {
    {"ROZLICZX.NTX", "FIELD->KLIENT+FIELD->KIERUNEK+FIELD->FAKTURA+FIELD->RODZOBR+DTOS(FIELD->DATADOK)"},
};
constexpr FieldRow kFields61[] = {
    {"WARTOSC", "N 17,2"},
    {"WALUTA", "C 3", R"("ZLS")"},
    {"KURS", "N 15,8", "0.0001"},
};
// The $ operator looks for a substring, so the dots matter: PK is not found in KP.KW but would be
// in KPKW. Kinds in the list from KP to PM and the remaining kinds have separate document indexes,
// so a search must use the index of the right group. DOKOKASA.NTX puts the first three characters
// of IDENT before the year: IDENT 001012, year 2001 and RAPORTLP 7 give 0012001012 followed by 7
// padded to five places. DOKOKLIN.NTX leaves out documents whose WARTOSC and ROZLICZONE are equal
// by EQ.
constexpr IndexRow kIndexes65[] = {
    {"DOKOID.NTX", "FIELD->DOKID"},
    {"DOKOKLI.NTX", "FIELD->KLIENT+DTOS(FIELD->DATA)"},
    {"DOKOKLIN.NTX", "FIELD->KLIENT+DTOS(FIELD->DATA)", "!EQ(FIELD->WARTOSC,FIELD->ROZLICZONE)"},
    {"DOKORKAS.NTX", "LEFT(DTOS(FIELD->DATA),4)+FIELD->IDENT+STR(FIELD->RAPORTLP,5)", R"(FIELD->RODZAJ$"KP.KW.PP.PO.IP.IW.PW.PM")"},
    {"DOKODOK.NTX", "LEFT(DTOS(FIELD->DATA),4)+FIELD->IDENT+FIELD->RODZAJ+FIELD->DOKUMENT", R"(.not.FIELD->RODZAJ$"KP.KW.PP.PO.IP.IW.PW.PM")"},
    {"DOKORKAD.NTX", "RK1DOBR(FIELD->DATA,FIELD->IDENT,FIELD->RODZAJ)+FIELD->DOKUMENT", R"(FIELD->RODZAJ$"KP.KW.PP.PO.IP.IW.PW.PM")"},
    {"DOKOKASA.NTX", "LEFT(FIELD->IDENT,3)+LEFT(DTOS(FIELD->DATA),4)+RIGHT(FIELD->IDENT,3)+STR(FIELD->RAPORTLP,5)", R"(FIELD->RODZAJ$"KP.KW.PP.PO.IP.IW.PW.PM")"},
    {"DOKOKDAT.NTX", "LEFT(FIELD->IDENT,3)+LEFT(DTOS(FIELD->DATA),4)+RIGHT(FIELD->IDENT,3)+DTOS(FIELD->DATA)", R"(FIELD->RODZAJ$"KP.KW.PP.PO.IP.IW.PW.PM")"},
    {"DOKRODZ.NTX", "FIELD->KLIENT+FIELD->RODZAJ"},
    {"DOKDRD.NTX", "FIELD->RODZAJ+FIELD->DOKUMENT", R"(.not.FIELD->RODZAJ$"KP.KW.PP.PO.IP.IW.PW.PM")"},
    // The kinds of the document-kinds table (245) whose side is "W" (Ma) and all others (Wn), each
    // followed by ".", join the fixed lists; the lists are empty until they have been read.
    {"DOKOMA.NTX", "FIELD->KLIENT+DTOS(FIELD->DATA)", R"(FIELD->RODZAJ$"FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PM{GETDRDMALIST()}")"},
    {"DOKOMAN.NTX", "FIELD->KLIENT+DTOS(FIELD->DATA)", R"(FIELD->RODZAJ$"FA.KF.KW.IW.PP.NW.AW.BW.FW.RD.PF.PM{GETDRDMALIST()}".and.!EQ(FIELD->WARTOSC,FIELD->ROZLICZONE))"},
    {"DOKOWN.NTX", "FIELD->KLIENT+DTOS(FIELD->DATA)", R"(FIELD->RODZAJ$"FU.FO.DO.KD.KP.IP.PO.NO.AM.BM.FP.RF.PD.PW{GETDRDWNLIST()}")"},
    {"DOKOWNN.NTX", "FIELD->KLIENT+DTOS(FIELD->DATA)", R"(FIELD->RODZAJ$"FU.FO.DO.KD.KP.IP.PO.NO.AM.BM.FP.RF.PD.PW{GETDRDWNLIST()}".and.!EQ(FIELD->WARTOSC,FIELD->ROZLICZONE))"},
};
// The initial values read through the alias DOBR, so they depend on the alias in row 65 of
// kTables. N 13,0 has room for any number five bytes can hold: 256 to the fifth power is
// 1,099,511,627,776, which has 13 digits.
constexpr FieldRow kFields65[] = {
    {"DOKID", "C 5"},
    {"IDENT", "C 6"},
    {"RAPORTLP", "N 5,0"},
    {"DOKUMENT", "C 14"},
    {"ORYGINAL", "C 20"},
    {"ORYGDATA", "D"},
    {"KLIENT", "C 15"},
    {"RODZAJ", "C 2"},
    {"DATA", "D"},
    {"TERMIN", "D"},
    {"TRESC", "C 40"},
    {"NAZWA", "C 40"},
    {"WARTOSC", "N 17,2"},
    {"ROZLICZONE", "N 17,2"},
    {"WALUTA", "C 3", R"("ZLS")"},
    {"KURS", "N 15,8", "0.0001"},
    {"RODZOP", "C 2"},
    {"UZ_ZMIANA", "C 2"},
    {"UZ_EMISJA", "C 2"},
    {"UZ_ZAMYK", "C 2"},
    {"KSIE", "C 4"},
    {"KONTO_P", "C 13"},
    {"KONTO_4", "C 13"},
    {"DATA_WPL", "D"},
    {"DOKIDZAL", "C 5", "REPLICATE(CHR(0), 5)"},
    {"NDOKID", "N 13,0", "KONWERTID(DOBR->DOKID)"},
    {"NDOKIDZAL", "N 13,0", "KONWERTID(REPLICATE(CHR(0), 5))"},
    {"UMOWA", "C 14"},
    {"NRZAMOW", "C 15"},
    {"ZALICZKA", "N 17,2"},
    {"R_ODS", "C 1", R"(" ")"},
    {"D_CARGO", "C 5", R"("     ")"},
    {"KAUCJA_B", "N 17,2"},
};
constexpr IndexRow kIndexes64[] = {
    {"ID.NTX", "FIELD->DOKID"},
};
constexpr FieldRow kFields64[] = {
    {"DOKID", "C 5"},
};
constexpr IndexRow kIndexes66[] = {
    {"DOKOIDOD.NTX", "FIELD->DOKIDOD"},
    {"DOKOIDDO.NTX", "FIELD->DOKIDDO"},
    {"DOKOIDNO.NTX", "FIELD->DOKIDNOTY", "!EMPTY(FIELD->DOKIDNOTY)"},
    {"DOKIDODK.NTX", "DTOS(FIELD->DATA)+FIELD->DOKIDOD", R"(RODZAJ="K")"},
    {"DOKIDDOK.NTX", "DTOS(FIELD->DATA)+FIELD->DOKIDDO", R"(RODZAJ="K")"},
    {"DOKMPRAP.NTX", "FIELD->KOMPRAP+str(FIELD->KOMPRAPLP,5)", R"(RODZAJ="K")"},
};
// COMPARESTRU collects the fills in list order, so NDOKIDNOTY stays after DOKIDNOTY and KURS_ROZOD
// after KURSOD, the fields their expressions read.
constexpr FieldRow kFields66[] = {
    {"DOKIDOD", "C 5"},
    {"DOKIDDO", "C 5"},
    {"DATA", "D"},
    {"WARTOSC", "N 17,2"},
    {"WARTOSCDO", "N 17,2", "KURS_KURS(DZAP->WARTOSC, DZAP->KURSOD, DZAP->KURSDO)"},
    {"KURSOD", "N 15,8", "0.0001"},
    {"KURSDO", "N 15,8", "0.0001"},
    {"DOKIDNOTY", "C 5", "REPLICATE(CHR(0), 5)"},
    {"NRDOW", "C 6"},
    {"NR_POZ", "C 6"},
    {"RODZAJ", "C 1"},
    {"UZ_ZMIANA", "C 2"},
    {"RODZOP", "C 2"},
    {"ROZNICAKUR", "N 17,2", "0"},
    {"NDOKIDOD", "N 13,0", "KONWERTID(DZAP->DOKIDOD)"},
    {"NDOKIDDO", "N 13,0", "KONWERTID(DZAP->DOKIDDO)"},
    {"NDOKIDNOTY", "N 13,0", "KONWERTID(DZAP->DOKIDNOTY)"},
    {"KURS_ROZOD", "N 15,8", "DZAP->KURSOD"},
    {"KURS_ROZDO", "N 15,8", "DZAP->KURSDO"},
    {"KOMPRAP", "C 6"},
    {"KOMPRAPLP", "N 5,0"},
    {"DOKIDZAPL", "C 5", "REPLICATE(CHR(0), 5)"},
    {"NDOKIDZAPL", "N 13,0", "KONWERTID(REPLICATE(CHR(0), 5))"},
};
// The keys of RKASRAPO.NTX and RKASKASA.NTX equal the first ten characters of DOKORKAS.NTX and
// DOKOKASA.NTX in table 65, provided ODDATY and DATA fall in the same year. A report's key
// therefore finds its documents, and the paired keys must change together.
constexpr IndexRow kIndexes67[] = {
    {"RKASRAPO.NTX", "LEFT(DTOS(FIELD->ODDATY),4)+FIELD->IDENT"},
    {"RKASDATA.NTX", "LEFT(DTOS(FIELD->ODDATY),4)+LEFT(FIELD->IDENT,3)+DTOS(FIELD->ODDATY)"},
    {"RKASDATN.NTX", "LEFT(DTOS(FIELD->ODDATY),4)+LEFT(FIELD->IDENT,3)+DTOS(FIELD->ODDATY)", "EMPTY(FIELD->UZ_ZAMYK)"},
    {"RKASKASA.NTX", "LEFT(FIELD->IDENT,3)+LEFT(DTOS(FIELD->ODDATY),4)+RIGHT(FIELD->IDENT,3)"},
};
// IDENT has to stay six wide: the keys cut it into LEFT 3 and RIGHT 3, which together cover it
// exactly.
constexpr FieldRow kFields67[] = {
    {"IDENT", "C 6"},
    {"ODDATY", "D"},
    {"DODATY", "D"},
    {"BILANS", "N 17,2"},
    {"WINIEN", "N 17,2"},
    {"MA", "N 17,2"},
    {"BILANSS", "N 17,2"},
    {"WINIENS", "N 17,2"},
    {"MAS", "N 17,2"},
    {"UZ_ZAMYK", "C 2"},
    {"UZ_KSIE", "C 2"},
    {"DATA_K", "D"},
    {"DZIENNIK", "C 3"},
    {"KURS_WYPL", "N 16,8", "SETRKKURS()"},
};
// In character order + comes before -, so pay-ins precede pay-outs within each RODZAJ. A bank
// pay-out with RODZOP 12 has the key B-12.
constexpr IndexRow kIndexes68[] = {
    {"OPERKAS.NTX", "FIELD->RODZAJ+if(FIELD->CZYWPLATA,'+','-')+FIELD->RODZOP"},
};
constexpr FieldRow kFields68[] = {
    {"CZYBANK", "L"},
    {"CZYWPLATA", "L"},
    {"RODZAJ", "C 1", R"(IIF(FIELD->CZYBANK, "B", "K"))"},
    {"RODZOP", "C 2"},
    {"KONTO_P", "C 13"},
    {"KONTO_4", "C 13"},
    {"NAZWA", "C 30"},
};
// The STR widths equal the field widths, 6 and 4; a narrower one would turn large numbers into
// asterisks and make different rows share a key.
constexpr IndexRow kIndexes69[] = {
    {"DEKRETY.NTX", "FIELD->RODZDEKR+left(dtos(FIELD->DATA_DOW),4)+FIELD->NRDOW+STR(FIELD->NR_POZ,6)+STR(FIELD->KOL_POZ,4)"},
};
constexpr FieldRow kFields69[] = {
    {"RODZDEKR", "C 1"},
    {"NRDOW", "C 6"},
    {"KONTO", "C 13"},
    {"STR", "C 1"},
    {"WARTOSC", "N 17,2"},
    {"FAKTURA", "C 14"},
    {"TRESC", "C 30"},
    {"DATA_K", "D"},
    {"NR_UZYTK", "C 2"},
    {"DATA_DOW", "D"},
    {"DZIENNIK", "C 3"},
    {"DATA_OP", "D"},
    {"KONTO4", "C 13"},
    {"NR_POZ", "N 6,0"},
    {"KOL_POZ", "N 4,0"},
    {"RODZ_POZ", "C 1"},
    {"NAZWA", "C 40"},
};
constexpr IndexRow kIndexes245[] = {
    {"DERODR.NTX", "FIELD->RODZAJ+FIELD->STRONA"},
};
// RODZAJ is as wide as RODZAJ in DOKOBROT, whose DOKOMA and DOKOWN conditions take in these kinds.
// Changing a kind's STRONA changes which of those indexes its documents belong in.
constexpr FieldRow kFields245[] = {
    {"RODZAJ", "C 2"},
    {"NAZWA", "C 40"},
    {"STRONA", "C 1"},
    {"TRESC", "C 40"},
    {"KASA_BANK", "C 1"},
    {"OPERACJA", "C 2"},
};

// number, alias, file, data class, directory variable, default directory, indexes, fields
constexpr TableRow kTables[] = {
    {60, "ZA", "FAKTURYZ.DBF", "06_BA6", nullptr, nullptr, kIndexes60, kFields60},
    {58, "KA", "KASY.DBF", "06_KAS", nullptr, nullptr, kIndexes58, kFields58},
    {59, "OD", "ODSETKI.DBF", "06_BA6", nullptr, nullptr, kIndexes59, kFields59},
    {61, "RZ", "ROZLICZX.DBF", "06_BA6", nullptr, nullptr, kIndexes61, kFields61},
    {65, "DOBR", "DOKOBROT.DBF", "06_BA6", nullptr, nullptr, kIndexes65, kFields65},
    {64, "IDOBR", "IDOBROT.DBF", "06_BA6", nullptr, nullptr, kIndexes64, kFields64},
    {66, "DZAP", "DOKZAPLA.DBF", "06_BA6", nullptr, nullptr, kIndexes66, kFields66},
    {67, "RKASOWY", "RKASOWY.DBF", "06_BA6", nullptr, nullptr, kIndexes67, kFields67},
    {68, "OPK", "OPERKAS.DBF", "06_BA6", nullptr, nullptr, kIndexes68, kFields68},
    {69, "DEKR", "DEKRETY.DBF", "06_BA6", nullptr, nullptr, kIndexes69, kFields69},
    {245, "DEROD", "DEROD.DBF", "06_BA6", nullptr, nullptr, kIndexes245, kFields245},
};
// clang-format on

}  // namespace

// The result is a copy, so a caller may write resolved widths into it, as COMPARESTRU does, while
// the constant rows stay unchanged.
std::optional<TableDefinition> zaplatyDefinition(int number) { return definitionFrom(kTables, number); }

}  // namespace kvor
