// The suite's production tables (KV_PRODUKCJA): production orders, products, elements,
// technologies, repairs, plans, reports, calculations, machines and stations.  This program opens
// none of them.
#include "kvor/data/definition_rows.h"
#include "kvor/data/module_definitions.h"

namespace kvor {

namespace {

// clang-format off
constexpr IndexRow kIndexes180[] = {
    {"ZP1.NTX", "FIELD->NRZP"},
    {"ZP2.NTX", "FIELD->KLIENT+FIELD->NRZP"},
    {"ZP3.NTX", "FIELD->NRZP", "FIELD->STANR=='A'"},
};
// STANR is listed because the condition of ZP3.NTX, the third text of its row, reads it: only
// records with 'A' enter that index. The keys also need NRZP and KLIENT, which this list does not
// require, so the table has to bring them already.
constexpr FieldRow kFields180[] = {
    {"STANR", "C 1"},
    {"UZYTK", "C 2"},
};
// STR pads the number with leading spaces, so text order follows number order: 7 becomes "  7" and
// sorts before " 12", where a bare "7" would sort after "12".
constexpr IndexRow kIndexes181[] = {
    {"ZPP1.NTX", "FIELD->NRZP+str(FIELD->NRPOZ,3)"},
    {"ZPP2.NTX", "FIELD->SWW+FIELD->NRZP"},
};
// NRPOZ has three digits, as many as STR leaves it in ZPP1.NTX. Widen both together: STR returns
// asterisks for a number that does not fit, so 1000 and 1001 would get the same key part.
constexpr FieldRow kFields181[] = {
    {"NRZP", "C 8"},
    {"NRPOZ", "N 3,0"},
    {"KLIENT", "C 15"},
    {"TERMIN", "D"},
    {"CENASP", "N 17,2"},
    {"ILOSC_Z", "N 14,3"},
    {"ILOSC", "N 14,3"},
    {"STANR", "C 1"},
    {"UMOWA", "C 14"},
    {"NRTECH", "C 5"},
    {"NRZAMOW", "C 15"},
    {"MAGWG", "C 3"},
    {"UWAGI", "C 40"},
};
// A search matches a key from its left end, so the first two orders find NRSER only behind a known
// NRZP or KLIENT; KWYR3.NTX finds it alone.
constexpr IndexRow kIndexes182[] = {
    {"KWYR1.NTX", "FIELD->NRZP+FIELD->NRSER"},
    {"KWYR2.NTX", "FIELD->KLIENT+FIELD->NRSER"},
    {"KWYR3.NTX", "FIELD->NRSER"},
};
// NRZP fills eight characters, so NRSER starts at the ninth character of a KWYR1.NTX key. A search
// text must pad a shorter NRZP with spaces: "A1" needs six before NRSER follows.
constexpr FieldRow kFields182[] = {
    {"CE_CPZ", "N 13,2"},
    {"CENA_Z", "N 17,2"},
    {"CENA_S", "N 17,2"},
    {"CENA_R", "N 17,2"},
    {"CENA_P", "N 17,2"},
    {"NRZP", "C 8"},
    {"NRSER", "C 10"},
    {"ILOSC", "N 13,0"},
    {"OPIS", "M"},
    {"NRTECH", "C 5"},
};
// With the widths below the key has 10 + 2 + 8 = 20 characters; POZYCJA 3 stands as " 3" in
// characters 11 and 12.
constexpr IndexRow kIndexes27[] = {
    {"KWYRCZ.NTX", "FIELD->NRSER+str(FIELD->POZYCJA,2)+FIELD->SYMBOLCZ"},
};
// The width of an N field counts the decimal point: "N 4,2" ends at 9.99, "N 6,2" at 999.99, and
// "N 13,4" leaves eight digits before the point.
constexpr FieldRow kFields27[] = {
    {"NRSER", "C 10"},
    {"SYMBOLCZ", "C 8"},
    {"CPZ", "N 4,2"},
    {"CPZPB", "N 4,2"},
    {"RBG", "N 6,2"},
    {"RBGPB", "N 6,2"},
    {"ILOSC", "N 13,4"},
    {"ILOSCPB", "N 13,4"},
    {"JEDN", "C 6"},
    {"POZYCJA", "N 2,0"},
};
// EL2.NTX and EL3.NTX share the leading NRZP+NRSER and so select the same group of records; they
// differ in its order, by SWW and MAGW or by POZYCJA.
constexpr IndexRow kIndexes183[] = {
    {"EL1.NTX", "FIELD->NRSER+FIELD->SWW+FIELD->MAGW"},
    {"EL2.NTX", "FIELD->NRZP+FIELD->NRSER+FIELD->SWW+FIELD->MAGW"},
    {"EL3.NTX", "FIELD->NRZP+FIELD->NRSER+STR(FIELD->POZYCJA,3,0)"},
};
constexpr FieldRow kFields183[] = {
    {"RODZ", "C 1"},
    {"MAG1", "C 3"},
    {"NRZP", "C 8"},
    {"NRSER", "C 10"},
    {"ILOSC", "N 13,0"},
    {"RODZ", "C 2"},
    {"POZYCJA", "N 3,0"},
    {"WYRRW", "C 2"},
    {"JMT", "C 6"},
    {"PRZELJM", "N 9,4"},
};
// The row of GWAR.DBF has no field list, so KODGW must already be in the table for this key to
// work.
constexpr IndexRow kIndexes184[] = {
    {"GWAR1.NTX", "FIELD->KODGW"},
};
// The first three keys hold the same five fields in different orders, because the leading fields
// decide which group a partial search can find. RPW4.NTX only groups by RODZDOK, so many records
// may share one of its keys.
constexpr IndexRow kIndexes185[] = {
    {"RPW1.NTX", "FIELD->NRZP+FIELD->NRSER+FIELD->RODZDOK+FIELD->MAGAZYN+FIELD->SWW"},
    {"RPW2.NTX", "FIELD->NRSER+FIELD->RODZDOK+FIELD->NRZP+FIELD->MAGAZYN+FIELD->SWW"},
    {"RPW3.NTX", "FIELD->NRZP+FIELD->RODZDOK+FIELD->MAGAZYN+FIELD->SWW+FIELD->NRSER"},
    {"RPW4.NTX", "FIELD->RODZDOK"},
};
// Of the key fields only NRZP and NRSER are required here; RODZDOK, MAGAZYN and SWW have to be in
// the table already.
constexpr FieldRow kFields185[] = {
    {"RODZPOZ", "C 2"},
    {"MAG1", "C 3"},
    {"ILOSC", "N 13,0"},
    {"CENAEL", "N 17,2"},
    {"NRZP", "C 8"},
    {"DATA", "D"},
    {"NRSER", "C 10"},
    {"UWAGIN", "C 30"},
    {"NRRAP", "C 8"},
};
// NAPR4.NTX has the key of NAPR1.NTX but holds only records whose DATAODB is blank. A search that
// fails there does not prove that the record is missing from the table.
constexpr IndexRow kIndexes186[] = {
    {"NAPR1.NTX", "FIELD->NRSER+FIELD->NRNAP"},
    {"NAPR2.NTX", "FIELD->KLIENT+FIELD->NRSER+FIELD->NRNAP"},
    {"NAPR3.NTX", "FIELD->NRNAP"},
    {"NAPR4.NTX", "FIELD->NRSER+FIELD->NRNAP", "empty(FIELD->DATAODB)"},
};
// DATAODB must stay a field that empty() can test, since the condition of NAPR4.NTX depends on it;
// filling it in takes the record out of that index.
constexpr FieldRow kFields186[] = {
    {"CE_CPZ", "N 13,2"},
    {"CENA_N", "N 17,2"},
    {"NRSER", "C 10"},
    {"NRNAP", "C 8"},
    {"NRFAB", "C 15"},
    {"POLE1", "L"},
    {"POLE2", "L"},
    {"POLE3", "L"},
    {"POLE4", "C 50"},
    {"ZLECOS", "C 20"},
    {"DATAODB", "D"},
    {"SERWISANT", "C 3"},
    {"CENSP", "N 17,2"},
    {"WPISCEN", "C 2"},
    {"DATWYK", "D"},
};
// NRPOZ is joined without STR, so here it has to be a text field, unlike the numeric NRPOZ of
// ZPP.DBF. Text sorts by character: an unpadded "10" comes before "2".
constexpr IndexRow kIndexes187[] = {
    {"SNAPR1.NTX", "FIELD->NRSER+FIELD->NRNAP+FIELD->NRPOZ"},
    {"SNAPR2.NTX", "FIELD->NRNAP+FIELD->NRPOZ"},
};
constexpr FieldRow kFields187[] = {
    {"CENA_P", "N 17,2"},
    {"NRSER", "C 10"},
    {"ILOSC", "N 13,0"},
};
constexpr IndexRow kIndexes188[] = {
    {"RODZNAPR.NTX", "FIELD->RODZNAPR"},
};
// KONTO4 states its width as that of KONTOPRZEC instead of a number, which keeps the two alike;
// with the C 12 listed here that is 12. Renaming KONTOPRZEC means changing this text too.
constexpr FieldRow kFields188[] = {
    {"RODZDOK", "C 2"},
    {"RODZOP", "C 4"},
    {"KONTOPRZEC", "C 12"},
    {"PLATNOSC", "C 1"},
    {"RODZCENY", "C 1"},
    {"KONTO4", "C width of KONTOPRZEC"},
    {"UWAGI", "C 30"},
};
constexpr IndexRow kIndexes189[] = {
    {"TECHN1.NTX", "FIELD->SWW+FIELD->NRTECH"},
};
// The third text of a field row is an expression for its value, here the number 1 for WKP. NOTA is
// a memo, whose text a DBF table keeps in a separate file that must travel with it.
constexpr FieldRow kFields189[] = {
    {"ILOSC", "N 13,0"},
    {"NOTA", "M"},
    {"TECHDOM", "L"},
    {"WPIS", "C 2"},
    {"ZATW", "C 2"},
    {"WKP", "N 6,2", "1"},
    {"MAGWG", "C 3"},
    {"NRTECH", "C 5"},
};
// Both keys begin with SWW+NRTECH, the whole key of TECHN1.NTX, so the key of a TECHN.DBF record
// finds its rows here. That holds only while the two fields are equally wide in both tables.
constexpr IndexRow kIndexes190[] = {
    {"TECHNP1.NTX", "FIELD->SWW+FIELD->NRTECH+FIELD->SWWE+FIELD->NRTECHE"},
    {"TECHNP2.NTX", "FIELD->SWW+FIELD->NRTECH+STR(FIELD->POZYCJA,3,0)+FIELD->SWWE+FIELD->NRTECHE"},
};
// NRTECH and NRTECHE are both C 5, which keeps the parts of the two keys at fixed places. PRZELJM
// has four digits on each side of the point, up to 9999.9999.
constexpr FieldRow kFields190[] = {
    {"CPZ", "N 13,2"},
    {"ILOSC", "N 13,0"},
    {"POZYCJA", "N 3,0"},
    {"JMT", "C 6"},
    {"PRZELJM", "N 9,4"},
    {"WYRRW", "C 2"},
    {"NRTECH", "C 5"},
    {"NRTECHE", "C 5"},
};
// POZYCJA takes two places here and three in TECHNP2.NTX, following its own width in each table, N
// 2,0 and N 3,0.
constexpr IndexRow kIndexes26[] = {
    {"TECHNCZ.NTX", "FIELD->SWW+FIELD->NRTECH+STR(FIELD->POZYCJA,2)+FIELD->SYMBOLCZ"},
};
constexpr FieldRow kFields26[] = {
    {"NRTECH", "C 5"},
    {"SYMBOLCZ", "C 8"},
    {"ILOSC", "N 13,4"},
    {"CPZ", "N 4,2"},
    {"RBG", "N 6,2"},
    {"JEDN", "C 6"},
    {"POZYCJA", "N 2,0"},
};
constexpr IndexRow kIndexes191[] = {
    {"DZIAL.NTX", "FIELD->DZIAL"},
};
// DTOS writes a date as yyyymmdd, so text order is date order: within a year 0131 sorts before
// 0201, while day-first text would put 3101 after 0102. A blank date gives eight spaces and sorts
// first.
constexpr IndexRow kIndexes195[] = {
    {"PLAND.NTX", "DTOS(FIELD->DATAP)+FIELD->NRZLEC+FIELD->NRKAWY+FIELD->SYMBOL"},
    {"PLANZ.NTX", "FIELD->NRZLEC+FIELD->NRKAWY+FIELD->SYMBOL"},
    {"PLANS.NTX", "FIELD->SYMBOL+FIELD->NRZLEC+FIELD->NRKAWY"},
    {"PLANK.NTX", "FIELD->NRKAWY"},
    {"PLANR.NTX", "DTOS(FIELD->DATAR)"},
};
// DATAR is required because PLANR.NTX is built on it alone; DATAP, which leads PLAND.NTX, is not
// listed and has to exist already.
constexpr FieldRow kFields195[] = {
    {"MM", "L"},
    {"DATAR", "D"},
    {"GODZR", "N 5,2"},
    {"DATAZ", "D"},
    {"GODZZ", "N 5,2"},
    {"NRZAMOW", "C 15"},
    {"APSIONIE", "C 1"},
    {"TECH", "C 5"},
};
// RAPNNZ.NTX repeats the key of RAPN.NTX, and RAPNRO.NTX that of RAPNR.NTX, both without the
// records whose BLOKADA is 'T' (# means not equal). A blank BLOKADA therefore stays in. When a
// full key changes, its filtered twin should change with it.
constexpr IndexRow kIndexes196[] = {
    {"RAPN.NTX", "FIELD->NRRAP"},
    {"RAPNR.NTX", "FIELD->NRZLEC+FIELD->NRKAWY+FIELD->NRRAP"},
    {"RAPND.NTX", "DTOS(FIELD->DATAR)+FIELD->NRZLEC+FIELD->NRRAP"},
    {"RAPNS.NTX", "FIELD->NRKAWY+FIELD->NRRAP"},
    {"RAPNNZ.NTX", "FIELD->NRRAP", "FIELD->BLOKADA#'T'"},
    {"RAPNRO.NTX", "FIELD->NRZLEC+FIELD->NRKAWY+FIELD->NRRAP", "FIELD->BLOKADA#'T'"},
};
// BLOKADA is not listed although two index conditions read it, so the table has to bring it.
constexpr FieldRow kFields196[] = {
    {"NRZLEC", "C 8"},
    {"SWW", "C 6"},
    {"NRZAMOW", "C 15"},
    {"MAGWG", "C 3"},
    {"APSIONIE", "C 1"},
};
constexpr IndexRow kIndexes197[] = {
    {"RAPB.NTX", "FIELD->NRRAP+FIELD->NRPOZ"},
};
// NRPOZ is text here, as no STR stands around it. RAPMD.NTX orders by date alone and says nothing
// about the order within one day.
constexpr IndexRow kIndexes198[] = {
    {"RAPM.NTX", "FIELD->NRRAP+FIELD->NRPOZ"},
    {"RAPMD.NTX", "DTOS(FIELD->DATA)"},
};
constexpr FieldRow kFields198[] = {
    {"DATA", "D"},
    {"NRDOK", "C 10"},
};
// The two orders differ only in SYMBOL against NAZWA. NAZWA is not put through UPPER, so capitals
// and small letters sort apart and a search text must match their case.
constexpr IndexRow kIndexes199[] = {
    {"RAPP.NTX", "FIELD->NRRAP+FIELD->SYMBOL+FIELD->NRMAG+FIELD->NRDOK"},
    {"RAPPN.NTX", "FIELD->NRRAP+FIELD->NAZWA+FIELD->NRMAG+FIELD->NRDOK"},
};
// The quotes belong inside the raw literal: the third text is an expression, and without them RW
// would be read as a name instead of a text. NAZWA takes 80 characters of each RAPPN.NTX key.
constexpr FieldRow kFields199[] = {
    {"POZYCJA", "C 4"},
    {"TYPDOK", "C 2", R"("RW")"},
    {"NRDOK", "C 10"},
    {"WYRRW", "C 2"},
    {"NAZWA", "C 80"},
    {"PRZEL_JM", "N 9,4"},
};
constexpr IndexRow kIndexes208[] = {
    {"RAPO.NTX", "FIELD->NRRAP+FIELD->SYMBOL"},
};
constexpr FieldRow kFields208[] = {
    {"NRDOK", "C 10"},
};
constexpr IndexRow kIndexes209[] = {
    {"RAPE.NTX", "FIELD->NRRAP+FIELD->SYMBOL"},
};
// The same two parts in both orders: WKALKN.NTX lists the dates of one NRKALK, WKALKD.NTX the
// NRKALK values of one date or a run of dates.
constexpr IndexRow kIndexes204[] = {
    {"WKALKN.NTX", "FIELD->NRKALK+DTOS(FIELD->DATAK)"},
    {"WKALKD.NTX", "DTOS(FIELD->DATAK)+FIELD->NRKALK"},
};
constexpr FieldRow kFields204[] = {
    {"NRZP", "C 8"},
    {"KOSZTP", "N 17,2"},
};
constexpr IndexRow kIndexes205[] = {
    {"WKALKPW.NTX", "FIELD->NRKALK+FIELD->SYMBOL"},
};
constexpr FieldRow kFields205[] = {
    {"NRZP", "C 8"},
    {"TECH", "C 5"},
};
// WKALKPW, WKALKPS and WKALKPZ use the same key expression on three separate tables, so one NRKALK
// finds its rows in each of them.
constexpr IndexRow kIndexes206[] = {
    {"WKALKPS.NTX", "FIELD->NRKALK+FIELD->SYMBOL"},
};
constexpr IndexRow kIndexes207[] = {
    {"WKALKPZ.NTX", "FIELD->NRKALK+FIELD->SYMBOL"},
};
constexpr FieldRow kFields207[] = {
    {"DATA", "D"},
};
// With the date in front KOSZTYD.NTX serves a span of dates; KOSZTYT.NTX keeps one TYPKOSZT and
// GRUPA together, in date order.
constexpr IndexRow kIndexes201[] = {
    {"KOSZTYD.NTX", "DTOS(FIELD->DATA)+FIELD->TYPKOSZT+FIELD->GRUPA"},
    {"KOSZTYT.NTX", "FIELD->TYPKOSZT+FIELD->GRUPA+DTOS(FIELD->DATA)"},
};
constexpr FieldRow kFields201[] = {
    {"WSKAZNIK", "N 9,2"},
    {"KOSZTMIE", "N 9,2"},
    {"ILOSCW", "N 13,3"},
    {"ILOSCWKP", "N 13,3"},
    {"JWKP", "N 9,2"},
};
constexpr IndexRow kIndexes202[] = {
    {"TYPYKOSZ.NTX", "FIELD->TYPKOSZT"},
};
constexpr IndexRow kIndexes203[] = {
    {"GRUPYSUR.NTX", "FIELD->GRUPA"},
};
constexpr IndexRow kIndexes192[] = {
    {"KOMK.NTX", "FIELD->KOD+FIELD->NAZWISKO"},
    {"KOMN.NTX", "FIELD->NAZWISKO+FIELD->KOD"},
};
constexpr IndexRow kIndexes193[] = {
    {"STAN.NTX", "FIELD->KOD"},
};
constexpr IndexRow kIndexes194[] = {
    {"RODZPEL.NTX", "FIELD->RODZPOZ"},
};
// RODZPOZ is the whole key of RODZPEL.NTX, two characters. KONTO4 again borrows its width from
// KONTOPRZEC.
constexpr FieldRow kFields194[] = {
    {"RODZPOZ", "C 2"},
    {"RODZDOK", "C 2"},
    {"RODZOP", "C 4"},
    {"KONTOPRZEC", "C 12"},
    {"WKOSZTPR", "C 1"},
    {"RODZCENY", "C 1"},
    {"UWAGI", "C 25"},
    {"NRRAP", "C 8"},
    {"KONTO4", "C width of KONTOPRZEC"},
};
constexpr IndexRow kIndexes109[] = {
    {"WKALKCZ.NTX", "FIELD->NRKALK+FIELD->SYMBOLCZ"},
};
// The key of WKALKCZ.NTX is 7 + 8 = 15 characters, so a search for one NRKALK compares the first
// seven.
constexpr FieldRow kFields109[] = {
    {"NRKALK", "C 7"},
    {"SYMBOLCZ", "C 8"},
    {"RBG", "N 8,2"},
    {"ILOSC", "N 13,4"},
    {"JEDN", "C 6"},
    {"STAWKA", "N 6,2"},
};
constexpr IndexRow kIndexes220[] = {
    {"MASZYNYR.NTX", "FIELD->NREWIDM"},
    {"MASZYNYA.NTX", "FIELD->NAZWA"},
    {"MASZYNYF.NTX", "FIELD->NRFAB"},
};
// Every field that the three MASZYNY indexes use is listed, so a table created from this list
// alone can be indexed.
constexpr FieldRow kFields220[] = {
    {"NREWIDM", "C 6"},
    {"NAZWA", "C 40"},
    {"NRFAB", "C 20"},
    {"GPRACMA", "N 5,2"},
    {"DATAN", "D"},
    {"DATAZ", "D"},
    {"OPIS", "M"},
};
constexpr IndexRow kIndexes221[] = {
    {"STANOWR.NTX", "FIELD->NRSTAN"},
    {"STANOWN.NTX", "FIELD->NAZWA"},
};
constexpr FieldRow kFields221[] = {
    {"NRSTAN", "C 6"},
    {"NAZWA", "C 40"},
    {"OPIS", "M"},
};
constexpr IndexRow kIndexes222[] = {
    {"STANOWPR.NTX", "FIELD->NRSTAN+STR(FIELD->LP,2)+NREWIDM"},
    {"STANOWPS.NTX", "FIELD->SYMBOL"},
    {"STANOWPM.NTX", "FIELD->NREWIDM+FIELD->NRSTAN"},
    {"STANOWPP.NTX", "FIELD->NREWID+FIELD->NRSTAN"},
};
// LP has two digits to match STR(FIELD->LP,2) in STANOWPR.NTX: 3 becomes " 3" and stays ahead of
// 12.
constexpr FieldRow kFields222[] = {
    {"NRSTAN", "C 6"},
    {"LP", "N 2,0"},
    {"NREWID", "C 6"},
    {"NREWIDM", "C 6"},
    {"SYMBOL", "C 8"},
};
constexpr IndexRow kIndexes223[] = {
    {"TECHNSP.NTX", "FIELD->SWW+FIELD->NRTECH+STR(FIELD->KOLEJNOSC,2)"},
    {"TECHNSX.NTX", "FIELD->SWW+FIELD->NRTECH+FIELD->NRSTAN"},
};
// The key of TECHNSP.NTX has 6 + 5 + 2 = 13 characters: SWW "AB1234", NRTECH "00001" and KOLEJNOSC
// 7 give "AB123400001 7".
constexpr FieldRow kFields223[] = {
    {"NRTECH", "C 5"},
    {"SWW", "C 6"},
    {"KOLEJNOSC", "N 2,0"},
    {"NRSTAN", "C 6"},
    {"CZASPRACY", "N 6,2"},
};
constexpr IndexRow kIndexes234[] = {
    {"WYR.NTX", "FIELD->KOD"},
};
// KOD alone is the key of WYR.NTX, so a search text has two characters at most.
constexpr FieldRow kFields234[] = {
    {"KOD", "C 2"},
    {"OPIS", "C 20"},
};

// number, alias, file, data class, directory variable, default directory, indexes, fields
constexpr TableRow kTables[] = {
    {180, "ZP", "ZP.DBF", "13_BA1", "DIRZP", R"(\QZ\SPP\)", kIndexes180, kFields180},
    {181, "ZPP", "ZPP.DBF", "13_BA1", "DIRZP", R"(\QZ\SPP\)", kIndexes181, kFields181},
    {182, "KW", "KWYR.DBF", "13_BA1", "DIRKW", R"(\QZ\SPP\)", kIndexes182, kFields182},
    {27, "KWYRCZ", "KWYRCZ.DBF", "13_BA1", "DIRKW", R"(\QZ\SPP\)", kIndexes27, kFields27},
    {183, "EL", "EL.DBF", "13_BA1", "DIREL", R"(\QZ\SPP\)", kIndexes183, kFields183},
    {184, "GW", "GWAR.DBF", "13_BA1", "DIRGW", R"(\QZ\SPP\)", kIndexes184, {}},
    {185, "RP", "RPW.DBF", "13_BA1", "DIRRP", R"(\QZ\SPP\)", kIndexes185, kFields185},
    {186, "NA", "NAPR.DBF", "13_BA4", "DIRNA", R"(\QZ\SPP\)", kIndexes186, kFields186},
    {187, "SNA", "SNAPR.DBF", "13_BA4", "DIRNA", R"(\QZ\SPP\)", kIndexes187, kFields187},
    {188, "RNA", "RODZNAPR.DBF", "13_BA4", "DIRRNA", R"(\QZ\SPP\)", kIndexes188, kFields188},
    {189, "TE", "TECHN.DBF", "13_BA1", "DIRTE", R"(\QZ\SPP\)", kIndexes189, kFields189},
    {190, "TEP", "TECHNP.DBF", "13_BA1", "DIRTEP", R"(\QZ\SPP\)", kIndexes190, kFields190},
    {26, "TECZ", "TECHNCZ.DBF", "13_BA1", "DIRTEP", R"(\QZ\SPP\)", kIndexes26, kFields26},
    {191, "DZ", "DZIAL.DBF", "13_BA1", "DIRDZ", R"(\QZ\SPP\)", kIndexes191, {}},
    {195, "PLAN", "PLAN.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes195, kFields195},
    {196, "PRORAP", "RAPN.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes196, kFields196},
    {197, "PRORAPB", "RAPB.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes197, {}},
    {198, "PRORAPM", "RAPM.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes198, kFields198},
    {199, "PRORAPS", "RAPP.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes199, kFields199},
    {208, "PRORAPO", "RAPO.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes208, kFields208},
    {209, "PRORAPE", "RAPE.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes209, {}},
    {204, "WKALK", "WKALK.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes204, kFields204},
    {205, "WKALKW", "WKALKPW.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes205, kFields205},
    {206, "WKALKS", "WKALKPS.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes206, {}},
    {207, "WKALKZ", "WKALKPZ.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes207, kFields207},
    {201, "KOSZTY", "KOSZTYP.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes201, kFields201},
    {202, "TYPYKO", "TYPYKOSZ.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes202, {}},
    {203, "GRUPYSU", "GRUPYSUR.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes203, {}},
    {192, "KOM", "KOM.DBF", "13_BA4", "DIRNA", R"(\QZ\SPP\)", kIndexes192, {}},
    {193, "STN", "STAN.DBF", "13_BA4", "DIRSTN", R"(\QZ\SPP\)", kIndexes193, {}},
    {194, "RPL", "RODZPEL.DBF", "13_BA4", "DIRRPL", R"(\QZ\SPP\)", kIndexes194, kFields194},
    {109, "WKALKCZ", "WKALKCZ.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes109, kFields109},
    {220, "MA", "MASZYNY.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes220, kFields220},
    {221, "ST", "STANOW.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes221, kFields221},
    {222, "STP", "STANOWP.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes222, kFields222},
    {223, "TESP", "TECHNSP.DBF", "13_BA1", "DIRPLAN", R"(\QZ\SPP\)", kIndexes223, kFields223},
    {234, "WYR", "WYR.DBF", "13_BA1", "DIRWYR", R"(\QZ\SPP\)", kIndexes234, kFields234},
};
// clang-format on

}  // namespace

// The rows are not in number order (27 stands between 182 and 183), so a table is picked by its
// number, never by its position in kTables.
std::optional<TableDefinition> produkcjaDefinition(int number) { return definitionFrom(kTables, number); }

}  // namespace kvor
