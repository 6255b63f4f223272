#include "kvor/finance/document_ids.h"

#include <vector>

#include "db/table_ops.h"
#include "kvor/base/paths.h"
#include "kvor/data/catalogue.h"
#include "kvor/data/locks.h"
#include "kvor/data/opener.h"
#include "kvor/data/table_rewrite.h"
#include "kvor/data/temp_stem.h"
#include "kvor/data/work_area_access.h"
#include "kvor/finance/service_table.h"
#include "kvor/screen/alert.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/error.h"
#include "rt/sets.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr int kHighestCode = 127;

bool skippedCode(int code) { return code == 32 || code == 34 || code == 39; }

bool emptyIdentifier(std::string_view identifier) {
  for (char c : identifier)
    if (c != 9 && c != 10 && c != 13 && c != 32) return false;
  return true;
}

std::string identifierOf(db::Table& table) {
  std::string id(fieldOf(table, "DOKID").textOr());
  id.resize(kIdentifierLength, '\0');
  return id;
}

// Hides deleted records for a walk through an index: a blanked record's blank identifier would
// otherwise sort above identifiers that begin with a control code.
class DeletedHidden {
 public:
  DeletedHidden() : was_(rt::sets().deleted) { rt::sets().deleted = true; }
  ~DeletedHidden() { rt::sets().deleted = was_; }
  DeletedHidden(const DeletedHidden&) = delete;
  DeletedHidden& operator=(const DeletedHidden&) = delete;

 private:
  bool was_;
};

// Gives a record up: blanked, without identifier (so it sorts first and is reused) and deleted.
void dropRecord(db::Table& table) {
  CZYSCREK();
  putField(table, "DOKID", rt::Value(noIdentifier()));
  table.markDeleted();
  table.commit();
}

// Whether the current record holds an issued identifier: not a placeholder, blank or given code 0.
bool holdsIdentifier(db::Table& table) {
  const std::string id = identifierOf(table);
  return id != noIdentifier() && !emptyIdentifier(id);
}

// The identifier a new one follows: the highest in table 64, read while it is locked, so that no
// other workstation issues the same one meanwhile.  The highest record is locked and the table
// looked at again until the highest one is ours; nothing when a lock cannot be had.
//
// Another workstation writes a record before it moves the record's index entry, and the index is
// read before the record: the bottom entry may still have the blank key of that workstation's
// fresh placeholder while its record already holds five characters of code 0.  So a record counts
// by what it holds, not by where its entry stands: placeholders, this run's excepted, are passed
// over like blank records, and only a walk that meets no identifier down to this run's placeholder
// shows that none has been issued.
//
// Then other workstations may be issuing the first identifier too: the first placeholder issues it
// and the others wait for that one as for a highest identifier (each following its own, two would
// both issue the first).  Its owner waits for nobody, so no two wait for each other.  The owner
// looks once more from the bottom after finding its placeholder first: a placeholder before it may
// have been given the first identifier between the two looks, and the second one sees it.
std::optional<std::string> lockHighest(db::Table& ids, uint32_t placeholder) {
  bool first = false;
  for (;;) {
    ids.goBottom();
    while (!ids.eof() && !ids.bof() && ids.recNo() != placeholder && !holdsIdentifier(ids)) ids.skip(-1);
    const bool issuedFound = !ids.eof() && !ids.bof() && ids.recNo() != placeholder;
    if (!issuedFound) {
      if (first) return noIdentifier();
      ids.goTop();
    }
    // A placeholder locked here is one whose workstation went without issuing: none was issued.
    if (!issuedFound && (ids.eof() || ids.recNo() == placeholder || ids.isLocked(ids.recNo()))) {
      first = true;
      continue;
    }
    if (ids.isLocked(ids.recNo())) return identifierOf(ids);
    if (!LOCKREC(false, false, true)) return std::nullopt;
  }
}

// The highest free work area, for the new register.
int freeArea() {
  for (int a = db::WorkAreas::kAreaCount; a > 0; --a)
    if (!workAreas().used(a)) return a;
  return 0;
}

// Writes the new register beside the old one, in the stem's table.
rt::ErrorRef fillRegister(db::Table& ids, const TempStem& stem) {
  db::WorkAreas& areas = workAreas();
  const int scratch = freeArea();
  return rt::guarded([&] {
    db::copyStructure(ids, stem.with("DBF"));
    if (scratch == 0 || !areas.use(scratch, stem.with("DBF"), "S_IDOBR", db::OpenOptions{false, false}))
      rt::throwError(rt::ErrorObject::make(rt::ErrorCode::Open, "Rejestr identyfikatorów niedostępny"_cp852,
                                           "REBUILDID"));
    db::Table& fresh = *areas.tableIn(scratch);
    const int field = fresh.fieldIndex("DOKID");
    {
      ServiceTable documents(kDocumentsTable, false);
      if (!documents.ok())
        rt::throwError(rt::ErrorObject::make(rt::ErrorCode::Open, "Rejestr identyfikatorów niedostępny"_cp852,
                                             "REBUILDID"));
      db::Table& d = documents.table();
      for (d.goTop(); !d.eof(); d.skip(1)) {
        (void)fresh.appendBlank();  // the new table is open exclusive: an append is always granted
        fresh.put(field, rt::Value(identifierOf(d)));
      }
    }
    fresh.commit();
    areas.close(scratch);
  });
}

// The rebuild of an open table 64 held exclusively, so that no other workstation issues identifiers
// from it meanwhile.  The new register is made whole beside it first.  Its index files go next, so
// that whichever table stands under the name after a kill, the next open builds its index from it;
// the table itself is replaced in one step, so the name never holds a part of either register.
int rebuildHeld() {
  db::WorkAreas& areas = workAreas();
  db::Table& ids = *areas.tableIn(kIdentifiersTable);
  const std::string dbf = ids.path();
  std::vector<std::string> indexFiles;
  db::OrderList& orders = areas.orders(kIdentifiersTable);
  for (size_t i = 1; i <= orders.count(); ++i) indexFiles.push_back(orders.fullPath(i));
  const std::string directory = EXTRACTPATH(dbf);
  removeAbandonedStems(directory);
  std::optional<TempStem> stem = TempStem::claim(directory);
  if (!stem) return -1;
  int result = -1;
  if (!fillRegister(ids, *stem)) {
    for (const std::string& file : indexFiles) os::eraseFile(file);
    if (copyFileOver(stem->with("DBF"), dbf) == 0) result = 0;
  }
  os::eraseFile(stem->with("DBF"));
  return result;
}

}  // namespace

std::string noIdentifier() { return std::string(kIdentifierLength, '\0'); }

std::string nextIdentifier(std::string_view identifier) {
  std::string id(identifier.substr(0, kIdentifierLength));
  id.resize(kIdentifierLength, '\0');
  do {
    bool carry = true;
    for (size_t i = kIdentifierLength; i-- > 0 && carry;) {
      int code = static_cast<unsigned char>(id[i]) + 1;
      if (skippedCode(code)) ++code;
      carry = code > kHighestCode;
      id[i] = static_cast<char>(carry ? 0 : code);
    }
  } while (emptyIdentifier(id));
  return id;
}

std::optional<std::string> NEXTDOKID(std::string_view identifier) {
  if (!workAreas().used(kIdentifiersTable)) {
    MYALERT(rt::Value("Nie udało się wygenerować identyfikatora."_cp852));
    return std::nullopt;
  }
  return nextIdentifier(identifier);
}

int64_t KONWERTID(std::string_view identifier) {
  int64_t number = 0;
  for (size_t i = 0; i < kIdentifierLength; ++i) {
    number *= 128;
    if (i < identifier.size()) number += static_cast<unsigned char>(identifier[i]);
  }
  return number;
}

bool DO_NEW(bool noCommit) {
  db::WorkAreas& areas = workAreas();
  if (!areas.used(kDocumentsTable)) return false;
  const int callerArea = areas.selected();
  const size_t documentsOrder = areas.orders(kDocumentsTable).order();
  std::optional<std::string> issued;
  {
    ServiceTable register_(kIdentifiersTable, false);
    if (register_.ok()) {
      DeletedHidden hidden;
      db::Table& ids = register_.table();
      if (ADDRECALL(false, true)) {
        const uint32_t placeholder = ids.recNo();
        putField(ids, "DOKID", rt::Value(noIdentifier()));
        ids.commit();
        std::optional<std::string> highest = lockHighest(ids, placeholder);
        ids.goTo(placeholder);
        if (highest) {
          issued = nextIdentifier(*highest);
          putField(ids, "DOKID", rt::Value(*issued));
          ids.commit();
        } else {
          dropRecord(ids);
        }
        ids.unlockAll();
      }
    }
  }
  bool added = false;
  if (issued) {
    areas.select(kDocumentsTable);
    if (ADDRECALL(false, true)) {
      db::Table& documents = areas.current();
      putField(documents, "DOKID", rt::Value(*issued));
      putField(documents, "NDOKID", rt::Value(static_cast<double>(KONWERTID(*issued)), 0));
      if (!noCommit) documents.commit();
      added = true;
    }
    areas.orders(kDocumentsTable).setOrder(documentsOrder);
  }
  areas.select(callerArea);
  return added;
}

bool ADDIDOBR(std::string_view identifier) {
  db::WorkAreas& areas = workAreas();
  if (!areas.used(kDocumentsTable)) return false;
  const int callerArea = areas.selected();
  areas.select(kDocumentsTable);
  db::Table& documents = areas.current();
  bool added = LOCKFILE() && ADDRECALL(false, true);
  if (added) {
    putField(documents, "DOKID", rt::Value(std::string(identifier)));
    documents.commit();
  }
  documents.unlockAll();
  areas.select(callerArea);
  return added;
}

bool DELIDOBR(std::string_view identifier) {
  ServiceTable register_(kIdentifiersTable, false);
  if (!register_.ok()) return false;
  std::string key(identifier.substr(0, kIdentifierLength));
  key.resize(kIdentifierLength, '\0');
  if (!register_.orders().seek(rt::Value(key)) || identifierOf(register_.table()) != key) return false;
  if (!LOCKREC(false, true)) return false;
  db::Table& ids = register_.table();
  const uint32_t record = ids.recNo();
  dropRecord(ids);
  ids.unlock(record);
  return true;
}

bool ISARC() { return os::exists("\\QZ\\INSTAL\\ARCDEF.DBF"); }

int REBUILDID(const std::optional<TableDefinition>& definition, bool check) {
  if (ISARC()) return 1;
  db::WorkAreas& areas = workAreas();
  const int callerArea = areas.selected();
  const bool wasOpen = areas.used(kIdentifiersTable);
  areas.close(kIdentifiersTable);
  auto open = [&](std::string_view mode) {
    if (!definition) return KVOROPEN(kIdentifiersTable, {}, mode);
    TableDefinition def = *definition;
    return DBFOPEN(KVORPREPARE(def), mode);
  };
  int result = -1;
  if (open("XPE")) {
    result = rebuildHeld();
    areas.close(kIdentifiersTable);
  }
  if (wasOpen) open("HP");
  areas.select(callerArea);
  if (result == 0 && check && !OBSPRCHECKID()) result = 2;
  return result;
}

bool OBSPRCHECKID() {
  ServiceTable documents(kDocumentsTable, false), register_(kIdentifiersTable, false);
  if (!documents.ok() || !register_.ok()) return false;
  db::Table& d = documents.table();
  db::Table& ids = register_.table();
  if (ISARC()) {
    for (d.goTop(); !d.eof(); d.skip(1)) {
      const std::string id = identifierOf(d);
      if (!register_.orders().seek(rt::Value(id)) || identifierOf(ids) != id) return false;
    }
    return true;
  }
  ids.goTop();
  for (d.goTop(); !d.eof(); d.skip(1), ids.skip(1))
    if (ids.eof() || identifierOf(ids) != identifierOf(d)) return false;
  return true;
}

}  // namespace kvor
