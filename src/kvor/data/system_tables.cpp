/*
 * Builds table definitions from values fixed in the code, a new object on each call, so a caller
 * may change what it gets. systemTableDefinition picks a builder by number; the builder starts
 * from table(), or from installed() for a table of the installation directory, and then adds
 * indexes and fields. No index here is declared unique, so duplicate keys are all kept in the
 * index.
 */
#include "kvor/data/system_tables.h"

#include <string>

namespace kvor {

namespace {

// The path has no drive letter, so it refers to the current drive. It ends in a backslash, so a
// file name can follow directly.
constexpr const char* kInstal = "\\QZ\\INSTAL\\";

TableDefinition table(int number, std::string alias, std::string dbf) {
  TableDefinition d;
  d.number = number;
  d.alias = std::move(alias);
  d.dbf = std::move(dbf);
  return d;
}

// A table of the installation directory, which DIRINST may name instead.
TableDefinition installed(int number, std::string alias, std::string dbf) {
  TableDefinition d = table(number, std::move(alias), std::move(dbf));
  // This is the name of a variable, not a path; the member holds a directory only after
  // preparation.
  d.directory = "DIRINST";
  d.defaultDirectory = kInstal;
  return d;
}

// STR right-aligns the number in two places, so SYSTEM 5 enters the key as a space and 5, after
// POLE padded to ten.
const IndexEntry kHelpByKey{"KVORHELP.NTX", "FIELD->POLE+STR(FIELD->SYSTEM,2,0)"};

TableDefinition help(int number) {
  // The number is 1 for request 2 as well, so both describe the same table in the same work area;
  // request 2 only adds indexes.
  TableDefinition d = installed(1, "KVORHELP", "KVORHELP.DBF");
  d.indexes = {kHelpByKey};
  if (number == 2) {
    d.indexes.push_back({"KVORHEL2.NTX", "STR(FIELD->SYSTEM,2,0)+FIELD->POLE"});
    // Only the first 11 characters of LINIA are in the key, in upper case, so the sought text must
    // be upper case and cut or padded to 11 before POLE follows.
    d.indexes.push_back({"KVORHEL3.NTX", "UPPER(SUBSTR(FIELD->LINIA,1,11))+POLE+STR(FIELD->SYSTEM,2,0)"});
    d.indexes.push_back({"KVORHEL4.NTX", "UPPER(SUBSTR(FIELD->TEKST,1,11))+POLE+STR(FIELD->SYSTEM,2,0)"});
  }
  d.fields = {{"POLE", 'C', 10, 0}, {"SYSTEM", 'N', 2, 0}, {"LINIA", 'C', 80, 0}, {"TEKST", 'M', 10, 0}};
  return d;
}

TableDefinition users() {
  TableDefinition d = installed(3, "UZ", "UZYTK.DBF");
  // UZYTKA.NTX holds only rows with AKTYWNY true, so a search there misses inactive users;
  // UZYTKALL.NTX has the same key for every user.
  d.indexes = {{"UZYTKA.NTX", "FIELD->NR_UZYTK", false, "FIELD->AKTYWNY"},
               {"UZYTKID.NTX", "FIELD->IDENT"},
               {"UZYTKALL.NTX", "FIELD->NR_UZYTK"}};
  // WYDRUK starts as 26 ones, matching its width, and the added quotes make the expression a text
  // instead of a number. AKTYWNY starts true, so existing users stay active when the field is
  // added.
  d.fields = {{"NR_UZYTK", 'C', 2, 0},
              {"IDENT", 'C', 8, 0},
              {"NAZWISKO", 'C', 20, 0},
              {"KATALOG", 'C', 40, 0},
              {"HASLO", 'N', 9, 0},
              {"UPR", 'C', 20, 0},
              {"SETS", 'C', 100, 0},
              {"GROUPS", 'C', 100, 0},
              {"KASAZAPLA", 'C', 3, 0},
              {"DR_FISK", 'C', 30, 0},
              {"WYDRUK", 'C', 26, 0, "\"" + std::string(26, '1') + "\""},
              {"AKTYWNY", 'L', 1, 0, ".T."},
              {"NRMOD", 'N', 2, 0}};
  return d;
}

TableDefinition userEntries() {
  TableDefinition d = installed(4, "UZP", "UZYTKP.DBF");
  d.indexes = {{"UZYTKP.NTX", "FIELD->NR_UZYTK+FIELD->KATEX"}};
  d.fields = {{"NR_UZYTK", 'C', 2, 0}, {"KATEX", 'C', 15, 0}, {"UWAGI", 'C', 40, 0}};
  return d;
}

TableDefinition schema() {
  TableDefinition d = installed(5, "SCH", "SCHEMAT.DBF");
  // With no field list COMPARESTRU has nothing to check and accepts the structure as it is, yet
  // the index still needs TYP_ZB and NAZWA_POLA to exist.
  d.indexes = {{"SCHEMAT.NTX", "FIELD->TYP_ZB+FIELD->NAZWA_POLA"}};
  return d;
}

TableDefinition tableKinds() {
  TableDefinition d = installed(6, "TZB", "TYPYZB.DBF");
  d.indexes = {{"TYPYZB1.NTX", "FIELD->SYSTEM+FIELD->TYP_ZB+FIELD->NAZWA_ZB+FIELD->ZM_DIR"},
               {"TYPYZB2.NTX", "FIELD->SYSTEM+FIELD->ZM_DIR+FIELD->TYP_ZB+FIELD->NAZWA_ZB"}};
  return d;
}

TableDefinition formLines(int number) {
  // Unlike help(), this keeps the requested number, so 10, 11 and 12 describe the same file name
  // in three separate work areas.
  TableDefinition d = table(number, "FORM", "FORM.DBF");
  d.indexes = {{"FORM.NTX", "str(FIELD->NRLINII,4,0)"}};
  // LINIA must exist; width 0 lets any width satisfy the definition.
  d.fields = {{"LINIA", 'C', 0, 0}, {"NRLINII", 'N', 4, 0}, {"ZNAKI", 'C', 42, 0}};
  return d;
}

TableDefinition errorLog() {
  TableDefinition d = table(13, "ERR", "ERRORLOG.DBF");
  // Only the default is set, so DIRINST does not move the error log.
  d.defaultDirectory = kInstal;
  d.fields = {{"NS", 'C', 3, 0},        {"DATE", 'D', 8, 0},       {"TIME", 'C', 8, 0}, {"ERROR", 'C', 20, 0},
              {"LOCATION", 'C', 20, 0}, {"OPERATION", 'C', 40, 0}, {"MEMO", 'M', 10, 0}};
  return d;
}

TableDefinition currencies() {
  TableDefinition d = table(15, "WKD", "WALUTY.DBF");
  d.dataClass = "05_WAL";
  d.indexes = {{"WALUTY.NTX", "FIELD->WALUTA"}};
  // TYP_WAL rests on a substring test: ZLS and ZLN give S, while USD gives P. A blank code also
  // gives P, because three spaces do not occur in the list.
  d.fields = {{"WALUTA", 'C', 3, 0},
              {"NAZWA", 'C', 20, 0},
              {"SKROT", 'C', 10, 0},
              {"KRAJ", 'C', 20, 0},
              {"KURS", 'N', 11, 4},
              {"DATA", 'D', 8, 0},
              {"P_EURO", 'N', 16, 8},
              {"TYP_WAL", 'C', 1, 0, "IIF((FIELD->WALUTA $ \"ZLS ZLN\"), \"S\", \"P\")"},
              {"JEDNOSTKA", 'N', 5, 0, "1"}};
  return d;
}

TableDefinition rates() {
  TableDefinition d = table(16, "WKR", "KURSY.DBF");
  d.dataClass = "05_WAL";
  // descend() reverses the date order, so a search for a currency alone lands on its newest rate.
  // Searching for the currency plus a descended day, and taking the next key when there is no
  // exact match, gives the latest rate not after that day, if the currency has one.
  d.indexes = {{"KURS_KOD.NTX", "FIELD->WALUTA+descend(dtos(FIELD->data))"},
               {"KURS_DAT.NTX", "descend(dtos(FIELD->DATA))+FIELD->WALUTA"}};
  d.fields = {{"WALUTA", 'C', 3, 0},        {"DATA", 'D', 8, 0},        {"TABELA_KUR", 'C', 5, 0},
              {"KURS_ZAKUP", 'N', 11, 4},   {"KURS_SPRZE", 'N', 11, 4}, {"KURS_SRED", 'N', 11, 4},
              {"JEDNOSTKA", 'N', 5, 0, "1"}};
  return d;
}

TableDefinition dataSets() {
  TableDefinition d = installed(20, "HEAD", "SETHEADS.DBF");
  d.indexes = {{"SETHNAME.NTX", "UPPER(FIELD->SETGROUP+FIELD->SYMBOL+FIELD->NAME)"},
               {"SETHSET.NTX", "SSS(FIELD->SET)"}};
  d.fields = {{"SET", 'N', 6, 0},
              {"NAME", 'C', 40, 0},
              {"SYSTEMS", 'C', 40, 0},
              {"SYMBOL", 'C', 4, 0},
              {"SETGROUP", 'C', 15, 0}};
  return d;
}

TableDefinition setItems() {
  TableDefinition d = installed(21, "ITEM", "SETITEMS.DBF");
  // SETISET.NTX starts with the same SSS(SET) as SETHSET.NTX, so a set's key finds its items.
  // SETICLAS.NTX goes the other way, from a class to the sets that contain it.
  d.indexes = {{"SETISET.NTX", "SSS(FIELD->SET)+FIELD->TYPE"}, {"SETICLAS.NTX", "SSS(FIELD->CLASS)"}};
  d.fields = {{"SET", 'N', 6, 0}, {"CLASS", 'N', 6, 0}, {"TYPE", 'C', 6, 0}};
  return d;
}

TableDefinition setClasses() {
  TableDefinition d = installed(22, "CLASS", "SETCLASS.DBF");
  d.indexes = {
      {"SETCCLAS.NTX", "SSS(FIELD->CLASS)"},
      {"SETCTYPE.NTX", "FIELD->TYPE+UPPER(FIELD->NAME)"},
      {"SETCTPAT.NTX", "FIELD->TYPE+FIELD->PATH"},
      {"SETCTDZI.NTX", "FIELD->TYPE+UPPER(FIELD->NAME)", false, "FIELD->TYPE$\"03_BA1|03_BA2|03_BA5\""}};
  d.fields = {{"CLASS", 'N', 6, 0}, {"NAME", 'C', 40, 0}, {"TYPE", 'C', 6, 0}, {"PATH", 'C', 40, 0}};
  return d;
}

TableDefinition departments() {
  TableDefinition d = installed(23, "GROUP", "SETGROUP.DBF");
  d.indexes = {{"SETGGROU.NTX", "FIELD->SETGROUP+FIELD->NAME"}, {"SETGNUM.NTX", "SSS(FIELD->GROUP)"}};
  // RECNO() gives each existing row a different GROUP. NAME is filled from GROUPTYPE, which is not
  // listed here, so that fill relies on the table having it. CTOD reads its text in the current
  // date format, so the WALUTA test needs a year-first format to be set.
  d.fields = {{"SETGROUP", 'C', 15, 0},
              {"NAME", 'C', 20, 0, "FIELD->GROUPTYPE"},
              {"PREFIX", 'C', 4, 0},
              {"ACCOUNT", 'C', 4, 0},
              {"GROUP", 'N', 6, 0, "RECNO()"},
              {"PATH", 'C', 30, 0},
              {"NAZWA1", 'C', 35, 0, "FIELD->SETGROUP"},
              {"NAZWA2", 'C', 35, 0},
              {"NAZWA3", 'C', 35, 0},
              {"KOD_POCZ", 'C', 10, 0},
              {"MIASTO", 'C', 20, 0},
              {"ULICA", 'C', 50, 0},
              {"TELEFON", 'C', 20, 0},
              {"FAX", 'C', 20, 0},
              {"NIP", 'C', 14, 0},
              {"NAZWAF1", 'C', 60, 0, "FIELD->SETGROUP"},
              {"NAZWAF2", 'C', 60, 0},
              {"NAZWAF3", 'C', 60, 0},
              {"NAZWAF4", 'C', 60, 0},
              {"NAZWAF5", 'C', 60, 0},
              {"NAZWAF6", 'C', 60, 0},
              {"NAZWAF7", 'C', 60, 0},
              {"WALUTA", 'C', 3, 0, "IIF((DATE() < CTOD(\"1995.01.01\")), \"ZLS\", \"ZLN\")"},
              {"REGON", 'C', 14, 0}};
  return d;
}

TableDefinition departmentEntries() {
  TableDefinition d = installed(24, "DEPTS", "SETDEPTS.DBF");
  d.indexes = {{"SETDDEPT.NTX", "UPPER(FIELD->DEPT)+FIELD->TYPE"}, {"SETDCLAS.NTX", "SSS(FIELD->CLASS)"}};
  d.fields = {{"TYPE", 'C', 1, 0},  {"DEPT", 'C', 6, 0},     {"NAME", 'C', 20, 0},
              {"CLASS", 'N', 6, 0}, {"BACCOUNT", 'C', 5, 0}, {"STATE", 'C', 1, 0}};
  return d;
}

TableDefinition cashDesks() {
  TableDefinition d = installed(56, "AKASA", "AUTOKASA.DBF");
  d.indexes = {{"AUTOKASA.NTX", "SSS(FIELD->SET,6)+FIELD->NR_UZYTK+KODF"}};
  d.fields = {{"SET", 'N', 6, 0},
              {"NR_UZYTK", 'C', 2, 0},
              {"KODF", 'C', 1, 0},
              {"KASAZAPLA", 'C', 3, 0},
              {"CZYBANK", 'L', 1, 0}};
  return d;
}

TableDefinition formGraphics() {
  TableDefinition d = table(248, "FORM_G", "FORM_G.DBF");
  // Within one FLAGS value the rows run from top to bottom and then left to right; padding to five
  // places keeps TOP 9 before TOP 12.
  d.indexes = {{"FORM_G.NTX", "FIELD->FLAGS+str(FIELD->TOP,5,0)+str(FIELD->LEFT,5,0)"}};
  d.fields = {{"FLAGS", 'C', 1, 0}, {"PATHF", 'C', 80, 0},   {"LEFT", 'N', 5, 0},
              {"TOP", 'N', 5, 0},   {"WIDTH_CH", 'N', 5, 0}, {"HEIGHT_CH", 'N', 5, 0},
              {"WIDTH", 'N', 5, 0}, {"HEIGHT", 'N', 5, 0},   {"UNDER_TXT", 'L', 1, 0}};
  return d;
}

}  // namespace

std::optional<TableDefinition> systemTableDefinition(int number) {
  switch (number) {
    case 1:
    case 2:
      return help(number);
    case 3:
      return users();
    case 4:
      return userEntries();
    case 5:
      return schema();
    case 6:
      return tableKinds();
    case 7:
      // MODULY.DBF is described without indexes or required fields, so its structure is accepted
      // as found.
      return installed(7, "MOD", "MODULY.DBF");
    case 10:
    case 11:
    case 12:
      return formLines(number);
    case 13:
      return errorLog();
    case 15:
      return currencies();
    case 16:
      return rates();
    case 20:
      return dataSets();
    case 21:
      return setItems();
    case 22:
      return setClasses();
    case 23:
      return departments();
    case 24:
      return departmentEntries();
    case 56:
      return cashDesks();
    case 248:
      return formGraphics();
    default:
      return std::nullopt;
  }
}

}  // namespace kvor
