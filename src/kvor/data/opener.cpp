/*
 * Opens a table described by a definition in its numbered work area, creating, restructuring and
 * indexing it on the way as the mode letters allow. DBFOPEN hands the definition to an OpenRun,
 * whose run() takes the steps in order: directory, missing file, open, structure check, indexes. A
 * failed step mostly goes through fail(), which closes the area and gives false. The paths in
 * checkedTables() outlive a run, so a structure already compared in an area is not compared again
 * on each open.
 */
#include "kvor/data/opener.h"

#include <array>

#include "db/order_list.h"
#include "db/table_ops.h"
#include "kvor/base/error_texts.h"
#include "kvor/data/data_routines.h"
#include "kvor/data/path_lock.h"
#include "kvor/data/structure_compare.h"
#include "kvor/data/table_rewrite.h"
#include "kvor/data/temp_stem.h"
#include "kvor/data/work_area_access.h"
#include "kvor/screen/alert.h"
#include "kvor/screen/common_texts.h"
#include "kvor/screen/draw.h"
#include "kvor/screen/message_line.h"
#include "kvor/screen/messages.h"
#include "kvor/screen/regions.h"
#include "os/clock.h"
#include "os/files.h"
#include "rt/cp852_literal.h"
#include "rt/sets.h"
#include "rt/strings.h"
#include "rt/text.h"
#include "rt/variables.h"
#include "term/terminal.h"

using namespace rt::cp852_literals;

namespace kvor {

namespace {

constexpr int kEsc = 27;
const char *const kIndexCreateFailed = "Błąd tworzenia indeksów zbioru "_cp852;
const char *const kIndexOpenFailed = "Błąd otwierania indeksów zbioru "_cp852;

// The DBF path whose structure was last compared in each work area (index 0
// unused).
std::array<std::string, 256> &checkedTables() {
  // The work area number is the index. Closing a table does not clear its entry, so opening the
  // same path there again skips the comparison.
  static std::array<std::string, 256> checked;
  return checked;
}

// The mode letters (their table is in docs/kvor-data.md), upper-cased; "R" and "I" bring "X" with
// them.
class OpenMode {
 public:
  explicit OpenMode(std::string_view letters) : letters_(rt::UPPER(letters)) {
    // Rewriting the table and building indexes both need it exclusively. For example "ar" becomes
    // "ARX".
    if ((has('R') || has('I')) && !has('X')) letters_ += 'X';
  }
  bool has(char c) const { return letters_.find(c) != std::string::npos; }

 private:
  std::string letters_;
};

// Paths are compared as plain strings, so they all pass through this one form.
std::string trimUpper(std::string_view s) { return rt::UPPER(rt::ALLTRIM(s)); }

// Waits for a key at most `seconds` where there is a screen, else lets the time
// pass on the clock.
int waitKey(double seconds) {
  if (term::hasTerminal()) return keys().inkey(seconds);
  os::clock().sleep(seconds);
  // 0 is never Esc, so without a screen only the time budget ends a wait.
  return 0;
}

rt::ErrorRef textError(const std::string &text) {
  rt::ErrorRef e = rt::ErrorObject::make(rt::ErrorCode::Corruption, text);
  e->subsystem = "KVOR";
  return e;
}

// One run of the opener over one definition; every step of the algorithm is a
// member.
class OpenRun {
 public:
  OpenRun(const TableDefinition &def, OpenMode mode)
      : def_(def),
        mode_(mode),
        dbf_(dbfPathOf(def)),
        dir_(trimUpper(def.directory.value_or(""))),
        area_(def.number),
        quiet_(mode.has('E')) {
    // Work areas keep aliases in capitals; a definition made on the spot may
    // not.
    def_.alias = rt::upperAscii(rt::ALLTRIM(def_.alias));
  }

  bool run();

 private:
  // "X" wins over "H"; with neither, the global exclusive setting decides. "HI" therefore opens
  // exclusively, since "I" has brought "X" with it.
  bool requestedExclusive() const { return mode_.has('X') || (!mode_.has('H') && rt::sets().exclusive); }
  bool fail(const std::string &text, const rt::ErrorRef &error, bool showWithoutError = false);
  bool waitForDirectory();
  bool createMissing(bool &buildIndexes);
  rt::ErrorRef openAndWait(bool exclusive);
  // Makes sure the table is open exclusively here (reopening it so when it is
  // not).
  rt::ErrorRef holdExclusively();
  bool indexesMissing() const;
  bool indexTextsDiffer();
  rt::ErrorRef openIndexes();
  bool rebuildAndOpen(const std::string &suffix);

  TableDefinition def_;
  OpenMode mode_;
  std::string dbf_;
  std::string dir_;  // the table's directory ("" the current one)
  int area_;
  bool quiet_;
  bool exclusiveNow_ = false;  // the table is open exclusively in its area
};

// Without an error and without showWithoutError nothing is shown, which suits a refusal the user
// has just given. The result is false in every case, so callers can return it directly.
bool OpenRun::fail(const std::string &text, const rt::ErrorRef &error, bool showWithoutError) {
  if (!quiet_ && (error || showWithoutError)) {
    std::string message = text;
    if (error) message += ERRDESC(*error) + ERRDOS(*error);
    MYALERT(rt::Value(message), rt::arrayOf({kPressEnterOrEscWide}));
  }
  // Guarded, so that trouble while closing cannot hide the failure being reported.
  rt::guarded([&] { workAreas().close(area_); });
  // BLAD is set only where the variable already exists; it is not created here.
  if (rt::Variables::exists("BLAD")) rt::Variables::assign("BLAD", rt::Value(1));
  return false;
}

// Asks again until the directory is free or the answer is not the first button. A quiet run gives
// up at the first refusal.
bool OpenRun::waitForDirectory() {
  while (!ISPATHFREE(dir_)) {
    if (quiet_) return false;
    rt::Value buttons = rt::arrayOf({kRetryButton, "Przerwij"});
    if (MYALERT(rt::Value("Brak dostępu do katalogu zbioru: "_cp852 + dbf_), buttons) != 1) return false;
  }
  return true;
}

// True means that the run may go on, not that a table was made. It also comes back when the file
// exists, the definition has no fields or "A" is absent.
bool OpenRun::createMissing(bool &buildIndexes) {
  if (os::exists(dbf_) || def_.fields.empty() || !mode_.has('A')) return true;
  bool create =
      mode_.has('P') || quiet_ ||
      MYALERT(rt::Value("Stworzyć brakujący zbiór "_cp852 + dbf_), rt::arrayOf({"Tak", "Nie"})) == 1;
  if (!create) return true;  // the open that follows fails on the missing file
  if (!TempStem::claim(dir_))
    return fail("Błąd tworzenia zbioru roboczego "_cp852 + dbf_ + ";", nullptr, true);
  // Widths given by name refer to fields listed before them, as they are when
  // the table is made.
  StructureComparison made = COMPARESTRU(def_.fields, {}, false);
  rt::ErrorRef error = made.error.empty() ? rt::guarded([&] { db::Table::create(dbf_, made.structure); })
                                          : textError(made.error);
  if (error) return fail("Błąd tworzenia zbioru "_cp852 + dbf_ + ";", error);
  // Index files of an earlier table may still lie on disk, so a check for missing files alone
  // would not be enough.
  buildIndexes = true;
  return true;
}

rt::ErrorRef OpenRun::openAndWait(bool exclusive) {
  db::WorkAreas &areas = workAreas();
  rt::Value prntf = rt::Variables::get("PRNTF");
  // The budget is in seconds and is tested after each attempt. With the default 5 it reaches 0
  // after ten half-second waits and -0.5 after the eleventh, so there are eleven attempts; a
  // budget of 0 still allows one.
  double budget = prntf.isNumber() ? prntf.num() : 5;
  std::string waitText = "Proszę czekać na dostęp do zbioru "_cp852 + dbf_ + " ...";
  for (;;) {
    bool opened = false;
    rt::ErrorRef error = rt::guarded([&] {
      opened = areas.use(area_, dbf_, def_.alias, db::OpenOptions{!exclusive, false});
    });
    if (!error && opened) {
      exclusiveNow_ = exclusive;
      return nullptr;
    }
    // An open refused without an error gets one of code Corruption, which the test below does not
    // count as held elsewhere, so it ends the loop at once.
    if (!error) error = textError("Odmowa otwarcia");
    // System error 32 is a sharing violation, which may pass when the other user closes the file.
    // Other errors would not change by waiting.
    bool heldElsewhere =
        error->genCode == int(rt::ErrorCode::Open) && error->osCode == 32 && error->canDefault;
    if (!heldElsewhere) {
      rt::guarded([&] { areas.close(area_); });
      return error;
    }
    if (term::hasTerminal() && !quiet_) KOMENT(waitText);
    int key = waitKey(0.5);
    budget -= 0.5;
    if (key == kEsc || budget < 0) {
      rt::guarded([&] { areas.close(area_); });
      return error;
    }
  }
}

rt::ErrorRef OpenRun::holdExclusively() {
  // The flag is not reset when the area is closed, so the area must also be in use.
  if (exclusiveNow_ && workAreas().used(area_)) return nullptr;
  return openAndWait(true);
}

// Only the existence of the files is tested; their keys are compared later, once they are open.
bool OpenRun::indexesMissing() const {
  for (const IndexEntry &entry : def_.indexes)
    if (!os::exists(indexPathOf(def_, entry))) return true;
  return false;
}

rt::ErrorRef OpenRun::openIndexes() {
  return rt::guarded([&] {
    db::OrderList &orders = workAreas().orders(area_);
    // A rebuild calls this a second time, so the list starts empty to keep files from being added
    // twice.
    orders.clear();
    for (const IndexEntry &entry : def_.indexes) {
      db::OrderTexts texts{entry.key, entry.forText, rt::ExprMode::Restricted};
      orders.add(indexPathOf(def_, entry), &texts);
    }
    if (orders.count() > 0) orders.setOrder(1);
    workAreas().tableIn(area_)->goTop();
  });
}

// Case is ignored but spaces count. A FOR text is compared only when the definition has one, so a
// stored condition is no difference when the definition leaves it empty.
bool OpenRun::indexTextsDiffer() {
  db::OrderList &orders = workAreas().orders(area_);
  for (size_t i = 0; i < def_.indexes.size() && i < orders.count(); ++i) {
    const IndexEntry &entry = def_.indexes[i];
    // Orders count from 1 and definition entries from 0, so entry 0 is compared with order 1.
    const db::NtxHeader &stored = orders.at(i + 1).header();
    if (rt::UPPER(stored.keyText) != rt::UPPER(entry.key)) return true;
    if (!entry.forText.empty() && rt::UPPER(stored.forText) != rt::UPPER(entry.forText)) return true;
  }
  return false;
}

// Builds every index under an exclusive hold, then opens the table again as
// asked and its indexes.
bool OpenRun::rebuildAndOpen(const std::string &suffix) {
  if (rt::ErrorRef e = holdExclusively()) return fail(std::string(kIndexCreateFailed) + dbf_ + suffix, e);
  if (rt::ErrorRef e = MAKEINDEX(area_, def_, dbf_))
    return fail(std::string(kIndexCreateFailed) + dbf_ + suffix, e);
  // Built under an exclusive hold, the table is opened again as shared when that was asked, and
  // only then are its indexes opened.
  if (!requestedExclusive())
    if (rt::ErrorRef e = openAndWait(false)) return fail("", e);
  if (rt::ErrorRef e = openIndexes()) return fail(std::string(kIndexOpenFailed) + dbf_ + suffix, e);
  return true;
}

bool OpenRun::run() {
  db::WorkAreas &areas = workAreas();
  // Checked before the number is used as an index into checkedTables().
  if (area_ < 1 || area_ > db::WorkAreas::kAreaCount)
    return fail("", textError("Numer obszaru roboczego "_cp852 + std::to_string(area_) + " poza zakresem"));
  areas.select(area_);
  std::string &checked = checkedTables()[static_cast<size_t>(area_)];
  // Already open and checked here: nothing to do but what "C" asks at the end.
  if (mode_.has('O') && areas.used(area_) && areas.alias(area_) == def_.alias && checked == dbf_) {
    if (mode_.has('C')) areas.close(area_);
    return true;
  }
  // An alias can belong to one area at a time, so the area holding it is closed first.
  if (int other = def_.alias.empty() ? 0 : areas.aliasArea(def_.alias)) areas.close(other);
  if (!mode_.has('L') && !waitForDirectory()) return fail("", nullptr);

  bool buildIndexes = false;
  if (!createMissing(buildIndexes)) return false;
  areas.select(area_);
  if (rt::ErrorRef e = openAndWait(requestedExclusive())) return fail("", e);

  // A path not yet checked in this area is compared, and so is any table under "R" or "T". "S"
  // leaves the comparison out altogether.
  bool compare = checked != dbf_ || mode_.has('R') || mode_.has('T');
  bool compared = false;
  StructureComparison change;
  if (!mode_.has('S') && compare) {
    change = COMPARESTRU(def_.fields, areas.tableIn(area_)->layout().fields(), mode_.has('T'));
    if (!change.error.empty())
      return fail("Błąd kontroli struktury zbioru "_cp852 + dbf_ + ";", textError(change.error));
    compared = true;
  }
  // "R" rewrites the table even when nothing differs: the present layout becomes the target, with
  // no fills.
  if (mode_.has('R') && !change.changed) {
    change.structure = areas.tableIn(area_)->layout().fields();
    change.fills.clear();
    change.changed = true;
  }
  if (change.changed) {
    if (!quiet_ && !mode_.has('R') && !mode_.has('P') &&
        MYALERT(rt::Value("Nieaktualna struktura zbioru " + dbf_),
                rt::arrayOf({"Aktualizacja", "Rezygnacja"})) != 1) {
      rt::guarded([&] { areas.close(area_); });
      return false;
    }
    const std::string failure = "Błąd aktualizacj zbioru "_cp852 + dbf_ + ";";
    if (rt::ErrorRef e = holdExclusively()) return fail(failure, e);
    if (rt::ErrorRef e = REGENERATE(area_, dbf_, dir_, change)) return fail(failure, e);
    // Reopened exclusively: the index rebuild that follows needs the table to
    // itself as well.
    if (rt::ErrorRef e = openAndWait(mode_.has('N') ? requestedExclusive() : true)) return fail("", e);
    // The old indexes no longer fit the rewritten table. Under "N" the flag has no effect, as the
    // index steps are skipped.
    buildIndexes = true;
  }

  if (!mode_.has('N')) {
    if (mode_.has('I') || buildIndexes || indexesMissing()) {
      if (!rebuildAndOpen(";")) return false;
    } else if (rt::ErrorRef e = openIndexes()) {
      return fail(std::string(kIndexOpenFailed) + dbf_ + ";", e);
    }
    // Possible only now, because the stored texts are read from the headers of the open indexes.
    if (indexTextsDiffer() && !rebuildAndOpen(" (KLUCZ);")) return false;
  } else if (exclusiveNow_ && !requestedExclusive()) {
    if (rt::ErrorRef e = openAndWait(false)) return fail("", e);
  }

  // Noted only after every step has succeeded, so a run that failed on the way is compared again
  // next time.
  if (compared) checked = dbf_;
  if (mode_.has('C')) areas.close(area_);
  return true;
}

}  // namespace

std::string dbfPathOf(const TableDefinition &def) {
  return trimUpper(def.directory.value_or("") + rt::ALLTRIM(def.dbf));
}

std::string indexPathOf(const TableDefinition &def, const IndexEntry &entry) {
  return trimUpper(def.directory.value_or("") + rt::ALLTRIM(entry.file));
}

bool DBFOPEN(const std::optional<TableDefinition> &def, std::string_view modeText) {
  registerDataRoutines();
  OpenMode mode(modeText);
  if (!def) {
    if (!mode.has('E'))
      MYALERT(rt::Value("Próba otwarcia nieznanego zbioru !"_cp852), rt::arrayOf({kPressEnterOrEsc}));
    return false;
  }
  MessageLineKeeper line;
  OpenRun run(*def, mode);
  return run.run();
}

// Stops at the first table that fails; those opened before it stay open. An empty list gives true.
bool DBFOPENALL(const std::vector<TableDefinition> &defs, std::string_view mode) {
  for (const TableDefinition &def : defs)
    if (!DBFOPEN(def, mode)) return false;
  return true;
}

// Gives the path last checked in the area, even if the table has since been closed, or an empty
// value when there is none.
rt::Value ERRRETFILE(int area) {
  if (area < 1 || area > 254) return {};
  const std::string &path = checkedTables()[static_cast<size_t>(area)];
  return path.empty() ? rt::Value() : rt::Value(path);
}

// Afterwards the "O" shortcut no longer applies either, since it needs the stored path to match.
void ERASECHECKED() {
  for (std::string &path : checkedTables()) path.clear();
}

}  // namespace kvor
