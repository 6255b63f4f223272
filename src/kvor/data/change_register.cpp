/*
 * Logs field changes, appends and deletions of the suite's tables as rows in a register table.
 * ZMIAINI must run first: it switches logging on if the register exists and reads the three watch
 * lists. For an update the caller takes a snapshot with REJZMIA_START, changes the record,
 * collects differences with REJZMIA_END and passes them to REJZMIA_ZAP, all with the same area
 * selected; appends and deletions need only the last call. Every path ends in writeRows, which
 * opens the register for one batch and closes it again. REJMEMO skips the ZMIAINI switch and
 * checks the file itself.
 */
#include "kvor/data/change_register.h"

#include <array>
#include <vector>

#include "db/table.h"
#include "kvor/base/current_user.h"
#include "kvor/base/whole_file.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/locks.h"
#include "kvor/data/opener.h"
#include "kvor/data/record_key.h"
#include "kvor/data/structure_compare.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "os/files.h"
#include "rt/compare.h"
#include "rt/dates.h"
#include "rt/numbers.h"
#include "rt/strings.h"

namespace kvor {

namespace {

constexpr const char* kRegisterDbf = kChangeRegisterDbf;
// Higher areas are not watched. The register is opened there, so its own writes are never logged.
constexpr int kLastWatchedArea = 250;
constexpr int kFirstOwnArea = 251;

// The run's switch and the watched lists of updates, appends and deletions (empty: every table).
struct RegisterState {
  bool active = false;
  std::string updates;
  std::string appends;
  std::string deletions;
};

RegisterState& state() {
  static RegisterState s;
  return s;
}

// One row of a change.
struct Row {
  std::string field;
  rt::Value before;
  rt::Value after;
};

// Only the first 1,000 bytes of a list count.
constexpr uint64_t kListFileLimit = 64 * 1024;

// An unreadable or empty file gives an empty list, which means that every table is watched, not
// none.
std::string readList(const char* name) {
  auto bytes = readWholeFile(std::string("\\QZ\\INSTAL\\") + name, kListFileLimit);
  if (!bytes.ok()) return {};
  std::string text = bytes.value.substr(0, 1000);
  // A file written by the platform's whole-file write ends with the end-of-file byte after the text.
  while (!text.empty() && text.back() == '\x1A') text.pop_back();
  if (text.empty()) return {};
  // The list file ends with a line end, which the last two characters are.
  text = text.size() >= 2 ? text.substr(0, text.size() - 2) : std::string();
  return rt::ALLTRIM(text);
}

const std::string* listOf(char kind) {
  switch (kind) {
    case 'A':
      return &state().updates;
    case 'D':
      return &state().appends;
    case 'K':
      return &state().deletions;
    default:
      return nullptr;
  }
}

char kindLetter(std::string_view kind) { return kind.empty() ? '\0' : kind[0]; }

bool watched(char kind, const std::string& table) {
  const std::string* list = listOf(kind);
  if (!list) return false;
  // This is a plain substring search and case counts. Table names arrive in lower case, so lists
  // must be in lower case, and a list holding "klient" also watches a table named "kl".
  return list->empty() || list->find(table) != std::string::npos;
}

TableDefinition registerDefinition(int area, bool withFields) {
  TableDefinition d;
  // The free area serves as the definition's number, which makes the opener use that area instead
  // of a catalogue one.
  d.number = area;
  d.alias = "RZ";
  d.directory = "";  // the DBF name carries the whole path
  d.dbf = kRegisterDbf;
  if (withFields)
    d.fields = {{"NAZWAZB", 'C', 8, 0},
                {"SYMBOL", 'C', 20, 0},
                {"MAG", 'C', 3, 0},
                {"POZYCJA", 'C', 5, 0},
                {"DATA_ZM", 'D', 8, 0},
                {"GODZ_ZM", 'C', 8, 0},
                {"UZYTKC", 'C', 2, 0, "STR(FIELD->UZYTK,2,0)"},
                {"POLE", 'C', 20, 0},
                {"INFO", 'C', 40, 0},
                {"PRZED", 'C', 40, 0},
                {"PO", 'C', 40, 0},
                {"NRREK", 'N', 8, 0}};
  return d;
}

// A field the register lacks is skipped, so a register with fewer columns still takes the rest of
// the row.
void put(db::Table& t, std::string_view name, const rt::Value& v) {
  int i = t.fieldIndex(name);
  if (i >= 0) t.put(i, v);
}

// Appends the rows to the register and closes it again; nothing is written (and nothing shown)
// when it cannot be opened.  The area selected before is selected again.  (ZAPRZ)
void writeRows(const std::vector<Row>& rows, const std::string& table, const RecordKey& key,
               uint32_t record) {
  // Remembered before the opener selects the register's area, because callers go on working in
  // their own.
  const int previous = workAreas().selected();
  const int area = firstFreeRegisterArea();
  if (area == 0) return;
  // An error ends the batch but not the function, so the area is still closed and the old one
  // selected. Closing has its own guard, so that a failure there cannot prevent the final select.
  rt::guarded([&] {
    if (!DBFOPEN(registerDefinition(area, true), "EP")) return;
    db::Table& t = workAreas().current();
    for (const Row& row : rows) {
      // A row whose record cannot be added is dropped and the next one is tried.
      if (!ADDREC(false)) continue;
      put(t, "DATA_ZM", rt::Value(rt::DATE()));
      put(t, "GODZ_ZM", rt::Value(rt::TIME()));
      put(t, "UZYTKC", rt::Value(USER_STR()));
      put(t, "POLE", rt::Value(row.field));
      // Cut to the 40 characters of PRZED and PO, so a long memo shows only its beginning and a
      // change further on can leave both columns looking equal.
      put(t, "PRZED", rt::Value(rt::LEFT(KONW(row.before), 40)));
      put(t, "PO", rt::Value(rt::LEFT(KONW(row.after), 40)));
      put(t, "NAZWAZB", rt::Value(table));
      put(t, "SYMBOL", rt::Value(key.symbol));
      put(t, "MAG", rt::Value(key.warehouse));
      put(t, "POZYCJA", rt::Value(key.position));
      put(t, "INFO", rt::Value(key.info));
      put(t, "NRREK", rt::Value(static_cast<long long>(record)));
      // Committed row by row, so rows already written remain if a later one fails.
      t.commit();
    }
  });
  rt::guarded([&] { workAreas().close(area); });
  workAreas().select(previous);
}

// The memo tables REJMEMO knows: alias, key field, memo field and the row's label.
struct MemoTable {
  int number;
  const char* alias;
  const char* key;
  const char* memo;
  const char* label;
};
constexpr MemoTable kMemoTables[] = {{33, "KL", "KLIENT", "OPIS", "OPIS-memo"},
                                     {34, "RO", "KLIENT", "TRESC", "TRESC-memo"},
                                     {35, "HI", "KLIENT", "TRESC", "TRESC-memo"},
                                     {89, "HP", "SWW", "TRESC", "TRESC-memo"}};

// Drops the last four characters, so "KSO.DBF" gives "kso"; this assumes a three-letter extension,
// and a name shorter than four characters gives an empty text.
std::string lowerStem(std::string_view dbf) {
  std::string name(dbf);
  name = name.size() >= 4 ? name.substr(0, name.size() - 4) : std::string();
  return rt::LOWER(name);
}

// Word-wraps the text at the width and gives its first `count` lines.
std::vector<std::string> firstLines(const std::string& text, size_t width, size_t count) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size() && lines.size() < count) {
    size_t take = std::min(width, text.size() - at);
    if (at + take < text.size()) {
      // The search includes the character just past the width, so a word that exactly fills the
      // line stays whole: at width 5, "abcde fgh" gives "abcde" and "fgh". A word longer than the
      // width is cut at the width, so each pass moves forward.
      size_t blank = text.rfind(' ', at + take);
      if (blank != std::string::npos && blank > at) take = blank - at + 1;
    }
    lines.push_back(rt::RTRIM(text.substr(at, take)));
    at += take;
  }
  return lines;
}

}  // namespace

// Returns 0 when all areas from 251 up are taken; writeRows then writes nothing.
int firstFreeRegisterArea() {
  for (int area = kFirstOwnArea; area <= db::WorkAreas::kAreaCount; ++area)
    if (!workAreas().used(area)) return area;
  return 0;
}

bool createChangeRegisterTable() {
  // An existing register is kept as it is; its structure is not checked here.
  if (os::exists(kRegisterDbf)) return true;
  TableDefinition d = registerDefinition(0, true);
  StructureComparison made = COMPARESTRU(d.fields, {}, false);
  if (!made.error.empty()) return false;
  return !rt::guarded([&] { db::Table::create(kRegisterDbf, made.structure); });
}

void resetChangeRegister() { state() = RegisterState{}; }

bool changeRegisterActive() { return state().active; }

void ZMIAINI() {
  resetChangeRegister();
  // Decided once per call, so a register created later takes effect only when ZMIAINI runs again.
  state().active = os::exists(kRegisterDbf);
  if (!state().active) return;
  state().updates = readList("listaZbA.txt");
  state().appends = readList("listaZbD.txt");
  state().deletions = readList("listaZbK.txt");
}

std::string registerTableName(int area) {
  // The catalogue's name comes first; only for an area it does not know is the name taken from the
  // open table's path.
  rt::Value dbf = KVORDBF(area);
  if (dbf.isText()) return lowerStem(dbf.text());
  db::Table* t = workAreas().tableIn(area);
  if (!t) return {};
  std::string path = t->path();
  size_t slash = path.find_last_of("\\/:");
  return lowerStem(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string KONW(const rt::Value& v) {
  if (v.isText()) return std::string(v.text());
  // Numbers get a fixed width of 15 with four decimals: 12.5 becomes "12.5000" behind eight
  // blanks.
  if (v.isNumber()) return rt::STR(v.num(), 15, 4);
  if (v.isDate()) return rt::DTOC(v.date());
  if (v.isLogical()) return v.logical() ? "T" : "N";
  return {};
}

// True means that logging is on, not that a snapshot was taken. For an unwatched table the
// snapshot keeps its value, so the caller must pass one that is not an array, or REJZMIA_END will
// compare against old data.
bool REJZMIA_START(rt::Value& snapshot, std::string_view kind) {
  const int area = workAreas().selected();
  if (!state().active || area > kLastWatchedArea) return false;
  if (watched(kindLetter(kind), registerTableName(area))) {
    db::Table& t = workAreas().current();
    rt::ArrayRef values = rt::Array::make();
    for (size_t i = 0; i < t.layout().fields().size(); ++i) values->add(t.get(static_cast<int>(i)));
    snapshot = rt::Value(values);
  }
  return true;
}

bool REJZMIA_END(const rt::Value& snapshot, rt::Value& changes) {
  if (!state().active) return false;
  // An existing list is extended, so differences from several calls can be gathered before one
  // REJZMIA_ZAP.
  if (!changes.isArray()) changes = rt::Value(rt::Array::make());
  if (!snapshot.isArray()) return true;
  db::Table& t = workAreas().current();
  const auto& fields = t.layout().fields();
  for (size_t i = 0; i < fields.size(); ++i) {
    // Snapshot items count from 1 and table fields from 0. They match only if the same table is
    // still selected as at REJZMIA_START.
    rt::Value before = snapshot.array()->get(i + 1);
    rt::Value after = t.get(static_cast<int>(i));
    // Exact: with the prefix rule a memo that only gained text at its end would compare equal.
    if (rt::valuesEqual(before, after, true)) continue;
    changes.array()->add(rt::arrayOf({rt::Value(fields[i].name), before, after}));
  }
  return true;
}

void REJZMIA_ZAP(const rt::Value& changes, std::string_view kindText) {
  const int area = workAreas().selected();
  if (!state().active || area > kLastWatchedArea || !workAreas().used(area)) return;
  const char kind = kindLetter(kindText);
  const std::string table = registerTableName(area);
  std::vector<Row> rows;
  // The update list is not checked again, since an unwatched table has no snapshot and so brings
  // no changes.
  if (kind == 'A' && changes.isArray()) {
    for (const rt::Value& c : changes.array()->items())
      if (c.isArray())
        rows.push_back({std::string(c.array()->get(1).textOr()), c.array()->get(2), c.array()->get(3)});
  }
  // Appends and deletions are written for the tables their own lists watch, as updates are.
  bool single = (kind == 'D' || kind == 'K') && watched(kind, table);
  if (rows.empty() && !single) return;
  // Built while the changed record's area is still selected, before writeRows moves to the
  // register.
  RecordKey key = WSTAWRZ(table, workAreas().alias(area));
  // The record's identifier goes into the "before" column and "after" stays empty, for appends and
  // deletions alike.
  if (single)
    rows.push_back({kind == 'D' ? "DOPISANO" : "SKASOWANO", rt::Value(key.identifier), rt::Value("")});
  writeRows(rows, table, key, workAreas().current().recNo());
}

bool REJMEMO(int number, const std::string& newText) {
  if (!os::exists(kRegisterDbf)) return true;
  rt::Value dbf = KVORDBF(number);
  if (!dbf.isText()) return true;
  const std::string table = lowerStem(dbf.text());
  if (!watched('A', table)) return true;
  for (const MemoTable& m : kMemoTables) {
    if (m.number != number) continue;
    rt::Value symbol, old;
    // Fields are read through the alias without selecting the area. If the table is not open the
    // error is caught and the change goes unlogged; every path returns true, so the caller is
    // never held up.
    rt::ErrorRef error = rt::guarded([&] {
      symbol = workAreas().field(m.alias, m.key);
      old = workAreas().field(m.alias, m.memo);
    });
    if (error || rt::valuesEqual(old, rt::Value(newText), true)) return true;
    RecordKey key;
    key.symbol = std::string(symbol.textOr());
    // Three blanks fill the C 3 field MAG; record number 0 is written because none is read here.
    key.warehouse = "   ";
    writeRows({{m.label, old, rt::Value(newText)}}, table, key, 0);
  }
  return true;
}

// Applies to area 37 alone and does not consult the append list.
void REJZMIA_NOWY() {
  if (!state().active || workAreas().selected() != 37 || !workAreas().used(37)) return;
  writeRows({{"NOWY", rt::Value("REKORD"), rt::Value("")}}, registerTableName(37), RecordKey{},
            workAreas().current().recNo());
}

std::string watchedListText(char kind) {
  static const std::array<std::pair<char, const char*>, 3> headings = {
      {{'A', "Zbiory monitorowane podczas aktualizacji;;"},
       {'D', "Zbiory monitorowane podczas dopisywania;;"},
       {'K', "Zbiory monitorowane podczas kasowania;;"}}};
  std::string text;
  for (const auto& [letter, heading] : headings)
    if (letter == kind) text = heading;
  const std::string* list = listOf(kind);
  if (!list || list->empty()) return text + "WSZYSTKIE";
  // Three lines of up to 60 characters are shown, joined by semicolons; the rest of a longer list
  // is left out of the message.
  std::vector<std::string> lines = firstLines(*list, 60, 3);
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? ";" : "") + lines[i];
  return text;
}

void LZBA() { MYALERT(rt::Value(watchedListText('A'))); }
void LZBD() { MYALERT(rt::Value(watchedListText('D'))); }
void LZBK() { MYALERT(rt::Value(watchedListText('K'))); }

}  // namespace kvor
