/*
 * Works on whole tables through Table's public calls: field lists become arrays and back, tables
 * are created from such arrays or another table's fields, and records are copied across. Paths
 * that make a table end in Table::create with a complete field list. Paths that add records append
 * a blank, then put its fields, so the last record still needs the closing flush or commit.
 */
#include "db/table_ops.h"

#include <cctype>

#include "db/table_error.h"
#include "rt/cp852_literal.h"
#include "rt/text.h"

using namespace rt::cp852_literals;

namespace db {

namespace {

using rt::ErrorCode;

// copyStructureExtended puts by position 0 to 3, so this order must match its calls.
const std::vector<FieldDesc> kExtendedFields = {{"FIELD_NAME", 'C', 10, 0},
                                                {"FIELD_TYPE", 'C', 1, 0},
                                                {"FIELD_LEN", 'N', 3, 0},
                                                {"FIELD_DEC", 'N', 3, 0}};

// Appends a blank record, asking the error handler whether to try again while the append lock is held
// elsewhere.
void appendOrFail(Table& t) {
  // Called with its default argument, appendBlank drops a shared table's held record locks first.
  while (!t.appendBlank()) {
    auto e = tableError(ErrorCode::AppendLock, "Nie udało się zablokować dopisywania"_cp852, t.path(), 33,
                        "DBAPPEND");
    // Declining the retry throws, so a normal return means the new blank record is current.
    if (!rt::raiseRetry(e)) throw rt::ErrorException(e);
  }
}

}  // namespace

rt::ArrayRef structureOf(const Table& table) {
  auto out = rt::Array::make();
  for (const FieldDesc& f : table.layout().fields()) {
    out->add(rt::arrayOf(
        {rt::Value(f.name), rt::Value(std::string(1, f.type)), rt::Value(f.len), rt::Value(f.dec)}));
  }
  return out;
}

std::vector<FieldDesc> fieldsFromStructure(const rt::Array& structure) {
  std::vector<FieldDesc> fields;
  for (const rt::Value& row : structure.items()) {
    // Elements count from 1. The type text must not be empty because its first character is taken
    // below: {"name", "char", 10, 0} becomes NAME, C, 10, 0.
    const rt::Array* r = row.isArray() ? row.array().get() : nullptr;
    if (!r || r->size() < 3 || !r->get(1).isText() || !r->get(2).isText() || r->get(2).text().empty() ||
        !r->get(3).isNumber()) {
      failTable(ErrorCode::Arg, "Błędny wiersz struktury"_cp852, {}, 0, "DBCREATE");
    }
    FieldDesc f;
    f.name = rt::upperAscii(r->get(1).text());
    f.type = char(std::toupper(uint8_t(r->get(2).text()[0])));
    f.len = int(r->get(3).num());
    f.dec = r->get(4).isNumber() ? int(r->get(4).num()) : 0;
    fields.push_back(std::move(f));
  }
  return fields;
}

void createFromStructure(std::string_view dosPath, const rt::Array& structure) {
  Table::create(dosPath, fieldsFromStructure(structure));
}

void copyStructure(const Table& table, std::string_view dosPath, const std::vector<std::string>& names) {
  std::vector<FieldDesc> fields;
  if (names.empty()) fields = table.layout().fields();
  for (const std::string& n : names) {
    int i = table.fieldIndex(n);
    // Fails before Table::create is reached, so an unknown name creates no file.
    if (i < 0) failTable(ErrorCode::NoVar, "Brak zmiennej", table.path(), 0, n);
    fields.push_back(table.layout().fields()[size_t(i)]);
  }
  Table::create(dosPath, fields);
}

void copyStructureExtended(const Table& table, std::string_view dosPath) {
  Table::create(dosPath, kExtendedFields);
  auto out = Table::open(dosPath, {.shared = false});
  if (!out)
    failTable(ErrorCode::Open, "Błąd otwarcia"_cp852, std::string(dosPath), 0, "COPY STRUCTURE EXTENDED");
  for (const FieldDesc& f : table.layout().fields()) {
    appendOrFail(*out);
    out->put(0, rt::Value(f.name));
    out->put(1, rt::Value(std::string(1, f.type)));
    out->put(2, rt::Value(f.len));
    out->put(3, rt::Value(f.dec));
  }
  out->commit();
  out->close();
}

uint32_t appendFrom(Table& target, std::string_view dosPath) {
  auto source = Table::open(dosPath, {.shared = true, .readOnly = true});
  // A failed open that the handler lets pass returns 0, the same as a source with nothing to copy.
  if (!source) return 0;
  // Source position -> target position of each field both tables have with the same type.
  std::vector<std::pair<int, int>> pairs;
  for (size_t i = 0; i < source->layout().fieldCount(); ++i) {
    const FieldDesc& f = source->layout().fields()[i];
    int j = target.fieldIndex(f.name);
    // Lengths and decimals are not compared. Source NAME, AGE and target AGE, NAME with equal
    // types give the pairs (0,1) and (1,0).
    if (j >= 0 && target.layout().fields()[size_t(j)].type == f.type) pairs.emplace_back(int(i), j);
  }
  uint32_t added = 0;
  // Every record is read whatever SET DELETED says, so that deleted ones are left out here.
  for (uint32_t r = 1; r <= source->recCount(); ++r) {
    source->goTo(r);
    if (source->deleted()) continue;
    appendOrFail(target);
    for (auto [from, to] : pairs) target.put(to, source->get(from));
    ++added;
  }
  target.flush();
  source->close();
  return added;
}

}  // namespace db
