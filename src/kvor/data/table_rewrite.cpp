#include "kvor/data/table_rewrite.h"

#include <fcntl.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "db/index_create.h"
#include "db/table_ops.h"
#include "kvor/base/paths.h"
#include "kvor/data/opener.h"
#include "kvor/data/temp_stem.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/common_texts.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/progress.h"
#include "kvor/screen/regions.h"
#include "os/atomic_write.h"
#include "os/file.h"
#include "os/files.h"
#include "os/path_mapper.h"
#include "rt/cp852_literal.h"
#include "rt/sets.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

const char *const kScratchAlias = "S_DBFOPEN";

rt::ErrorRef filesError(int osCode, const std::string &file = {}) {
  rt::ErrorRef e = rt::ErrorObject::make(rt::ErrorCode::Create, "Błąd zarządzania zbiorami roboczymi"_cp852);
  e->subsystem = "KVOR";
  e->osCode = osCode;
  e->filename = file;
  return e;
}

rt::ErrorRef notExclusive(const std::string &dbfPath) {
  rt::ErrorRef e = rt::ErrorObject::make(rt::ErrorCode::Shared, "Zbiór nie jest otwarty na wyłączność"_cp852,
                                         "REGENERATE");
  e->subsystem = "KVOR";
  e->filename = dbfPath;
  return e;
}

// The area the new table is built in: 8 as the suite expects, else (8 taken by
// an outer rewrite) the highest free one.
int scratchArea() {
  db::WorkAreas &areas = workAreas();
  if (!areas.used(8)) return 8;
  for (int a = db::WorkAreas::kAreaCount; a > 8; --a)
    if (!areas.used(a)) return a;
  return 0;
}

// The progress window of a pass over the table, where there is a screen; the screen under it comes
// back at the end.  The window is drawn at its pace and in its final state.
class Progress {
 public:
  explicit Progress(uint64_t total, std::function<void(uint64_t done)> draw)
      : total_(total), paced_([this, draw = std::move(draw)] { draw(done_); }), shown_(term::hasTerminal()) {
    if (shown_) saved_ = SSCREEN();
  }
  ~Progress() {
    if (shown_) RSCREEN(saved_);
  }
  void at(uint64_t done) {
    done_ = done;
    paced_.step();
  }
  // The whole pass done.
  void finish() {
    at(total_);
    paced_.finish();
  }
  // How many records the index build reads between two calls of its progress.
  uint64_t every() const { return std::max<uint64_t>(1, total_ / 40); }

 private:
  uint64_t total_;
  uint64_t done_ = 0;
  PacedProgress paced_;
  bool shown_;
  rt::Value saved_;
};

// The copy of every live record into the new table in `scratch`.
void copyRecords(int area, int scratch, const std::string &dbfPath, const StructureComparison &change) {
  db::WorkAreas &areas = workAreas();
  db::Table &source = *areas.tableIn(area);
  db::Table &target = *areas.tableIn(scratch);
  std::vector<int> from;
  for (const db::FieldDesc &f : target.layout().fields()) from.push_back(source.fieldIndex(f.name));
  std::vector<std::pair<int, rt::BlockRef>> fills;
  for (const FieldFill &fill : change.fills)
    if (rt::BlockRef block = initialValueBlock(*fill.field)) fills.emplace_back(fill.position, block);

  bool wasDeleted = rt::sets().deleted;
  rt::sets().deleted = true;  // deleted records are not carried over
  struct Restore {
    bool value;
    ~Restore() { rt::sets().deleted = value; }
  } restore{wasDeleted};

  uint32_t total = source.recCount();
  Progress progress(total, [&](uint64_t done) {
    ODOMETER1("Reorganizacja zbioru.", dbfPath, total, static_cast<double>(done));
  });
  uint64_t n = 0;
  for (source.goTop(); !source.eof(); source.skip(1)) {
    (void)target.appendBlank();  // the new table is open exclusive: an append is always granted
    for (size_t i = 0; i < from.size(); ++i)
      if (from[i] >= 0) target.put(static_cast<int>(i), source.get(from[i]));
    for (auto &[position, block] : fills) {
      rt::AreaSelection inNew(areas, scratch);
      // An initial value that gives nothing (IIF(FIELD->FISKUS, FIELD->DATASP, NIL)) leaves the
      // field as the new record has it, empty.
      if (rt::Value value = (*block)(); !value.isNil()) target.put(position, value);
    }
    progress.at(++n);
  }
  progress.finish();
  target.commit();
}

// Puts the new files in place of the old ones.  The originals go aside first
// and come back on any failure; they are erased only once the new files stand
// under the table's names.
int swapFiles(const std::string &dbf, const TempStem &stem, std::string &originalAt) {
  std::string memo = db::Table::memoPathFor(dbf);
  std::string asideDbf = stem.with("$$F"), asideMemo = stem.with("$$T");
  std::string newDbf = stem.with("DBF"), newMemo = stem.with("DBT");
  if (int rc = os::renameFile(dbf, asideDbf)) return rc;
  bool memoAside = false;
  auto putBack = [&] {
    bool back = (!memoAside || os::renameFile(asideMemo, memo) == 0) && os::renameFile(asideDbf, dbf) == 0;
    if (!back) originalAt = asideDbf;  // the original is whole, under its set-aside name
  };
  if (os::exists(memo)) {
    if (int rc = os::renameFile(memo, asideMemo)) {
      putBack();
      return rc;
    }
    memoAside = true;
  }
  if (int rc = os::renameFile(newDbf, dbf)) {
    putBack();
    return rc;
  }
  if (os::exists(newMemo)) {
    if (int rc = os::renameFile(newMemo, memo)) {
      // The new table went in already: it moves back to its temporary name
      // before the original returns.
      if (os::renameFile(dbf, newDbf) != 0) os::eraseFile(dbf);
      putBack();
      return rc;
    }
  }
  os::eraseFile(asideDbf);
  if (memoAside) os::eraseFile(asideMemo);
  return 0;
}

// The same exchange for a table reached through a symbolic link (administrators put tables on other
// disks): renamed, the new file would take the link's place and the data would stay behind, so each
// file is rewritten through its link.  The originals are copied aside under the stem first, so that
// a kill between the two files leaves them whole there, as the renames do.
int swapThroughLinks(const std::string &dbf, const TempStem &stem, std::string &originalAt) {
  const std::string memo = db::Table::memoPathFor(dbf);
  const std::string asideDbf = stem.with("$$F"), asideMemo = stem.with("$$T");
  const bool oldMemo = os::exists(memo), newMemo = os::exists(stem.with("DBT"));
  auto dropAside = [&] {
    os::eraseFile(asideDbf);
    os::eraseFile(asideMemo);
  };
  int rc = copyFileOver(dbf, asideDbf);
  if (rc == 0 && oldMemo) rc = copyFileOver(memo, asideMemo);
  if (rc == 0) rc = copyFileOver(stem.with("DBF"), dbf);
  if (rc != 0) {
    dropAside();  // the table's own files are untouched
    return rc;
  }
  if (newMemo) {
    if ((rc = copyFileOver(stem.with("DBT"), memo)) != 0) {
      if (copyFileOver(asideDbf, dbf) != 0) {
        originalAt = asideDbf;  // the original is whole, under its set-aside name
        return rc;
      }
      dropAside();
      return rc;
    }
  }
  dropAside();
  os::eraseFile(stem.with("DBF"));  // copied in; renames would have left nothing behind either
  os::eraseFile(stem.with("DBT"));
  return 0;
}

}  // namespace

int copyFileOver(const std::string &from, const std::string &to) {
  auto host = os::hostPath(from);
  if (!host.ok()) return host.error;
  auto in = os::File::openHost(host.value, O_RDONLY);
  if (!in.ok()) return in.error;
  return os::rewriteFile(to, [&](os::File &out) {
    char buffer[65536];
    for (;;) {
      auto got = in.value.read(buffer, sizeof buffer);
      if (!got.ok()) return got.error;
      if (got.value == 0) return 0;
      if (auto put = out.write(std::string_view(buffer, got.value)); !put.ok()) return put.error;
    }
  });
}

rt::ErrorRef REGENERATE(int area, const std::string &dbfPath, const std::string &directory,
                        const StructureComparison &change) {
  db::WorkAreas &areas = workAreas();
  db::Table *old = areas.tableIn(area);
  if (!old || old->shared()) return notExclusive(dbfPath);
  // What a rewrite killed halfway left here goes before this one adds its own.
  removeAbandonedStems(directory);
  std::optional<TempStem> stem = TempStem::claim(directory);
  if (!stem) return filesError(os::lastError() ? os::lastError() : os::dos::kAccessDenied, directory);
  int scratch = scratchArea();
  if (scratch == 0) return filesError(os::dos::kTooManyFiles);
  std::string alias = areas.aliasArea(kScratchAlias) ? "S_DBF" + std::to_string(scratch) : kScratchAlias;

  areas.orders(area).clear();
  rt::ErrorRef error = rt::guarded([&] {
    db::Table::create(stem->with("DBF"), change.structure);
    if (!areas.use(scratch, stem->with("DBF"), alias, db::OpenOptions{false, false}))
      rt::throwError(filesError(os::dos::kSharing, stem->with("DBF")));
    copyRecords(area, scratch, dbfPath, change);
    areas.close(scratch);
  });
  if (!error) {
    std::string originalAt;
    const bool linked = os::isSymbolicLink(dbfPath) || os::isSymbolicLink(db::Table::memoPathFor(dbfPath));
    if (int rc =
            linked ? swapThroughLinks(dbfPath, *stem, originalAt) : swapFiles(dbfPath, *stem, originalAt))
      error = filesError(rc, originalAt.empty() ? dbfPath : originalAt);
  }
  if (error) {
    rt::guarded([&] { areas.close(scratch); });
    os::eraseFile(stem->with("DBF"));
    os::eraseFile(stem->with("DBT"));
  }
  return error;
}

rt::ErrorRef MAKEINDEX(int area, const TableDefinition &def, const std::string &dbfPath) {
  db::WorkAreas &areas = workAreas();
  db::Table *table = areas.tableIn(area);
  if (!table || table->shared()) return notExclusive(dbfPath);
  removeAbandonedStems(EXTRACTPATH(dbfPath));
  db::OrderList &orders = areas.orders(area);
  orders.clear();
  uint64_t count = table->recCount();
  uint64_t total = count * def.indexes.size();
  std::string path;  // of the index being built
  Progress progress(total, [&](uint64_t done) {
    ODOMETER1("Indeksowanie zbioru: " + dbfPath, "Indeks: " + path, static_cast<double>(total),
              static_cast<double>(done));
  });
  rt::ErrorRef error;
  for (size_t i = 0; i < def.indexes.size() && !error; ++i) {
    const IndexEntry &entry = def.indexes[i];
    path = indexPathOf(def, entry);
    if (term::hasTerminal()) CMT("");
    if (os::exists(path)) {
      if (int rc = os::eraseFile(path)) {
        error = rt::ErrorObject::make(
            rt::ErrorCode::Create, "Skasowanie starego zbioru indeksowego;" + path + kFileProbablyInUseText);
        error->osCode = rc;
        break;
      }
    }
    db::IndexSpec request;
    request.path = path;
    request.keyText = entry.key;
    request.forText = entry.forText;
    request.mode = rt::ExprMode::Restricted;
    request.unique = entry.unique;
    request.progressEvery = progress.every();
    request.progress = [&, i](uint64_t scanned) { progress.at(i * count + scanned); };
    error = rt::guarded([&] { db::createIndex(orders, request); });
  }
  if (!error) progress.finish();
  orders.clear();
  return error;
}

}  // namespace kvor
