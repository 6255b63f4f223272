// The customers and the staff, whose names and e-mail addresses the address pickers read.  Their
// definitions are the suite's shared formats; most fields belong to the modules that keep them.
#include "kvor/data/module_definitions.h"

namespace kvor {

namespace {

// Must already exist: KLIENT and MIASTO.
TableDefinition customers() {
  TableDefinition d;
  // klienciDefinition below answers to the same 33, so the two numbers have to change together.
  d.number = 33;
  d.alias = "KL";
  d.dbf = "KLIENCI.DBF";
  d.dataClass = "04_BA0";
  // Joined keys depend on field widths: the KLFILIE key is 15 characters of CENTRALA, 10 of TEAM,
  // then KLIENT, so a changed width shifts everything after it. The false is spelled out because
  // the members are positional and a fourth one follows, a logical expression. KLDOSTAW, KLODBIOR
  // and KLIROZR have the same key as KLIENCIK and differ from it in that expression. KLNRRB1 is
  // keyed on the result of cyfry(), so an account number looked up there must go through cyfry()
  // first.
  d.indexes = {{"KLIENCIK.NTX", "FIELD->KLIENT"},
               {"KLIENCIM.NTX", "FIELD->MIASTO+FIELD->KLIENT"},
               {"KLDOSTAW.NTX", "FIELD->KLIENT", false, "FIELD->DOSTAWCA"},
               {"KLODBIOR.NTX", "FIELD->KLIENT", false, "FIELD->ODBIORCA"},
               {"KLRODZAJ.NTX", "FIELD->KLRODZAJ+FIELD->KLIENT", false, "!EMPTY(FIELD->KLRODZAJ)"},
               {"KLNIP.NTX", "FIELD->NIP"},
               {"KLNRKONT.NTX", "FIELD->NUMER_K"},
               {"KLIROZR.NTX", "FIELD->KLIENT", false, "FIELD->DOROZRACH"},
               {"KLFILIE.NTX", "FIELD->CENTRALA+FIELD->TEAM+FIELD->KLIENT", false, "!EMPTY(FIELD->CENTRALA)"},
               {"KLOPIEKUN.NTX", "FIELD->TEAM+FIELD->KLIENT"},
               {"KLNRRB1.NTX", "cyfry(FIELD->NRRACHBANK)"}};
  // Each entry is name, type, width and decimals, with an optional initial value. That value is
  // the text of an expression, which is why "\"POLSKA\"" carries inner quotes: without them POLSKA
  // would be read as a name. It may read another field, as DNDLUGK does to start out equal to
  // DNDLUG, or call a routine, as WALUTA does with WALKL(). The width of a number includes the
  // point and the decimals: 17 with 2 leaves 17 - 1 - 2 = 14 places before the point, a minus sign
  // included.
  d.fields = {{"PESEL", 'C', 11, 0},
              {"REGON", 'C', 9, 0},
              {"NIP", 'C', 14, 0},
              {"ROZRACH", 'C', 1, 0},
              {"UWAGI", 'C', 30, 0},
              {"NUMER_K", 'C', 13, 0},
              {"KREDYTNA", 'N', 17, 2},
              {"KREDYTZO", 'N', 17, 2},
              {"DOSTAWCA", 'L', 1, 0},
              {"ODBIORCA", 'L', 1, 0},
              {"KLRODZAJ", 'C', 1, 0},
              {"TELEFON", 'C', 40, 0},
              {"NRRACHBANK", 'C', 80, 0, "SEEKACCOUNT(FIELD->KONTO)[1]"},
              {"KONTO", 'C', 80, 0},
              {"KOD_RAB", 'C', 2, 0},
              {"BEZFAK", 'C', 1, 0},
              {"GMINA", 'C', 20, 0},
              {"POWIAT", 'C', 30, 0},
              {"TELEX", 'C', 50, 0},
              {"WWW", 'C', 40, 0},
              {"OSWODB", 'L', 1, 0},
              {"OSWDATA", 'D', 8, 0},
              {"OSWDATADO", 'D', 8, 0},
              {"PFRON", 'L', 1, 0},
              {"PFRDATA", 'D', 8, 0},
              {"PFRDATADO", 'D', 8, 0},
              {"PCHRON", 'L', 1, 0},
              {"FORMAZAP", 'C', 3, 0},
              {"DOROZRACH", 'L', 1, 0, ".T."},
              {"CENTRALA", 'C', 15, 0},
              {"TEAM", 'C', 10, 0},
              {"AW_KODPOCZ", 'C', 10, 0},
              {"AW_MIASTO", 'C', 20, 0},
              {"AW_ULICA", 'C', 50, 0},
              {"KRAJ", 'C', 20, 0, "\"POLSKA\""},
              {"WALUTA", 'C', 3, 0, "WALKL()"},
              {"UWAGI_SK", 'C', 53, 0},
              {"DNDLUG", 'N', 3, 0},
              {"UE_KRAJ", 'C', 2, 0},
              {"DNDLUGK", 'N', 3, 0, "FIELD->DNDLUG"},
              {"DATAPOCZ", 'D', 8, 0},
              {"ZGODA", 'L', 1, 0},
              {"NR_UZYTK1", 'C', 2, 0},
              {"CENANAWZ", 'L', 1, 0, ".T."},
              {"RODZCENY", 'C', 1, 0},
              {"BANKFA", 'C', 3, 0},
              {"FORMFA", 'C', 12, 0},
              {"NKOPIE", 'N', 2, 0},
              {"KONC1OD", 'D', 8, 0},
              {"KONC1DO", 'D', 8, 0},
              {"KONC2OD", 'D', 8, 0},
              {"KONC2DO", 'D', 8, 0},
              {"KONC3OD", 'D', 8, 0},
              {"KONC3DO", 'D', 8, 0},
              {"KONC4OD", 'D', 8, 0},
              {"KONC4DO", 'D', 8, 0},
              {"ILN", 'C', 13, 0},
              {"SPRZAM", 'C', 1, 0},
              {"DOD", 'C', 1, 0},
              {"OPKWP", 'C', 2, 0},
              {"OPKWY", 'C', 2, 0},
              {"OPBWP", 'C', 2, 0},
              {"OPBWY", 'C', 2, 0},
              {"RODZFA", 'C', 2, 0},
              {"RODZDO", 'C', 2, 0},
              {"CENAPOD", 'C', 1, 0, "\"T\""},
              {"EXPORT", 'C', 1, 0, "\"N\""},
              {"CENAM", 'N', 2, 0, "0"},
              {"FAKELOD", 'D', 8, 0},
              {"FAKELDO", 'D', 8, 0},
              {"DOAKCW", 'L', 1, 0},
              {"ZWAKCW", 'C', 1, 0},
              {"NAZWA1", 'C', 45, 0},
              {"NAZWA2", 'C', 45, 0},
              {"NAZWA3", 'C', 45, 0}};
  return d;
}

// Must already exist: NREWID, IMIE, DZIAL, ZWOLN, AKTYWNY and what the initial values read (URLOP,
// LATAN, D_ST, D_ZW, EMERYT, INWALIDA).  POZOSTAJE's initial value calls the payroll module's
// holiday routine, which this program does not have: the field is added without one (0).
TableDefinition staff() {
  TableDefinition d;
  // The same 150 is tested in kadplaDefinition below; change both or neither.
  d.number = 150;
  d.alias = "PRACOW";
  // Unlike the customers, this table sets its own directory. DIRSYS is a name and not a path; the
  // path stands in defaultDirectory, with its closing backslash, so a file name can follow it
  // directly.
  d.directory = "DIRSYS";
  d.defaultDirectory = "\\QZ\\KADPLA\\";
  d.dbf = "PERSONEL.DBF";
  // No field listed below has the memo type, so this file serves none of the fields added here.
  d.memo = "PERSONEL.DBT";
  d.dataClass = "00_ZA2";
  // The same orders come under different leading fields: ZWOLN in the first three, AKTYWNY in the
  // next four, none in the last two. A search in the first seven must therefore start with the
  // value of that leading field; to find a person by NREWID or by name alone, use PRNREWID or
  // PRNAZWIM. NAZWISKO is one of the fields listed below, so keys that contain it can be evaluated
  // only once the table has that field.
  d.indexes = {{"PRNREK.NTX", "FIELD->ZWOLN+FIELD->NREWID"},
               {"PRNAZK.NTX", "FIELD->ZWOLN+FIELD->NAZWISKO+FIELD->IMIE"},
               {"PRDNAZK.NTX", "FIELD->ZWOLN+FIELD->DZIAL+FIELD->NAZWISKO"},
               {"PRNREP.NTX", "FIELD->AKTYWNY+FIELD->NREWID"},
               {"PRNAZP.NTX", "FIELD->AKTYWNY+FIELD->NAZWISKO+FIELD->IMIE"},
               {"PRDNRP.NTX", "FIELD->AKTYWNY+FIELD->DZIAL+FIELD->NREWID"},
               {"PRDNAZP.NTX", "FIELD->AKTYWNY+FIELD->DZIAL+FIELD->NAZWISKO"},
               {"PRNREWID.NTX", "FIELD->NREWID"},
               {"PRNAZWIM.NTX", "FIELD->NAZWISKO+FIELD->IMIE"}};
  // TYTUB is listed twice, first with 4 characters and then with 6. The second entry's initial
  // value keeps the first four, adds "1" when EMERYT is "T" and "0" otherwise, then one digit from
  // INWALIDA: 0 stays 0, any other value is taken from 4. With TYTUB "0110", EMERYT "T" and
  // INWALIDA 1 it gives "0110" + "1" + "3" = "011013". The fields of width 5 with 2 decimals hold
  // at most 99.99, since 100.00 needs six places.
  d.fields = {{"NRRACH", 'C', 40, 0},
              {"BANK", 'C', 40, 0},
              {"URLDOD", 'N', 2, 0},
              {"POZOSTAJE", 'N', 4, 0},
              {"PROC3FILAR", 'N', 5, 2},
              {"KWOT3FILAR", 'N', 13, 2},
              {"PPE", 'C', 1, 0, "\"N\""},
              {"ROCZPODST", 'C', 1, 0},
              {"TYTUB", 'C', 4, 0},
              {"WOJEWOD", 'C', 20, 0},
              {"POWIAT", 'C', 20, 0},
              {"TYTUB", 'C', 6, 0,
               "((LEFT(FIELD->TYTUB, 4) + IIF((FIELD->EMERYT == \"T\"), \"1\", \"0\")) + "
               "STR(IIF((FIELD->INWALIDA == 0), 0, (4 - FIELD->INWALIDA)), 1))"},
              {"KALEN", 'C', 3, 0, "\"S\""},
              {"PROPURL", 'L', 1, 0, ".F."},
              {"KASACH", 'C', 3, 0},
              {"NAZWISKO", 'C', 31, 0},
              {"NRDOM", 'C', 7, 0},
              {"NRMIE", 'C', 4, 0},
              {"URLOPZ", 'N', 2, 0},
              {"FP", 'N', 5, 2},
              {"FO", 'N', 5, 2},
              {"UBEZ", 'N', 13, 2},
              {"URLDOT", 'N', 2, 0},
              {"POZOSTRBG", 'N', 7, 2},
              {"URLOPZRBG", 'N', 6, 2},
              {"PWPISOWE", 'N', 13, 2},
              {"PWLP", 'C', 6, 0},
              {"PSKLADKA", 'N', 13, 2},
              {"PSLP", 'C', 6, 0},
              {"PWKLAD", 'N', 13, 2},
              {"DO_DWYD", 'D', 8, 0},
              {"DO_WA", 'D', 8, 0},
              {"KKOD", 'C', 5, 0},
              {"KMIASTO", 'C', 20, 0},
              {"KULICA", 'C', 25, 0},
              {"KNRDOM", 'C', 7, 0},
              {"KNRMIE", 'C', 4, 0},
              {"NR_UZYTK", 'C', 2, 0},
              {"DATAPOCZ", 'D', 8, 0},
              {"ZGODA", 'L', 1, 0},
              {"URLDODRBG", 'N', 7, 2},
              {"NRDOK3", 'C', 15, 0},
              {"NRDOK4", 'C', 15, 0},
              {"ZKOD", 'C', 5, 0},
              {"ZGMINA", 'C', 25, 0},
              {"ZMIASTO", 'C', 20, 0},
              {"ZULICA", 'C', 25, 0},
              {"ZNRDOM", 'C', 7, 0},
              {"ZNRMIE", 'C', 4, 0},
              {"WSPDOCH", 'C', 1, 0},
              {"EMEPRPL", 'N', 5, 2},
              {"EMEPRUB", 'N', 5, 2},
              {"RENPRPL", 'N', 5, 2},
              {"RENPRUB", 'N', 5, 2},
              {"WYPPR", 'N', 5, 2},
              {"CHORPR", 'N', 5, 2},
              {"ZDROPPR", 'N', 5, 2},
              {"ZDROPR", 'N', 5, 2},
              {"FPMIN", 'C', 1, 0},
              {"FPZWOD", 'C', 6, 0},
              {"FPZWDO", 'C', 6, 0},
              {"FPZWILMC", 'N', 3, 0},
              {"FPZWZLEC", 'C', 1, 0},
              {"FEP", 'C', 1, 0},
              {"FEPPR", 'N', 5, 2},
              {"CZYNIP", 'C', 1, 0},
              {"EMAIL", 'C', 50, 0},
              {"FPZWOD2", 'C', 6, 0},
              {"FPZWDO2", 'C', 6, 0},
              {"FPZWOD3", 'C', 6, 0},
              {"FPZWDO3", 'C', 6, 0},
              {"FPZWOD4", 'C', 6, 0},
              {"FPZWDO4", 'C', 6, 0},
              {"FPZWOD5", 'C', 6, 0},
              {"FPZWDO5", 'C', 6, 0}};
  return d;
}

}  // namespace

// An unknown number gives an empty optional and not a blank definition, so the caller must test
// the result before using it. The definition is built anew on each call, and changing the returned
// one affects no other caller.
std::optional<TableDefinition> klienciDefinition(int number) {
  if (number == 33) return customers();
  return std::nullopt;
}

// Works as klienciDefinition does, for the staff table alone.
std::optional<TableDefinition> kadplaDefinition(int number) {
  if (number == 150) return staff();
  return std::nullopt;
}

}  // namespace kvor
