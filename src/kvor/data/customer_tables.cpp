// The suite's customer tables (KV_KLIENCI): customers and their kinds, conversations, history,
// prices, discounts, promotions, limits, complaints, contact persons, teams, countries and postal
// codes.  This program opens only the customers (33), for the address picker.
#include "kvor/data/definition_rows.h"
#include "kvor/data/module_definitions.h"

namespace kvor {

namespace {

// clang-format off
constexpr IndexRow kIndexes33[] = {
    {"KLIENCIK.NTX", "FIELD->KLIENT"},
    {"KLIENCIM.NTX", "FIELD->MIASTO+FIELD->KLIENT"},
    {"KLDOSTAW.NTX", "FIELD->KLIENT", "FIELD->DOSTAWCA"},
    {"KLODBIOR.NTX", "FIELD->KLIENT", "FIELD->ODBIORCA"},
    {"KLRODZAJ.NTX", "FIELD->KLRODZAJ+FIELD->KLIENT", "!EMPTY(FIELD->KLRODZAJ)"},
    {"KLNIP.NTX", "FIELD->NIP"},
    {"KLNRKONT.NTX", "FIELD->NUMER_K"},
    {"KLIROZR.NTX", "FIELD->KLIENT", "FIELD->DOROZRACH"},
    {"KLFILIE.NTX", "FIELD->CENTRALA+FIELD->TEAM+FIELD->KLIENT", "!EMPTY(FIELD->CENTRALA)"},
    {"KLOPIEKUN.NTX", "FIELD->TEAM+FIELD->KLIENT"},
    {"KLNRRB1.NTX", "cyfry(FIELD->NRRACHBANK)"},
};
// Each row gives a name, a type with its width and, where needed, an expression for the initial
// value. "N 17,2" is 17 characters in all: 14 whole digits, the point and 2 decimals. The third
// entry is evaluated, so a text constant carries its own quotes, as "POLSKA" does, while DNDLUGK
// starts from another field, DNDLUG. The list is not the whole record: the keys above also use
// KLIENT and MIASTO, which it does not name.
constexpr FieldRow kFields33[] = {
    {"PESEL", "C 11"},
    {"REGON", "C 9"},
    {"NIP", "C 14"},
    {"ROZRACH", "C 1"},
    {"UWAGI", "C 30"},
    {"NUMER_K", "C 13"},
    {"KREDYTNA", "N 17,2"},
    {"KREDYTZO", "N 17,2"},
    {"DOSTAWCA", "L"},
    {"ODBIORCA", "L"},
    {"KLRODZAJ", "C 1"},
    {"TELEFON", "C 40"},
    {"NRRACHBANK", "C 80", "SEEKACCOUNT(FIELD->KONTO)[1]"},
    {"KONTO", "C 80"},
    {"KOD_RAB", "C 2"},
    {"BEZFAK", "C 1"},
    {"GMINA", "C 20"},
    {"POWIAT", "C 30"},
    {"TELEX", "C 50"},
    {"WWW", "C 40"},
    {"OSWODB", "L"},
    {"OSWDATA", "D"},
    {"OSWDATADO", "D"},
    {"PFRON", "L"},
    {"PFRDATA", "D"},
    {"PFRDATADO", "D"},
    {"PCHRON", "L"},
    {"FORMAZAP", "C 3"},
    {"DOROZRACH", "L", ".T."},
    {"CENTRALA", "C 15"},
    {"TEAM", "C 10"},
    {"AW_KODPOCZ", "C 10"},
    {"AW_MIASTO", "C 20"},
    {"AW_ULICA", "C 50"},
    {"KRAJ", "C 20", R"("POLSKA")"},
    {"WALUTA", "C 3", "WALKL()"},
    {"UWAGI_SK", "C 53"},
    {"DNDLUG", "N 3,0"},
    {"UE_KRAJ", "C 2"},
    {"DNDLUGK", "N 3,0", "FIELD->DNDLUG"},
    {"DATAPOCZ", "D"},
    {"ZGODA", "L"},
    {"NR_UZYTK1", "C 2"},
    {"CENANAWZ", "L", ".T."},
    {"RODZCENY", "C 1"},
    {"BANKFA", "C 3"},
    {"FORMFA", "C 12"},
    {"NKOPIE", "N 2,0"},
    {"KONC1OD", "D"},
    {"KONC1DO", "D"},
    {"KONC2OD", "D"},
    {"KONC2DO", "D"},
    {"KONC3OD", "D"},
    {"KONC3DO", "D"},
    {"KONC4OD", "D"},
    {"KONC4DO", "D"},
    {"ILN", "C 13"},
    {"SPRZAM", "C 1"},
    {"DOD", "C 1"},
    {"OPKWP", "C 2"},
    {"OPKWY", "C 2"},
    {"OPBWP", "C 2"},
    {"OPBWY", "C 2"},
    {"RODZFA", "C 2"},
    {"RODZDO", "C 2"},
    {"CENAPOD", "C 1", R"("T")"},
    {"EXPORT", "C 1", R"("N")"},
    {"CENAM", "N 2,0", "0"},
    {"FAKELOD", "D"},
    {"FAKELDO", "D"},
    {"DOAKCW", "L"},
    {"ZWAKCW", "C 1"},
    {"NAZWA1", "C 45"},
    {"NAZWA2", "C 45"},
    {"NAZWA3", "C 45"},
};
// No conditions here, so both orders hold every record, one sorted by the code and one by the
// name.
constexpr IndexRow kIndexes63[] = {
    {"KLRRODZA.NTX", "FIELD->KLRODZAJ"},
    {"KLRNAZWA.NTX", "FIELD->NAZWA"},
};
// KLRODZAJ has the same single character as in table 33, whose KLRODZAJ.NTX key begins with it; a
// different width here would break matching between the two.
constexpr FieldRow kFields63[] = {
    {"KLRODZAJ", "C 1"},
    {"NAZWA", "C 10"},
};
// DTOS turns the date into year, month and day digits, so text order is date order within a
// customer: 20240305 comes before 20241201. KLIENT keeps its trailing blanks in the key, and a
// seek for customer and date must pad it in the same way.
constexpr IndexRow kIndexes34[] = {
    {"ROZMOW1.NTX", "FIELD->KLIENT+DTOS(FIELD->DATA)"},
};
// KLIENT and DATA, which the key needs, are not named here; the list covers only part of the
// record.
constexpr FieldRow kFields34[] = {
    {"NAZWISKO", "C 30"},
    {"NR_UZYTK", "C 2"},
    {"ZMIENIL", "C 2"},
};
// DESCEND reverses the order of the date part, so a customer's newest entry comes first. A seek
// for a given day must pass its date through DESCEND(DTOS()) too, or it will not match.
constexpr IndexRow kIndexes35[] = {
    {"HISTOR1.NTX", "FIELD->KLIENT+DESCEND(DTOS(FIELD->DATA))"},
};
constexpr FieldRow kFields35[] = {
    {"NAZWISKO", "C 30"},
    {"NR_UZYTK", "C 2"},
    {"ZMIENIL", "C 2"},
};
// This table has a key but no field list; its row in kTables passes an empty one.
constexpr IndexRow kIndexes50[] = {
    {"BRANZE.NTX", "FIELD->BRANZA"},
};
// The same pair both ways round: the first order groups the rows of one customer, the second the
// rows of one SWW. A seek on the leading part alone reaches the first row of its group.
constexpr IndexRow kIndexes51[] = {
    {"KC_KLIK.NTX", "FIELD->KLIENT+FIELD->SWW"},
    {"KC_KLII.NTX", "FIELD->SWW+FIELD->KLIENT"},
};
// A new row starts in ZLS with a KURS of 0.0001, which the 8 decimals hold as 0.00010000.
constexpr FieldRow kFields51[] = {
    {"WALUTA", "C 3", R"("ZLS")"},
    {"KURS", "N 15,8", "0.0001"},
    {"CENA", "N 17,2"},
    {"SIGP", "C 25"},
    {"NAZWA", "C 40"},
    {"TERMIN", "N 3,0"},
};
// Mirrored orders as in table 51, with INDEKS in place of SWW.
constexpr IndexRow kIndexes216[] = {
    {"KL_CENK.NTX", "FIELD->KLIENT+FIELD->INDEKS"},
    {"KL_CENI.NTX", "FIELD->INDEKS+FIELD->KLIENT"},
};
// KLIENT takes 15 characters and INDEKS 5, so both keys are 20 long. Changing either width moves
// the second part of a key and calls for rebuilt indexes.
constexpr FieldRow kFields216[] = {
    {"WALUTA", "C 3"},
    {"KLIENT", "C 15"},
    {"INDEKS", "C 5"},
    {"CENA", "N 17,2"},
    {"INDEKS_KL", "C 12"},
};
// Only INDEKS is in the key, not INDEKS_DO, so a seek cannot find a row by the latter.
constexpr IndexRow kIndexes28[] = {
    {"KL_RABK.NTX", "FIELD->KLIENT+FIELD->INDEKS"},
};
// Each of the five CENA fields with an initial value takes RABAT when RABKL gives true for its
// number, otherwise 0. With RABAT at 5.00 and only RABKL(2) true, CENAHB starts at 5.00 and the
// other four at 0. The numbers skip 5: CENAM asks for 6.
constexpr FieldRow kFields28[] = {
    {"KLIENT", "C 15"},
    {"INDEKS", "C 5"},
    {"INDEKS_DO", "C 5"},
    {"CENA0", "C 1"},
    {"CENAZA", "N 6,2", "IIF(RABKL(1), FIELD->RABAT, 0)"},
    {"CENAHB", "N 6,2", "IIF(RABKL(2), FIELD->RABAT, 0)"},
    {"CENAH", "N 6,2", "IIF(RABKL(3), FIELD->RABAT, 0)"},
    {"CENAD", "N 6,2", "IIF(RABKL(4), FIELD->RABAT, 0)"},
    {"CENAM", "N 6,2", "IIF(RABKL(6), FIELD->RABAT, 0)"},
};
// One order by symbol, one by first day and one by last day. An empty date gives eight blanks,
// which sort before any real date, so promotions without a DATA_DO stand at the top of PROMD2.
constexpr IndexRow kIndexes238[] = {
    {"PROM.NTX", "FIELD->SYMBOL"},
    {"PROMD1.NTX", "DTOS(FIELD->DATA_OD)"},
    {"PROMD2.NTX", "DTOS(FIELD->DATA_DO)"},
};
// SYMBOL is 15 characters here and in tables 239 and 240, whose keys begin with it; the three
// widths have to stay equal.
constexpr FieldRow kFields238[] = {
    {"SYMBOL", "C 15"},
    {"NAZWA", "C 50"},
    {"WALUTA", "C 3"},
    {"DATA_OD", "D"},
    {"DATA_DO", "D"},
    {"UWAGI", "C 50"},
    {"TYP", "C 1"},
    {"ILOSCTAK", "L"},
    {"MAGAZYN", "C 3"},
    {"RODZFA", "C 2"},
};
// The conditions split the rows: PROM_KLB holds those without a KLIENT, PROM_KLK those without a
// BRANZA. A row with both filled is in neither and is reached only through PROM_KL, while a row
// with both empty is in all three.
constexpr IndexRow kIndexes239[] = {
    {"PROM_KLB.NTX", "FIELD->SYMBOL+FIELD->BRANZA", "empty(FIELD->KLIENT)"},
    {"PROM_KLK.NTX", "FIELD->SYMBOL+FIELD->KLIENT", "empty(FIELD->BRANZA)"},
    {"PROM_KL.NTX", "FIELD->KLIENT+FIELD->BRANZA+DTOS(FIELD->DATA_DO)"},
};
// DATA_DO is held here as well as in table 238, which lets PROM_KL end with it without reading the
// other table.
constexpr FieldRow kFields239[] = {
    {"SYMBOL", "C 15"},
    {"BRANZA", "C 2"},
    {"KLIENT", "C 15"},
    {"DATA_DO", "D"},
};
// The same split as in table 239, by RODZT and INDEKS: a row with both filled appears only in
// PROM_KC.
constexpr IndexRow kIndexes240[] = {
    {"PROM_KCR.NTX", "FIELD->SYMBOL+FIELD->RODZT", "empty(FIELD->INDEKS)"},
    {"PROM_KCI.NTX", "FIELD->SYMBOL+FIELD->INDEKS", "empty(FIELD->RODZT )"},
    {"PROM_KC.NTX", "FIELD->INDEKS+FIELD->RODZT"},
};
// INDEKS has 10 characters here but 5 in tables 216 and 28, so a value taken from those must be
// padded with five blanks to fill the key part. The N 6,2 fields hold up to 999.99.
constexpr FieldRow kFields240[] = {
    {"SYMBOL", "C 15"},
    {"RODZT", "C 10"},
    {"INDEKS", "C 10"},
    {"ILOSC", "N 13,0"},
    {"CENAPR", "N 17,2"},
    {"CENAZA", "N 6,2"},
    {"CENAHB", "N 6,2"},
    {"CENAH", "N 6,2"},
    {"CENAD", "N 6,2"},
    {"CENAM", "N 6,2"},
    {"RODZCENY", "C 1"},
    {"INDEKS_KL", "C 12"},
};
constexpr IndexRow kIndexes214[] = {
    {"KRABATK.NTX", "FIELD->KOD"},
};
// PROCENT keeps a single decimal, so 12.5 fits exactly and finer values do not.
constexpr FieldRow kFields214[] = {
    {"KOD", "C 2"},
    {"PROCENT", "N 5,1"},
    {"OPIS", "C 30"},
    {"WSK", "C 1", R"("N")"},
};
// The key is 1 + 15 + 3 characters. A seek on the first 16 finds a customer's first row whatever
// its FORMAZAP.
constexpr IndexRow kIndexes29[] = {
    {"KLIMIT.NTX", "FIELD->KIERUNEK+FIELD->KLIENT+FIELD->FORMAZAP"},
};
constexpr FieldRow kFields29[] = {
    {"KIERUNEK", "C 1", R"("N")"},
    {"KLIENT", "C 15"},
    {"FORMAZAP", "C 3"},
    {"LIMIT", "N 17,2"},
    {"DNZWLOKI", "N 3,0"},
};
// All three start with KIERUNEK and KLIENT and end with the date; the last two put FAKTURA or
// UMOWA between, so rows of one document stand together in date order.
constexpr IndexRow kIndexes55[] = {
    {"REKLAMD.NTX", "FIELD->KIERUNEK+FIELD->KLIENT+DTOS(FIELD->DATA)"},
    {"REKLAMF.NTX", "FIELD->KIERUNEK+FIELD->KLIENT+FIELD->FAKTURA+DTOS(FIELD->DATA)"},
    {"REKLAMU.NTX", "FIELD->KIERUNEK+FIELD->KLIENT+FIELD->UMOWA+DTOS(FIELD->DATA)"},
};
// TRESC is a memo, whose text lies in a separate file beside the DBF; copying or replacing the
// table means handling both.
constexpr FieldRow kFields55[] = {
    {"KIERUNEK", "C 1", R"("N")"},
    {"KLIENT", "C 15"},
    {"FAKTURA", "C 14"},
    {"UMOWA", "C 14"},
    {"DATA", "D"},
    {"SYMB", "C 3"},
    {"SKROT", "C 40"},
    {"TRESC", "M"},
    {"NR_UZYTK", "C 2"},
    {"ZMIENIL", "C 2"},
};
// The name is upper-cased in the key only, so text to seek must be upper-cased first, while the
// field keeps its spelling.
constexpr IndexRow kIndexes17[] = {
    {"KLOSOBY.NTX", "FIELD->KLIENT+upper(FIELD->NAZWISKO)"},
};
constexpr FieldRow kFields17[] = {
    {"KLIENT", "C 15"},
    {"NAZWISKO", "C 30"},
    {"STANOW", "C 15"},
    {"UWAGI", "C 30"},
    {"TELEFON", "C 40"},
    {"TELEX", "C 50"},
    {"TEMAT", "C 15"},
};
// Both directions of one pairing: the users of a team, and the teams of a user.
constexpr IndexRow kIndexes19[] = {
    {"KLTEAM.NTX", "FIELD->TEAM+FIELD->NR_UZYTK"},
    {"KLTEAMU.NTX", "FIELD->NR_UZYTK+FIELD->TEAM"},
};
constexpr FieldRow kFields19[] = {
    {"TEAM", "C 10"},
    {"NR_UZYTK", "C 2"},
    {"PROCENT", "N 5,2"},
};
constexpr IndexRow kIndexes225[] = {
    {"KRAJP.NTX", "FIELD->KODKRAJU"},
};
constexpr FieldRow kFields225[] = {
    {"KODKRAJU", "C 2"},
    {"OPIS", "C 30"},
};
// The town follows the code, so several towns sharing one code stay distinct and sorted.
constexpr IndexRow kIndexes244[] = {
    {"KODP.NTX", "FIELD->KOD_POCZ+FIELD->MIASTO"},
};
// These widths equal those of AW_KODPOCZ and AW_MIASTO in table 33, so a code and town copied
// there are not cut.
constexpr FieldRow kFields244[] = {
    {"KOD_POCZ", "C 10"},
    {"MIASTO", "C 20"},
};

// number, alias, file, data class, directory variable, default directory, indexes, fields
constexpr TableRow kTables[] = {
    {33, "KL", "KLIENCI.DBF", "04_BA0", nullptr, nullptr, kIndexes33, kFields33},
    {63, "KLR", "KLRODZAJ.DBF", "04_BA0", nullptr, nullptr, kIndexes63, kFields63},
    {34, "RO", "ROZMOW1.DBF", "04_BA1", nullptr, nullptr, kIndexes34, kFields34},
    {35, "HI", "HISTOR1.DBF", "04_BA1", nullptr, nullptr, kIndexes35, kFields35},
    {50, "BRANZE", "BRANZE.DBF", "08_KBR", nullptr, nullptr, kIndexes50, {}},
    {51, "KC_KLI", "KC_KLI.DBF", "06_DO1", nullptr, nullptr, kIndexes51, kFields51},
    {216, "KL_CEN", "KL_CEN.DBF", "06_DO1", nullptr, nullptr, kIndexes216, kFields216},
    {28, "KL_RAB", "KL_RAB.DBF", "06_DO1", nullptr, nullptr, kIndexes28, kFields28},
    {238, "PROM", "PROMOCJE.DBF", "06_DO1", nullptr, nullptr, kIndexes238, kFields238},
    {239, "PROMK", "PROM_KL.DBF", "06_DO1", nullptr, nullptr, kIndexes239, kFields239},
    {240, "PROMP", "PROM_KC.DBF", "06_DO1", nullptr, nullptr, kIndexes240, kFields240},
    {214, "KRABATK", "KRABATK.DBF", "04_BA0", nullptr, nullptr, kIndexes214, kFields214},
    {29, "KLIMIT", "KLIMIT.DBF", "06_DO1", nullptr, nullptr, kIndexes29, kFields29},
    {55, "REKLAM", "REKLAM.DBF", "04_BA1", nullptr, nullptr, kIndexes55, kFields55},
    {17, "KLOS", "KLOSOBY.DBF", "04_BA0", nullptr, nullptr, kIndexes17, kFields17},
    {19, "TEAM", "KLTEAM.DBF", "04_BA0", nullptr, nullptr, kIndexes19, kFields19},
    {225, "KRAJP", "KRAJP.DBF", "04_BA0", nullptr, nullptr, kIndexes225, kFields225},
    {244, "KODP", "KODP.DBF", "04_BA0", nullptr, nullptr, kIndexes244, kFields244},
};
// clang-format on

}  // namespace

// The one way in from outside, as the arrays above are local to this file. A new table needs a row
// in kTables besides its arrays. Rows are not in number order (33, 63, 34), so a number is no
// position in kTables.
std::optional<TableDefinition> klienciDefinition(int number) { return definitionFrom(kTables, number); }

}  // namespace kvor
