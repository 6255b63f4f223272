/*
 * Holds the field pairs of both transfer directions in memory and keeps the user's choice of them
 * in a selection table on disk. A DirectionScope must be alive first, since the aliases, the
 * selection number and the mapping table in use all follow from its CE and KC variables. OPENPOL
 * then drives the rest: it refreshes the price descriptions, makes a missing selection table from
 * the source table's structure, reads the stored choices into the mapping rows and writes those
 * rows back. The last functions turn a stored expression into text or a type letter, so that it
 * can be compared with the type of a field.
 */
#include "tary/card_mapping.h"

#include "db/table.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/opener.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/messages.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/expression.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "tary/card_selection.h"

using namespace rt::cp852_literals;

namespace tary {

namespace {

// These catalogue numbers also serve as work area numbers: selectionTable() passes
// selectionNumber() straight to tableIn().
constexpr int kSelectionToCard = 173;
constexpr int kSelectionToPrices = 174;
// The work table of the structure listing, in the current directory while the selection table is
// made.
constexpr const char* kWorkTable = "WYBPOL1.DBF";

// The rows of the price-list fields both tables share; the descriptions of the two directions differ.
std::vector<MappingRow> rows(const std::vector<const char*>& descriptions) {
  struct Shape {
    const char* source;
    const char* target;
    char type;
    int len, dec;
  };
  // The order matters. Descriptions are matched to these rows by position, priceRows() swaps row
  // 8, and fillPriceDescriptions() addresses the prices as rows 5 to 9. A row inserted before them
  // shifts all of those indexes, and a description list shorter than this table would be read past
  // its end.
  static const Shape kShapes[] = {{"SWW", "SWW", 'C', 13, 0},
                                  {"RODZT", "RODZT", 'C', 10, 0},
                                  {"NAZWA", "NAZWA", 'C', 40, 0},
                                  {"NAZWA1", "NAZWA1", 'C', 40, 0},
                                  {"JEDNMIARY", "JEDNMIARY", 'C', 3, 0},
                                  {"CENAZA", "CENAZA", 'N', 17, 2},
                                  {"CENAHB", "CENAHB", 'N', 17, 2},
                                  {"CENAH", "CENAH", 'N', 17, 2},
                                  {"CENADB", "CENAHB", 'N', 17, 2},
                                  {"CENAD", "CENAD", 'N', 17, 2},
                                  {"CENA_WAL", "CENA_WAL", 'N', 12, 2},
                                  {"WALUTA", "WALUTA", 'C', 3, 0},
                                  {"K_MAD", "K_MAD", 'C', 2, 0},
                                  {"K_MAH", "K_MAH", 'C', 2, 0},
                                  {"K_POB", "K_POB", 'C', 2, 0},
                                  {"K_VAT", "K_VAT", 'C', 2, 0}};
  std::vector<MappingRow> out;
  for (size_t i = 0; i < std::size(kShapes); ++i) {
    const Shape& s = kShapes[i];
    out.push_back({s.source, descriptions[i], s.type, s.len, s.dec, s.target, {}, false});
  }
  return out;
}

std::vector<MappingRow> cardRows() {
  std::vector<MappingRow> r =
      rows({"Indeks produktu", "Rodzaj produktu", "Nazwa produktu", "Druga część nazwy produktu"_cp852,
            "Jednostka miary", "Łączna cena zakupu"_cp852, "Cena hurt.sprzedaży netto"_cp852,
            "Cena hurt.sprzedaży brutto"_cp852, "Cena detal.sprzedaży netto"_cp852,
            "Cena detal.sprzedaży brutto"_cp852, "Cena Walutowa", "Kod waluty", "Kod marży detalicznej"_cp852,
            "Kod marży hurtowej"_cp852, "Kod podatku obrotowego", "Kod podatku VAT"});
  return r;
}

// After the swap, row 8 reads CENAHB and writes CENADB, while row 6 reads CENAHB and writes
// CENAHB. A source name alone therefore does not identify a row in this direction; source and
// target together do.
std::vector<MappingRow> priceRows() {
  std::vector<MappingRow> r =
      rows({"Indeks produktu", "Rodzaj produktu", "Nazwa produktu", "Druga część nazwy produktu"_cp852,
            "Jednostka miary", "Cena zakupu", "Cena hurtowa bez podatku", "Cena hurtowa",
            "Cena detaliczna bez podatku", "Cena detaliczna", "Cena Walutowa", "Kod waluty",
            "Kod marży detalicznej"_cp852, "Kod marży hurtowej"_cp852, "Kod podatku obrotowego",
            "Kod podatku VAT"});
  // The card file has no retail net price: its second price takes the price list's.
  std::swap(r[8].source, r[8].target);
  r[10].description = rt::PADR(r[10].description, 27);
  return r;
}

std::string variableText(const std::string& name) { return std::string(rt::Variables::get(name).textOr()); }

db::Table* selectionTable() {
  db::WorkAreas& areas = kvor::workAreas();
  return areas.tableIn(selectionNumber());
}

std::string trimmed(db::Table& t, const char* field) {
  return rt::ALLTRIM(t.get(t.fieldIndex(field)).textOr());
}

const std::vector<db::FieldDesc>& listingFields() {
  static const std::vector<db::FieldDesc> fields = {{"FIELD_NAME", 'C', 10, 0},
                                                    {"FIELD_TYPE", 'C', 1, 0},
                                                    {"FIELD_LEN", 'N', 3, 0},
                                                    {"FIELD_DEC", 'N', 3, 0}};
  return fields;
}

// The source table's structure listed one field a record, the fields the target lacks with the same
// type marked deleted.
bool writeStructureListing() {
  // A listing left by a run that was stopped is of no use; whatever the letter case of its name.
  (void)os::eraseFile(kWorkTable);
  // The source table must already be open under its alias, because its layout is read below
  // without a check.
  db::Table::create(kWorkTable, listingFields());
  auto work = db::Table::open(kWorkTable, db::OpenOptions{false, false});
  if (!work) return false;
  const db::Table* source = kvor::workAreas().tableIn(kvor::workAreas().aliasArea(sourceAlias()));
  for (const db::FieldDesc& f : source->layout().fields()) {
    if (!work->appendBlank()) return false;
    work->put(0, rt::Value(f.name));
    work->put(1, rt::Value(std::string(1, f.type)));
    work->put(2, rt::Value(f.len, 0));
    work->put(3, rt::Value(f.dec, 0));
    // fieldType() gives "U" for a field the target lacks, which differs from the source's letter
    // just as another type does, so one comparison covers both cases.
    if (fieldType(targetAlias(), f.name) != std::string(1, f.type)) work->markDeleted();
    work->commit();
  }
  return true;
}

// The name the selection table is made under before it is complete.
std::string unfinishedName(const std::string& path) { return path.substr(0, path.rfind('.')) + ".TMP"; }

// Makes the selection table from the listing (the pairs of fields of the same name) under another
// name and renames it when it is whole, so that a run stopped half way leaves no selection table and
// the next one makes it again.
bool createSelectionTable(const std::string& path) {
  // A false return, or an error on the way, can leave the work table or the unfinished table
  // behind; OPENPOL erases both.
  if (!writeStructureListing()) return false;
  const std::string unfinished = unfinishedName(path);
  (void)os::eraseFile(unfinished);
  std::vector<db::FieldDesc> fields = listingFields();
  fields.push_back({"NAZWA_POLA", 'C', 30, 0});
  fields.push_back({"POLE_WYJ", 'C', 10, 0});
  fields.push_back({"WYR", 'C', 30, 0});
  db::Table::create(unfinished, fields);
  {
    // The inner block ends the life of both table objects before the work table is erased and the
    // unfinished one renamed.
    auto work = db::Table::open(kWorkTable, db::OpenOptions{false, true});
    auto made = db::Table::open(unfinished, db::OpenOptions{false, false});
    if (!work || !made) return false;
    DeletedShown shown;
    for (work->goTop(); !work->eof(); work->skip(1)) {
      if (work->deleted()) continue;
      if (!made->appendBlank()) return false;
      // The new table's layout starts with the four listing fields, so positions 0 to 3 agree in
      // both. Positions 4 and 5, NAZWA_POLA and POLE_WYJ, begin as the field's own name, and WYR
      // stays blank, which stands for the source field itself.
      for (int i = 0; i < 4; ++i) made->put(i, work->get(i));
      made->put(4, work->get(0));
      made->put(5, work->get(0));
      made->commit();
    }
  }
  (void)os::eraseFile(kWorkTable);
  return os::renameFile(unfinished, path) == 0;
}

// Every row is cleared first, so a pair without a live record ends up not chosen and without an
// expression. A record whose source and target match no mapping row is ignored here, and
// disappears when OPENPOL rewrites the table.
void syncChoices(db::Table& t, std::vector<MappingRow>& table) {
  for (MappingRow& row : table) {
    row.chosen = false;
    row.expression.clear();
  }
  for (t.goTop(); !t.eof(); t.skip(1)) {
    if (t.deleted()) continue;
    const std::string source = trimmed(t, "FIELD_NAME"), target = trimmed(t, "POLE_WYJ");
    for (MappingRow& row : table)
      if (row.source == source && row.target == target) {
        row.chosen = true;
        row.expression = trimmed(t, "WYR");
      }
  }
}

}  // namespace

// Both tables are built on the first call, whichever direction is asked for. Callers get a
// reference to the shared rows and change them in place, so choices read for one direction remain
// until syncChoices() runs for it again.
std::vector<MappingRow>& mappingTable(bool toCard) {
  static std::vector<MappingRow> card = cardRows();
  static std::vector<MappingRow> prices = priceRows();
  return toCard ? card : prices;
}

// CE holds the source alias and KC the target alias, and the names of the variables are also the
// two possible values. Towards the card file CE is "CE" and KC is "KC"; the other way CE is "KC"
// and KC is "CE", which is why towardsCard() needs to look at CE alone.
DirectionScope::DirectionScope(bool toCard) {
  scope_.declare("CE", rt::Value(toCard ? "CE" : "KC"));
  scope_.declare("KC", rt::Value(toCard ? "KC" : "CE"));
  scope_.declare("LICZA", rt::Value(0));
  scope_.declare("LICZD", rt::Value(0));
  scope_.declare("WSKU", rt::Value(false));
  scope_.declare("DSWW", rt::Value(0));
  scope_.declare("DLC", rt::Value(0));
  scope_.declare("ILPOL", rt::Value(0));
  for (const char* name : {"TABPOL1", "TABPOL2", "TABWYR"})
    scope_.declare(name, rt::Value(rt::Array::make()));
}

bool towardsCard() { return variableText("CE") == "CE"; }
std::string sourceAlias() { return variableText("CE"); }
std::string targetAlias() { return variableText("KC"); }
int selectionNumber() { return towardsCard() ? kSelectionToCard : kSelectionToPrices; }

void fillPriceDescriptions() {
  std::vector<MappingRow>& card = mappingTable(true);
  const std::string home = variableText("MEMWAL");
  const char* kinds[] = {"Łączna cena zakupu  (netto  "_cp852, "Cena hurt.sprzedaży (netto  "_cp852,
                         "Cena hurt.sprzedaży (brutto "_cp852, "Cena detal.sprzedaży(netto  "_cp852,
                         "Cena detal.sprzedaży(brutto "_cp852};
  // Rows 5 to 9 are the five prices CENAZA, CENAHB, CENAH, CENADB and CENAD, in the order of the
  // kinds above.
  for (size_t i = 0; i < 5; ++i) card[5 + i].description = kinds[i] + home + ")";
  std::vector<MappingRow>& prices = mappingTable(false);
  // Four card prices go to rows 5, 6, 7 and 9; row 8, the one with swapped fields, keeps its fixed
  // description. For k = 4 the text comes from MKCCENA4, MKCPOBC4 and MKCWAL4 and goes to row 9,
  // CENAD.
  const size_t priceRowsOf[] = {5, 6, 7, 9};
  for (int k = 1; k <= 4; ++k) {
    const std::string n = std::to_string(k);
    const bool gross = rt::ALLTRIM(variableText("MKCPOBC" + n)) == "T";
    prices[priceRowsOf[k - 1]].description = "Cena " + rt::PADR(variableText("MKCCENA" + n), 11) +
                                             (gross ? "(brutto " : "(netto  ") + variableText("MKCWAL" + n) +
                                             ")";
  }
}

// The first row with that source wins, so under alias "KC" the field CENAHB gets the description
// of row 6 and not that of row 8. An alias other than "CE" selects the card file's table.
std::string NAZWAPOLA(std::string_view field, std::string_view alias) {
  rt::CallFrame frame("NAZWAPOLA");
  const std::string name = rt::ALLTRIM(field);
  for (const MappingRow& row : mappingTable(rt::UPPER(rt::ALLTRIM(alias)) == "CE"))
    if (row.source == name) return row.description;
  return "Brak";
}

void DOPISZREK(const MappingRow& row) {
  rt::CallFrame frame("DOPISZREK");
  db::Table* t = selectionTable();
  if (!t || !t->appendBlank()) return;
  // A field missing from the selection table is passed over, so the rest of the record is still
  // stored.
  auto put = [t](const char* field, const rt::Value& v) {
    if (int i = t->fieldIndex(field); i >= 0) t->put(i, v);
  };
  put("FIELD_NAME", rt::Value(row.source));
  put("NAZWA_POLA", rt::Value(row.description));
  put("FIELD_TYPE", rt::Value(std::string(1, row.type)));
  put("FIELD_LEN", rt::Value(row.len, 0));
  put("FIELD_DEC", rt::Value(row.dec, 0));
  put("POLE_WYJ", rt::Value(row.target));
  // An expression is stored just for a chosen pair; dropping the choice also drops its expression.
  put("WYR", rt::Value(row.chosen ? row.expression : std::string()));
  if (!row.chosen) t->markDeleted();
  t->commit();
}

bool OPENPOL() {
  rt::CallFrame frame("OPENPOL");
  fillPriceDescriptions();
  std::optional<kvor::TableDefinition> def = kvor::KVORFILE(selectionNumber());
  if (!def) return false;
  kvor::KVORPREPARE(*def);
  const std::string path = kvor::dbfPathOf(*def);
  // The file gets its final name after it has been filled, so its existence is enough to tell that
  // it is complete.
  const bool created = !os::exists(path);
  if (created) {
    kvor::KOMENT("Tworzenie zbioru pomocniczego");
    bool made = false;
    rt::ErrorRef e = rt::guarded([&] { made = createSelectionTable(path); });
    if (e || !made) {
      (void)os::eraseFile(kWorkTable);
      (void)os::eraseFile(unfinishedName(path));
      kvor::UWAGA("Błąd tworzenia zbioru "_cp852 + path);
      return false;
    }
  }
  if (!kvor::KVOROPEN(selectionNumber(), {}, "X")) return false;
  if (created) WYBPOL();
  db::Table& t = *selectionTable();
  std::vector<MappingRow>& table = mappingTable(towardsCard());
  DeletedShown shown;
  // The choices must be in memory before zap() empties the table, or they would be lost. The
  // rewrite then restores the fixed row order and the current descriptions, and with deleted
  // records shown goTop() can stop on the first row even when it is not chosen.
  syncChoices(t, table);
  t.zap();
  for (const MappingRow& row : table) DOPISZREK(row);
  t.goTop();
  return true;
}

// An empty expression for SWW becomes "CE->SWW" towards the card file and "KC->SWW" the other way.
// The alias in the text ties the field to the source table whichever area is selected.
std::string sourceText(std::string_view expression, std::string_view sourceField) {
  const std::string e = rt::ALLTRIM(expression);
  return e.empty() ? sourceAlias() + "->" + rt::ALLTRIM(sourceField) : e;
}

std::string storedExpressionType(std::string_view text) {
  rt::ExpressionRef compiled = rt::compileExpression(text, rt::ExprMode::Restricted);
  if (!compiled) return "UE";
  db::WorkAreas& areas = kvor::workAreas();
  // Evaluation needs the source area selected so that bare field names refer to it. The guard
  // catches a failure before the restoring select, so the caller's area comes back in that case
  // too.
  const int previous = areas.selected();
  if (const int source = areas.aliasArea(sourceAlias()); source > 0) areas.select(source);
  rt::Value result;
  rt::ErrorRef failed = rt::guarded([&] { result = compiled->eval(); });
  areas.select(previous);
  if (failed) return "U";
  const char letter = result.typeLetter();
  // A memo holds text: it goes into a character field like one.
  return std::string(1, letter == 'M' ? 'C' : letter);
}

std::string fieldType(std::string_view alias, std::string_view field) {
  db::WorkAreas& areas = kvor::workAreas();
  const int area = areas.aliasArea(alias);
  const db::Table* t = area > 0 ? areas.tableIn(area) : nullptr;
  // An alias that is not open and a field that is not there both end as -1 and so as "U".
  const int i = t ? t->fieldIndex(rt::ALLTRIM(field)) : -1;
  if (i < 0) return "U";
  return std::string(1, t->layout().fields()[size_t(i)].type);
}

}  // namespace tary
