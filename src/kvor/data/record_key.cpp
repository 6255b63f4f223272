/*
 * Builds the texts that identify the selected area's current record. WSTAWRZ walks one chain of
 * tests on alias and table name, and the first match decides which fields are read; families of
 * related tables go on to documents, reports and technologies. The field readers f and n share the
 * current work area, so the caller must select the area and stand on the record first.
 */
#include "kvor/data/record_key.h"

#include <initializer_list>

#include "kvor/data/work_area_access.h"
#include "rt/dates.h"
#include "rt/numbers.h"

namespace kvor {

namespace {

// A field of the current record as text: text as stored, dates as yyyymmdd, numbers as STR.
std::string f(std::string_view name) {
  // The area is looked up anew on each call, so selecting another one while a key is being built
  // would mix two records.
  db::Table& t = workAreas().current();
  int i = t.fieldIndex(name);
  if (i < 0) return {};
  rt::Value v = t.get(i);
  if (v.isText()) return std::string(v.text());
  if (v.isDate()) return rt::DTOS(v.date());
  if (v.isNumber()) return rt::STR(v);
  return {};
}

// A numeric field as a number text of the given width.
std::string n(std::string_view name, int width) {
  db::Table& t = workAreas().current();
  int i = t.fieldIndex(name);
  if (i < 0) return {};
  rt::Value v = t.get(i);
  // A field that is not numeric falls back to its plain text and ignores the width.
  return v.isNumber() ? rt::STR(v.num(), width) : f(name);
}

bool is(std::string_view alias, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names)
    if (alias == name) return true;
  return false;
}

// The table name occurs anywhere in the text (so a piece of a listed name matches too).
bool occursIn(std::string_view table, std::string_view text) {
  // The search runs in the list, not in the name: "faktur" is found in "faktury fakturyp",
  // "fakturypx" is not, and an empty name is found in any list.
  return text.find(table) != std::string_view::npos;
}

// The last branch takes whatever the first two lists miss, so it relies on WSTAWRZ having tested
// the name against its own lists first.
RecordKey documents(std::string_view N, std::string_view A) {
  RecordKey k;
  if (occursIn(N, "faktury fakturyp")) {
    k.symbol = f("FAKTURA");
    if (A == "FP") k.position = f("POZYCJA"), k.identifier = f("INDEKS");
  } else if (occursIn(N, "dostawy dostawyp")) {
    k.symbol = f("DOSTAWA");
    if (A == "FP") k.position = f("POZYCJA"), k.identifier = f("SWW");
  } else {
    k.symbol = f("UMOWA");
    if (A == "UMOWYP") k.position = f("POZYCJA"), k.identifier = f("INDEKS");
  }
  return k;
}

RecordKey reports(std::string_view N) {
  RecordKey k;
  k.symbol = f("NRRAP");
  if (N == "rapm") k.position = f("NRPOZ");
  if (N == "rapp") k.identifier = f("NRMAG") + " " + f("SYMBOL");
  if (N == "rape") k.identifier = f("SYMBOL");
  if (N == "rapm") k.identifier = f("NRMAG") + " " + f("NRDOK");
  return k;
}

RecordKey technologies(std::string_view N) {
  RecordKey k;
  k.symbol = f("NRTECH") + " " + f("SWW");
  if (N == "technp") {
    k.warehouse = f("MAGW");
    k.position = n("POZYCJA", 4);
    k.identifier = f("SWWE");
  }
  if (N == "techncz") k.identifier = f("SYMBOLCZ");
  return k;
}

}  // namespace

// Alias tests stand before most name tests, so alias ZP wins whatever the table is called;
// reordering them changes keys. If nothing matches, all five texts stay empty.
RecordKey WSTAWRZ(std::string_view N, std::string_view A) {
  RecordKey k;
  if (is(A, {"KC", "HP"})) {
    k.symbol = f("SWW");
  } else if (is(A, {"KM", "KMR"})) {
    k.symbol = f("SWW");
    k.warehouse = f("MAGAZYN");
  } else if (A == "SUBI") {
    k.symbol = f("SWW") + " " + f("SUBSTYTUT");
  } else if (is(A, {"OB", "DO", "OBP", "DOP"})) {
    k.symbol = f("RODZDOK") + f("PRZYROZ") + " " + f("NRDOK");
    k.warehouse = f("MAGAZYN");
    if (is(A, {"OBP", "DOP"})) k.position = f("POZYCJA");
  } else if (is(A, {"KL", "RO", "HI"})) {
    k.symbol = f("KLIENT");
  } else if (A == "KLOS") {
    k.symbol = f("KLIENT") + " " + f("NAZWISKO");
  } else if (is(A, {"ZP", "ZPP"})) {
    k.symbol = f("NRZP");
  } else if (occursIn(N, "faktury fakturyp") || occursIn(N, "dostawy dostawyp") ||
             occursIn(N, "umowy umowyp zamow zamowp")) {
    k = documents(N, A);
  } else if (is(A, {"PRACOW", "RODZINA", "POPS", "POPI", "POPZ", "KZP", "ABSENC", "URLOP", "PLASUM"})) {
    k.symbol = f("NREWID");
  } else if (A == "PLKARTAP") {
    k.symbol = f("NRRAP") + " " + f("NREWID");
    k.info = f("DATAW") + " " + f("NRNAP") + " " + f("NRKAWY");
  } else if (N.starts_with("kasy") && A == "KA") {
    k.symbol = f("KASA");
  } else if (occursIn(N, "rapp rapn rapm rape") &&
             (is(A, {"PRORAPS", "PRORAP", "PRORAPM"}) || A.starts_with("PRORAPE"))) {
    k = reports(N);
  } else if (occursIn(N, "techn technp techncz")) {
    k = technologies(N);
  } else if (A == "DOBR") {
    k.symbol = f("IDENT") + f("DOKUMENT");
    k.warehouse = f("RODZAJ");
  } else if (A == "DEKR") {
    // With NR_POZ 12 and KOL_POZ 3 the symbol ends in "    12/   3".
    k.symbol = f("NRDOW") + " " + n("NR_POZ", 6) + "/" + n("KOL_POZ", 4);
  } else if (A == "KL_CEN") {
    k.symbol = f("INDEKS");
    k.identifier = f("KLIENT");
  }
  return k;
}

}  // namespace kvor
