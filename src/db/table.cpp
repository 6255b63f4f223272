#include "db/table.h"

#include <algorithm>
#include <cstring>

#include "db/lock_offsets.h"
#include "db/table_error.h"
#include "os/waiting_lock.h"
#include "rt/clock_source.h"
#include "rt/cp852_literal.h"
#include "rt/sets.h"

using namespace rt::cp852_literals;

namespace db {

namespace {

using rt::ErrorCode;

// How long an append waits for the append byte before it answers that the table is busy; its holders
// keep it for one append only, and a caller that gets false waits the program's long pauses.
constexpr double kAppendLockBudget = 0.25;

UpdateDate today() {
  UpdateDate d;
  rt::calendarDate(rt::currentTime().date, d.year, d.month, d.day);
  return d;
}

}  // namespace

std::string Table::memoPathFor(std::string_view dosPath) {
  std::string p(dosPath);
  size_t slash = p.find_last_of("\\/:");
  size_t dot = p.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return p + ".DBT";
  bool lower = dot + 1 < p.size() && p[dot + 1] >= 'a' && p[dot + 1] <= 'z';
  return p.substr(0, dot) + (lower ? ".dbt" : ".DBT");
}

void Table::create(std::string_view dosPath, const std::vector<FieldDesc>& fields) {
  std::string name(dosPath);
  DbfHeader h;
  try {
    h = makeHeader(fields, today());
  } catch (const FormatError& e) {
    failTable(e.code(), e.what(), name, 0, "DBCREATE");
  }
  std::string bytes = encodeHeader(h);
  bytes += kEndOfFile;
  if (h.hasMemo) MemoFile::create(memoPathFor(dosPath));
  auto f = os::File::create(dosPath);
  if (!f.ok()) failTable(ErrorCode::Create, "Błąd tworzenia"_cp852, name, f.error, "DBCREATE");
  auto w = f.value.writeAt(0, bytes.data(), bytes.size());
  if (!w.ok()) failTable(ErrorCode::Write, "Błąd zapisu"_cp852, name, w.error, "DBCREATE");
  int rc = f.value.sync();
  if (rc != 0) failTable(ErrorCode::Write, "Błąd zapisu"_cp852, name, rc, "DBCREATE");
}

std::unique_ptr<Table> Table::open(std::string_view dosPath, OpenOptions options) {
  const std::string name(dosPath);
  const os::Access access = options.readOnly ? os::Access::Read : os::Access::ReadWrite;
  const os::Share share = options.shared ? os::Share::DenyNone : os::Share::Exclusive;
  for (;;) {
    auto f = os::File::open(dosPath, access, share);
    if (!f.ok()) {
      auto e = tableError(ErrorCode::Open, "Błąd otwarcia"_cp852, name, f.error, "DBUSEAREA");
      e->canDefault = true;
      if (rt::raiseRetry(e)) continue;
      return nullptr;
    }
    std::unique_ptr<Table> t(new Table(std::move(f.value), name, options));
    t->readHeader();
    bool memoFields = std::any_of(t->layout_.fields().begin(), t->layout_.fields().end(),
                                  [](const FieldDesc& d) { return d.type == 'M'; });
    if (memoFields) {
      std::string memoName = memoPathFor(dosPath);
      auto m = os::File::open(memoName, access, share);
      if (!m.ok()) failTable(ErrorCode::Open, "Błąd otwarcia"_cp852, memoName, m.error, "DBUSEAREA");
      t->memo_ = std::make_unique<MemoFile>(std::move(m.value), memoName, options.shared);
    }
    t->goTop();
    return t;
  }
}

Table::Table(os::File file, std::string path, OpenOptions options)
    : file_(std::move(file)), path_(std::move(path)), options_(options), current_(record_.data()) {}

Table::~Table() {
  try {
    close();
  } catch (...) {
    // A failure to write on the way out has been reported to the handler already.
  }
}

void Table::close() {
  if (!file_.isOpen()) return;
  store();
  writeBehindOut();
  if (stampDirty_) writeStamp();
  unlockAll();
  own();
  view_ = {};
  // Both files are closed whatever either answers; a failed close may mean that written data never
  // reached the medium, so it is an error like a failed write.
  appendHeld_ = false;  // the close gives up every lock of the file
  const int tableCode = file_.close();
  const std::string memoName = memo_ ? memo_->name() : std::string();
  const int memoCode = memo_ ? memo_->close() : 0;
  memo_.reset();
  if (tableCode != 0) failTable(ErrorCode::Close, "Błąd zamknięcia"_cp852, path_, tableCode, "DBCLOSEAREA");
  if (memoCode != 0) failTable(ErrorCode::Close, "Błąd zamknięcia"_cp852, memoName, memoCode, "DBCLOSEAREA");
}

void Table::readHeader() {
  char prefix[kDbfPrefixSize];
  auto r = file_.readAt(0, prefix, sizeof prefix);
  if (!r.ok()) failTable(ErrorCode::Read, "Błąd odczytu"_cp852, path_, r.error);
  try {
    std::string_view p(prefix, r.value);
    std::string bytes(headerLengthOf(p), '\0');
    auto h = file_.readAt(0, bytes.data(), bytes.size());
    if (!h.ok()) failTable(ErrorCode::Read, "Błąd odczytu"_cp852, path_, h.error);
    bytes.resize(h.value);
    // The size is taken after the count: an appender writes its record before the count that shows it.
    auto size = file_.size();
    if (!size.ok()) failTable(ErrorCode::Read, "Błąd odczytu"_cp852, path_, size.error);
    DbfHeader header = decodeHeader(bytes, size.value);
    layout_ = RecordLayout(std::move(header.fields));
    headerLength_ = header.headerLength;
    count_ = header.recordCount;
  } catch (const FormatError& e) {
    failFormat(e, path_);
  }
  record_.assign(layout_.recordLength(), kLiveFlag);
  current_ = record_.data();
}

void Table::refreshCount() {
  if (!options_.shared) return;
  char b[kRecordCountSize];
  auto r = file_.readAt(kRecordCountOffset, b, sizeof b);
  if (!r.ok() || r.value != sizeof b) failTable(ErrorCode::Read, "Błąd odczytu"_cp852, path_, r.error);
  count_ = decodeRecordCount(std::string_view(b, sizeof b));
}

uint64_t Table::recordOffset(uint32_t record) const {
  return headerLength_ + uint64_t(record - 1) * layout_.recordLength();
}

void Table::takeRecord(const char* bytes) { current_ = bytes; }

void Table::own() {
  if (current_ == record_.data()) return;
  std::memcpy(record_.data(), current_, record_.size());
  current_ = record_.data();
}

bool Table::readFromView(uint32_t record) {
  const size_t len = layout_.recordLength();
  const uint64_t at = recordOffset(record);
  if (!view_.covers(at, len)) {
    // The file grew (appends) since the view was made, or there is none yet.
    own();
    auto grown = os::FileView::of(file_);
    if (!grown.ok()) return false;
    view_ = std::move(grown.value);
    if (!view_.covers(at, len)) return false;
  }
  takeRecord(view_.data() + at);
  return true;
}

void Table::readRecord(uint32_t record, bool sequential, bool backward) {
  const size_t len = layout_.recordLength();
  if (windowCount_ > 0 && record >= windowFirst_ && record < windowFirst_ + windowCount_) {
    takeRecord(window_.data() + size_t(record - windowFirst_) * len);
    return;
  }
  writeBehindOut();
  // Sequential passes keep to the bounded window, so a scan does not map the whole file in.
  if (!sequential && !options_.shared && readFromView(record)) return;
  own();
  uint32_t first = record;
  uint32_t n = 1;
  if (sequential) {
    uint32_t span = uint32_t(std::max<size_t>(1, kReadAheadBytes / len));
    first = backward ? (record > span ? record - span + 1 : 1) : record;
    n = std::min(span, count_ - first + 1);
  }
  window_.resize(size_t(n) * len);
  auto r = file_.readAt(recordOffset(first), window_.data(), window_.size());
  if (!r.ok()) failTable(ErrorCode::Read, "Błąd odczytu"_cp852, path_, r.error);
  if (r.value < window_.size()) failTable(ErrorCode::Corruption, "Rekord poza końcem zbioru"_cp852, path_);
  windowFirst_ = first;
  windowCount_ = sequential ? n : 0;
  takeRecord(window_.data() + size_t(record - first) * len);
}

void Table::setEofPosition() {
  recno_ = count_ + 1;
  record_.assign(layout_.recordLength(), kLiveFlag);
  current_ = record_.data();
  eof_ = true;
}

bool Table::visible() {
  if (eof_) return true;
  if (deleted() && rt::sets().deleted) return false;
  return !filter_ || filter_();
}

// Steps from a hidden record in the direction until a visible one; false when the table ends first
// (forward: at the end position; backward: nothing changed past the first record).
bool Table::skipHidden(int direction) {
  while (!visible()) {
    if (direction > 0) {
      if (recno_ + 1 > count_) refreshCount();
      if (recno_ + 1 > count_) {
        setEofPosition();
        return false;
      }
    } else if (recno_ <= 1) {
      return false;
    }
    uint32_t next = direction > 0 ? recno_ + 1 : recno_ - 1;
    readRecord(next, true, direction < 0);
    recno_ = next;
  }
  return true;
}

void Table::moved() {
  ++moves_;
  if (afterMove_) afterMove_();
}

void Table::topPosition() {
  refreshCount();
  bof_ = false;
  if (count_ == 0) {
    setEofPosition();
    bof_ = true;
    return;
  }
  readRecord(1, true);
  recno_ = 1;
  eof_ = false;
  if (!skipHidden(1)) bof_ = true;
}

void Table::goTop() {
  if (order_) return order_->goTop(*this);
  store();
  dropWindow();
  topPosition();
  moved();
}

void Table::goBottom() {
  if (order_) return order_->goBottom(*this);
  store();
  dropWindow();
  refreshCount();
  bof_ = false;
  if (count_ == 0) {
    setEofPosition();
    bof_ = true;
  } else {
    readRecord(count_, true, true);
    recno_ = count_;
    eof_ = false;
    if (!skipHidden(-1)) {
      setEofPosition();
      bof_ = true;
    }
  }
  moved();
}

void Table::goTo(uint32_t record) {
  place(record);
  moved();
}

void Table::place(uint32_t record) {
  // A step through an index on an exclusive table: the record straight from the view, nothing to
  // write first and nothing read ahead to forget.
  const uint64_t at = recordOffset(record);
  if (!dirty_ && behindCount_ == 0 && record >= 1 && record <= count_ &&
      view_.covers(at, layout_.recordLength())) {
    windowCount_ = 0;
    current_ = view_.data() + at;
    recno_ = record;
    eof_ = bof_ = false;
    return;
  }
  store();
  dropWindow();
  if (record > count_) refreshCount();
  bof_ = false;
  if (record >= 1 && record <= count_) {
    readRecord(record, false);
    recno_ = record;
    eof_ = false;
  } else {
    setEofPosition();
  }
}

void Table::visit(uint32_t record) {
  store();
  if (record > count_) refreshCount();
  bof_ = false;
  if (record >= 1 && record <= count_) {
    readRecord(record, true);
    recno_ = record;
    eof_ = false;
  } else {
    setEofPosition();
  }
}

void Table::finishMove(bool bof) {
  bof_ = bof;
  moved();
}

void Table::keepingCurrent(const std::function<void()>& pass) {
  own();
  struct Kept {
    Table& t;
    std::string record;
    uint32_t recno, count;
    bool eof, bof, dirty, appendPending;
    ~Kept() {
      t.dropWindow();
      t.record_ = std::move(record);
      t.current_ = t.record_.data();
      t.recno_ = recno;
      t.count_ = count;
      t.eof_ = eof;
      t.bof_ = bof;
      t.dirty_ = dirty;
      t.appendPending_ = appendPending;
    }
  } kept{*this, record_, recno_, count_, eof_, bof_, dirty_, appendPending_};
  // The pass's moves must not write the change: it may be the very write that met the damage.
  dirty_ = appendPending_ = false;
  dropWindow();
  pass();
}

void Table::skipBy(long count) {
  store();
  if (count == 0) {
    dropWindow();
    if (!eof_) readRecord(recno_, false);
    moved();
    return;
  }
  if (order_) return order_->skip(*this, count);
  bof_ = false;
  for (long i = 0; i < std::labs(count); ++i) {
    if (count > 0) {
      if (eof_) break;
      if (recno_ + 1 > count_) refreshCount();
      if (recno_ + 1 > count_) {
        setEofPosition();
        break;
      }
      readRecord(recno_ + 1, true);
      ++recno_;
      if (!skipHidden(1)) break;
    } else {
      if (eof_) refreshCount();
      uint32_t prev = eof_ ? count_ : recno_ - 1;
      bool found = prev >= 1;
      if (found) {
        readRecord(prev, true, true);
        recno_ = prev;
        eof_ = false;
        found = skipHidden(-1);
      }
      if (!found) {
        topPosition();
        bof_ = true;
        break;
      }
    }
  }
  moved();
}

uint32_t Table::recCount() {
  refreshCount();
  return count_;
}

rt::Value Table::get(int index) {
  if (index < 0 || size_t(index) >= layout_.fieldCount()) {
    failTable(ErrorCode::Arg, "Brak pola o tej nazwie", path_, 0, "FIELDGET");
  }
  const FieldDesc& f = layout_.fields()[size_t(index)];
  if (f.type == 'M') return rt::Value::memo(memoText(index));
  if (f.type == 'N') return rt::Value(layout_.number(index)->read(current_), f.dec);
  return decodeField(f, std::string_view(current_ + layout_.offset(size_t(index)), size_t(f.len)));
}

void Table::notANumber(int index) const {
  if (index < 0 || size_t(index) >= layout_.fieldCount()) {
    failTable(ErrorCode::Arg, "Brak pola o tej nazwie", path_, 0, "FIELDGET");
  }
  failTable(ErrorCode::DataType, "Pole nie jest liczbowe", path_, 0, "FIELDGET");
}

std::string Table::memoText(int index) {
  const FieldDesc& f = layout_.fields()[size_t(index)];
  uint32_t block = 0;
  try {
    block = memoBlockOf(std::string_view(current_ + layout_.offset(size_t(index)), size_t(f.len)));
  } catch (const FormatError& e) {
    failFormat(e, path_);
  }
  return memo_ ? memo_->read(block) : std::string();
}

void Table::requireWritable(const char* operation) {
  if (options_.readOnly) failTable(ErrorCode::ReadOnly, "Zbiór tylko do odczytu"_cp852, path_, 0, operation);
  if (!eof_ && !isLocked(recno_))
    failTable(ErrorCode::Unlocked, "Rekord nie jest zablokowany", path_, 0, operation);
}

bool Table::isLocked(uint32_t record) const {
  return !options_.shared || fileLocked_ ||
         std::find(lockedRecords_.begin(), lockedRecords_.end(), record) != lockedRecords_.end();
}

void Table::put(int index, const rt::Value& value) {
  if (index < 0 || size_t(index) >= layout_.fieldCount()) {
    failTable(ErrorCode::Arg, "Brak pola o tej nazwie", path_, 0, "FIELDPUT");
  }
  requireWritable("FIELDPUT");
  if (eof_) return;  // the end position is no record: nothing to write into
  aboutToChange();
  own();
  const FieldDesc& f = layout_.fields()[size_t(index)];
  char* out = &record_[layout_.offset(size_t(index))];
  try {
    if (f.type == 'M') {
      if (!value.isText())
        throw FormatError(ErrorCode::DataType, "zły typ wartości dla pola "_cp852 + f.name);
      // The record on the file still points at the memo it had, and keeps its text until the record
      // that points elsewhere is written: a write refused or a writer killed before it leaves field
      // and memo as they were.  Blocks this change took already are nobody else's to keep.
      const uint32_t old = memoBlockOf(std::string_view(out, size_t(f.len)));
      const bool ours = std::find(freshMemos_.begin(), freshMemos_.end(), old) != freshMemos_.end();
      const uint32_t block = memo_->write(ours ? old : 0, value.text());
      if (block != 0 && block != old) freshMemos_.push_back(block);
      encodeMemoBlock(block, out);
    } else {
      encodeField(f, value, out);
    }
  } catch (const FormatError& e) {
    failFormat(e, path_);
  }
  dirty_ = true;
}

void Table::setObserver(RecordObserver* observer) {
  // An index follows each record write as it reaches the file (marked around it); records held
  // back would leave it ahead of the table.
  if (observer) writeBehindOut();
  observer_ = observer;
}

bool Table::holdBehind() {
  if (options_.shared || observer_ || options_.writeBehind == 0) return false;
  const size_t len = layout_.recordLength();
  if (behindCount_ > 0 && recno_ >= behindFirst_ && recno_ < behindFirst_ + behindCount_) {
    std::memcpy(behind_.data() + size_t(recno_ - behindFirst_) * len, record_.data(), len);
    return true;
  }
  if (behindCount_ > 0 &&
      (recno_ != behindFirst_ + behindCount_ || behind_.size() + len > options_.writeBehind))
    writeBehindOut();
  if (behindCount_ == 0) behindFirst_ = recno_;
  behind_.append(record_);
  ++behindCount_;
  return true;
}

void Table::writeBehindOut() {
  if (behindCount_ == 0) return;
  // The run that reaches the last record ends the file, as a record written alone does.
  if (behindFirst_ + behindCount_ - 1 == count_) behind_ += kEndOfFile;
  const uint64_t at = recordOffset(behindFirst_);
  behindCount_ = 0;
  auto w = file_.writeAt(at, behind_.data(), behind_.size());
  behind_.clear();
  if (!w.ok()) failTable(ErrorCode::Write, "Błąd zapisu"_cp852, path_, w.error);
}

void Table::writeRecord() {
  if (holdBehind()) return;
  std::string bytes = record_;
  if (appendPending_) bytes += kEndOfFile;
  auto w = file_.writeAt(recordOffset(recno_), bytes.data(), bytes.size());
  if (!w.ok()) failTable(ErrorCode::Write, "Błąd zapisu"_cp852, path_, w.error);
}

void Table::writeStamp() {
  // The count never shows records that are not yet on the file.
  writeBehindOut();
  const UpdateDate date = today();
  // A shared table's count belongs to whoever holds the append lock; only the date is written here,
  // and not again when this open already wrote the same date (an append writes it with the count).
  if (options_.shared && stampedDate_ == date) {
    stampDirty_ = false;
    return;
  }
  auto stamp = encodeUpdateStamp(date, count_);
  size_t n = options_.shared ? 3 : stamp.size();
  auto w = file_.writeAt(kUpdateStampOffset, stamp.data(), n);
  if (!w.ok()) failTable(ErrorCode::Write, "Błąd zapisu"_cp852, path_, w.error);
  stampedDate_ = date;
  stampDirty_ = false;
}

void Table::aboutToChange() {
  if (!dirty_ && observer_) observer_->beforeChange(*this);
}

void Table::flush() {
  store();
  writeBehindOut();
}

void Table::store() {
  if (!dirty_) return;
  if (observer_) observer_->beforeWrite(*this, appendPending_);
  try {
    writeRecord();
    // An index now holds this record's keys, so the count that shows the record goes with it, not at
    // the commit: a kill in between must not leave keys of a record the table has not got.
    if (appendPending_ && observer_) writeStamp();
  } catch (...) {
    if (observer_) observer_->writeFailed(*this);
    throw;
  }
  dirty_ = false;
  appendPending_ = false;
  stampDirty_ = true;
  freshMemos_.clear();
  // The window may hold the record as it was.  Nobody else writes an exclusive table, so the copy in
  // memory is what its file says now; a shared one reads again what others may have written too.
  const size_t len = layout_.recordLength();
  if (options_.shared)
    dropWindow();
  else if (windowCount_ > 0 && recno_ >= windowFirst_ && recno_ < windowFirst_ + windowCount_)
    std::memcpy(window_.data() + size_t(recno_ - windowFirst_) * len, record_.data(), len);
  if (observer_) observer_->written(*this);
}

void Table::discardChange() {
  if (!dirty_) return;
  dirty_ = false;
  freshMemos_.clear();  // their blocks stay unused
  if (appendPending_) {
    appendPending_ = false;
    --count_;
    setEofPosition();
    return;
  }
  dropWindow();
  if (!eof_) readRecord(recno_, false);
}

void Table::commit() {
  store();
  writeBehindOut();
  if (stampDirty_) writeStamp();
  if (options_.readOnly) return;
  int rc = file_.sync();
  if (rc != 0) failTable(ErrorCode::Write, "Błąd zapisu"_cp852, path_, rc, "DBCOMMIT");
  if (memo_) memo_->sync();
}

bool Table::appendBlank(bool releaseLocks) {
  if (options_.readOnly) failTable(ErrorCode::ReadOnly, "Zbiór tylko do odczytu"_cp852, path_, 0, "DBAPPEND");
  store();
  dropWindow();
  if (!options_.shared) {
    // The keys enter the indexes when the record is written (flush), with the count.
    ++count_;
    recno_ = count_;
    record_.assign(layout_.recordLength(), kLiveFlag);
    current_ = record_.data();
    dirty_ = appendPending_ = stampDirty_ = true;
    eof_ = bof_ = false;
    moved();
    return true;
  }
  if (releaseLocks) unlockAll();
  // Others hold the append byte only for the length of one append, or of one check and append.
  if (!appendHeld_ && os::lockWaiting(file_, kAppendLockOffset, 1, true, kAppendLockBudget) != 0)
    return false;
  struct AppendLock {
    os::File& f;
    bool release;
    ~AppendLock() {
      if (release) releaseLock(f, kAppendLockOffset, 1);
    }
  } held{file_, !appendHeld_};
  refreshCount();
  const uint32_t record = count_ + 1;
  const bool lockNew = !fileLocked_;
  if (lockNew) {
    if (file_.lock(recordLockOffset(record), 1, true) != 0) return false;
    lockedRecords_.push_back(record);
  }
  recno_ = record;
  record_.assign(layout_.recordLength(), kLiveFlag);
  current_ = record_.data();
  eof_ = bof_ = false;
  // A shared append is seen by others at once, so its keys enter at once: the indexes are marked
  // before the record and its count reach the file.
  if (observer_) {
    try {
      observer_->beforeWrite(*this, true);
    } catch (...) {
      if (lockNew) {
        lockedRecords_.pop_back();
        releaseLock(file_, recordLockOffset(record), 1);
      }
      setEofPosition();
      throw;
    }
  }
  try {
    std::string bytes = layout_.blankRecord() + kEndOfFile;
    auto w = file_.writeAt(recordOffset(record), bytes.data(), bytes.size());
    if (!w.ok()) failTable(ErrorCode::Write, "Błąd zapisu"_cp852, path_, w.error, "DBAPPEND");
    const UpdateDate date = today();
    auto stamp = encodeUpdateStamp(date, record);
    w = file_.writeAt(kUpdateStampOffset, stamp.data(), stamp.size());
    if (!w.ok()) failTable(ErrorCode::Write, "Błąd zapisu"_cp852, path_, w.error, "DBAPPEND");
    stampedDate_ = date;
  } catch (...) {
    if (observer_) observer_->writeFailed(*this);
    throw;
  }
  count_ = record;
  if (observer_) observer_->written(*this);
  moved();
  return true;
}

void Table::markDeleted() {
  requireWritable("DBDELETE");
  if (eof_) return;
  aboutToChange();
  own();
  record_[0] = kDeletedFlag;
  dirty_ = true;
}

void Table::recall() {
  requireWritable("DBRECALL");
  if (eof_) return;
  aboutToChange();
  own();
  record_[0] = kLiveFlag;
  dirty_ = true;
}

void Table::rereadCurrent() {
  dropWindow();
  refreshCount();
  if (!eof_ && recno_ <= count_) readRecord(recno_, false);
}

bool Table::lockRecord(uint32_t record, bool addToList) { return waitLockRecord(record, 0, addToList); }

bool Table::lockFile() { return waitLockFile(0); }

bool Table::waitLockRecord(uint32_t record, double seconds, bool addToList) {
  if (!options_.shared || fileLocked_) return true;
  if (!addToList) unlockAll();
  if (std::find(lockedRecords_.begin(), lockedRecords_.end(), record) == lockedRecords_.end()) {
    store();
    if (os::lockWaiting(file_, recordLockOffset(record), 1, true, seconds) != 0) return false;
    lockedRecords_.push_back(record);
  }
  if (record == recno_) rereadCurrent();
  return true;
}

bool Table::waitLockFile(double seconds) {
  if (!options_.shared || fileLocked_) return true;
  unlockAll();
  if (os::lockWaiting(file_, kFileLockOffset, kFileLockLength, true, seconds) != 0) return false;
  fileLocked_ = true;
  rereadCurrent();
  return true;
}

void Table::unlock(uint32_t record) {
  auto it = std::find(lockedRecords_.begin(), lockedRecords_.end(), record);
  if (it == lockedRecords_.end()) return;
  if (record == recno_) flush();
  if (stampDirty_) writeStamp();
  lockedRecords_.erase(it);
  // Under a file lock the byte stays covered; unlocking it would cut a hole in the file lock.
  if (!fileLocked_) releaseLock(file_, recordLockOffset(record), 1);
}

void Table::unlockAll() {
  store();
  if (options_.shared && stampDirty_ && !options_.readOnly) writeStamp();
  for (uint32_t r : lockedRecords_) {
    if (!fileLocked_) releaseLock(file_, recordLockOffset(r), 1);
  }
  lockedRecords_.clear();
  if (fileLocked_) releaseLock(file_, kFileLockOffset, kFileLockLength);
  fileLocked_ = false;
}

bool Table::lockAppend() {
  if (!options_.shared || appendHeld_) return true;
  if (file_.lock(kAppendLockOffset, 1, true) != 0) return false;
  appendHeld_ = true;
  return true;
}

void Table::unlockAppend() {
  if (!appendHeld_) return;
  releaseLock(file_, kAppendLockOffset, 1);
  appendHeld_ = false;
}

void Table::zap() {
  if (options_.readOnly) failTable(ErrorCode::ReadOnly, "Zbiór tylko do odczytu"_cp852, path_, 0, "__DBZAP");
  if (options_.shared)
    failTable(ErrorCode::Shared, "Wymagane otwarcie na wyłączność"_cp852, path_, 0, "__DBZAP");
  dirty_ = appendPending_ = false;
  freshMemos_.clear();
  behind_.clear();
  behindCount_ = 0;
  dropWindow();
  own();
  view_ = {};
  count_ = 0;
  int rc = file_.resize(headerLength_);
  const char eofByte = kEndOfFile;
  auto w = file_.writeAt(headerLength_, &eofByte, 1);
  if (rc != 0 || !w.ok())
    failTable(ErrorCode::Write, "Błąd zapisu"_cp852, path_, rc ? rc : w.error, "__DBZAP");
  writeStamp();
  if (memo_) memo_->reset();
  if (observer_) observer_->zapped(*this);
  goTop();
}

}  // namespace db
