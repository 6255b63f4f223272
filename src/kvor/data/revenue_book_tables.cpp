// The suite's revenue and expense book (KV_KPR).  This program opens none of its tables.
#include "kvor/data/definition_rows.h"
#include "kvor/data/module_definitions.h"
#include "rt/variables.h"

namespace kvor {

namespace {

// The condition of KPRROCZ3.NTX lists the account prefixes 14 and 16 where the variable MEMCHNGBK
// holds an empty text, and 15 where it holds another text or does not exist.
void chooseBookColumns(TableDefinition& d) {
  // The type is tested first, so the variable is read only when it exists as a text. The 3 is the
  // position of KPRROCZ3.NTX in kIndexes115; a row inserted before it would give the condition to
  // another index. The $ operator looks for the first two characters of KONTO inside the list: an
  // account starting with 14 is found in this list but not in the default one, and one starting
  // with 15 the other way round.
  if (rt::Variables::type("MEMCHNGBK") == 'C' && rt::Variables::get("MEMCHNGBK").text().empty())
    d.indexes[3].forText = R"(left(FIELD->KONTO,2) $ "00;07;08;10;11;12;13;14;16")";
}

// clang-format off
constexpr IndexRow kIndexes114[] = {
    {"KPRKSO.NTX", "FIELD->KONTO"},
    {"KPRKSON.NTX", "UPPER(FIELD->NAZWA)"},
};
// KONTO is C 13 here and in PACZKA.DBF, KPRROCZ.DBF and DEFPLK.DBF; change the width in all four
// lists together, or accounts stop matching between them.
constexpr FieldRow kFields114[] = {
    {"KONTO", "C 13"},
    {"NAZWA", "C 50"},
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
};
// The two spaces in the PACZKA3.NTX key are part of its text. Index files whose texts changed are
// rebuilt, so even tidying them away may cost a rebuild.
constexpr IndexRow kIndexes116[] = {
    {"PACZKA.NTX", "FIELD->NRDOW+STR(FIELD->NR_POZ,6)+STR(FIELD->KOL_POZ,2)"},
    {"PACZKA1.NTX", "FIELD->KONTO"},
    {"PACZKA2.NTX", "DTOS(FIELD->DATA_DOW)+FIELD->NRDOW+STR(FIELD->NR_POZ,6)+STR(FIELD->KOL_POZ,2)"},
    {"PACZKA3.NTX", "DTOS(FIELD->DATA_K)  +FIELD->NRDOW+STR(FIELD->NR_POZ,6)+STR(FIELD->KOL_POZ,2)"},
    {"PACZKA4.NTX", "FIELD->NRDOW+DTOS(FIELD->DATA_OP)"},
};
// The third texts are expressions that may read other fields of the same record: DATA_DOW takes
// DATA_K, and DATA_OP is worked out from the first six characters of TRESC. The constant " 0"
// fills both characters of NR_UZYTK.
constexpr FieldRow kFields116[] = {
    {"NRDOW", "C 10"},
    {"KONTO", "C 13"},
    {"STR", "C 1"},
    {"WARTOSC", "N 17,2"},
    {"FAKTURA", "C 25"},
    {"DATA_K", "D"},
    {"NR_UZYTK", "C 2", R"(" 0")"},
    {"TRESC", "C 60"},
    {"DATA_DOW", "D", "FIELD->DATA_K"},
    {"DZIENNIK", "C 3"},
    {"DATA_OP", "D", "WST_DATA(LEFT(FIELD->TRESC, 6))"},
    {"KONTO4", "C 13"},
    {"NR_POZ", "N 6,0"},
    {"KOL_POZ", "N 2,0"},
    {"RODZ_POZ", "C 1"},
    {"NAZWA", "C 50"},
    {"UWAGI", "C 60"},
    {"NAZWAKOL", "C 50"},
};
// KPRROCZ3.NTX has the key of KPRROCZ2.NTX but holds only the accounts its condition lets through.
// Keep it fourth, because chooseBookColumns addresses it by position.
constexpr IndexRow kIndexes115[] = {
    {"KPRROCZ.NTX", "FIELD->KONTO+FIELD->MM+DTOS(FIELD->DATA_K)+FIELD->DZIENNIK+FIELD->LP"},
    {"KPRROCZ1.NTX", "FIELD->MM+FIELD->NRDOW+str(FIELD->NR_POZ,6)+str(FIELD->KOL_POZ,2)"},
    {"KPRROCZ2.NTX", "FIELD->MM+DTOS(FIELD->DATA_OP)+FIELD->LP"},
    {"KPRROCZ3.NTX", "FIELD->MM+DTOS(FIELD->DATA_OP)+FIELD->LP", R"(left(FIELD->KONTO,2) $ "00;07;08;10;11;12;13;15")"},
    {"KPRDATA.NTX", "FIELD->DATA_OP"},
    {"KPRDAOP.NTX", "FIELD->KONTO+FIELD->MM+DTOS(FIELD->DATA_OP)+FIELD->DZIENNIK+FIELD->LP"},
    {"KPRORKL.NTX", "FIELD->NAZWA+FIELD->MM+DTOS(FIELD->DATA_OP)"},
};
// "DZ " carries a trailing space to fill the three characters of DZIENNIK, which KPRROCZ.NTX joins
// in front of LP.
constexpr FieldRow kFields115[] = {
    {"KONTO", "C 13"},
    {"MM", "C 2"},
    {"NRDOW", "C 10"},
    {"TRESC", "C 60"},
    {"TRANS", "C 1"},
    {"FAKTURA", "C 25"},
    {"STR", "C 1"},
    {"WARTOSC", "N 17,2"},
    {"DATA_K", "D"},
    {"NR_UZYTK", "C 2"},
    {"NR_POZ", "N 6,0"},
    {"KOL_POZ", "N 2,0", "1"},
    {"DATA_DOW", "D"},
    {"DZIENNIK", "C 3", R"("DZ ")"},
    {"LP", "C 6"},
    {"DATA_OP", "D"},
    {"NAZWA", "C 50"},
    {"UWAGI", "C 60"},
    {"NAZWAKOL", "C 50"},
};
constexpr IndexRow kIndexes168[] = {
    {"DEFPLK1.NTX", "FIELD->KONTO"},
    {"DEFPLK2.NTX", "UPPER(FIELD->NAZWA)"},
};
// The STRUKT expression tops the text up to five "#" signs and assigns the result to the field
// itself. "AB#CD##" has three and gets two more; a text that already has five gets none, so
// repeating it adds nothing.
constexpr FieldRow kFields168[] = {
    {"KONTO", "C 13"},
    {"NAZWA", "C 50"},
    {"SKROT", "C 8"},
    {"STRUKT", "C 26", R"((FIELD->STRUKT := (ALLTRIM(FIELD->STRUKT) + REPLICATE("#", (5 - NUMAT("#", FIELD->STRUKT))))))"},
};
// Both parts are upper-cased, so a search text must be too, with TYPE padded to five characters
// before NAME.
constexpr IndexRow kIndexes169[] = {
    {"PATHDEF.NTX", "upper(FIELD->TYPE)+upper(FIELD->NAME)"},
};
constexpr FieldRow kFields169[] = {
    {"TYPE", "C 5"},
    {"NAME", "C 40"},
    {"PATH", "C 60"},
    {"MUST", "C 1"},
};
// DESCEND turns the order of the amount round within one ROK: 2000.00 comes before 100.00 in
// KPRSPDES.NTX and after it in KPRSP.NTX.
constexpr IndexRow kIndexes31[] = {
    {"KPRSP.NTX", "FIELD->ROK+STR(FIELD->KWOTA_OD,17,2)"},
    {"KPRSPDES.NTX", "FIELD->ROK+DESCEND(STR(FIELD->KWOTA_OD,17,2))"},
};
constexpr FieldRow kFields31[] = {
    {"ROK", "C 4"},
    {"KWOTA_OD", "N 17,2"},
    {"KWOTA_DO", "N 17,2"},
    {"KWOTA", "N 17,2"},
    {"PROCENT", "N 2,0"},
};
constexpr IndexRow kIndexes32[] = {
    {"KPRPKO.NTX", "FIELD->ODDZIAL+FIELD->ZESTAW+FIELD->DO_KO_OD+FIELD->PRZY_PO"},
};
// The key of KPRPKO.NTX takes its parts in another order than this list: 15 + 40 + 1 + 1 = 57
// characters.
constexpr FieldRow kFields32[] = {
    {"DO_KO_OD", "C 1"},
    {"PRZY_PO", "C 1"},
    {"ODDZIAL", "C 15"},
    {"ZESTAW", "C 40"},
    {"KOLUMNA_OD", "C 13"},
    {"KOLUMNA_DO", "C 13"},
    {"PROCENT", "N 6,2"},
};

// number, alias, file, data class, directory variable, default directory, indexes, fields
constexpr TableRow kTables[] = {
    {114, "KSO", "KPRKSO.DBF", "15_KPR", "DIR_KSO", R"(\QZ\KPR\)", kIndexes114, kFields114},
    {116, "PACZKA", "PACZKA.DBF", "15_KPR", "DIR_PACZ", R"(\QZ\KPR\)", kIndexes116, kFields116},
    {115, "OR", "KPRROCZ.DBF", "15_KPR", "DIR_OBRR", R"(\QZ\KPR\)", kIndexes115, kFields115, nullptr, {}, chooseBookColumns},
    {168, "DEFPLK", "DEFPLK.DBF", "15_KPR", "DIR_KSO", R"(\QZ\KPR\)", kIndexes168, kFields168},
    {169, "PATHDEF", "PATHDEF.DBF", "15_KPR", "DIR_KSO", R"(\QZ\KPR\)", kIndexes169, kFields169},
    {31, "SP", "KPRSP.DBF", "15_KPR", "DIR_KSO", R"(\QZ\KPR\)", kIndexes31, kFields31},
    {32, "PKO", "KPRPKO.DBF", "15_KPR", "DIR_KSO", R"(\QZ\KPR\)", kIndexes32, kFields32},
};
// clang-format on

}  // namespace

// Only the row of table 115 carries a function, chooseBookColumns, which adjusts the definition
// and not the constant rows.
std::optional<TableDefinition> kprDefinition(int number) { return definitionFrom(kTables, number); }

}  // namespace kvor
