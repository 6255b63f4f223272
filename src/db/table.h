// One open .DBF table (with its .DBT when it has memo fields): the current record, navigation,
// field access, changes and the table locks.  Work areas hold tables; a table knows nothing of areas,
// aliases or expressions (a filter and the after-move hook are plain callbacks).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/dbf_format.h"
#include "db/memo_file.h"
#include "db/table_hooks.h"
#include "os/file.h"
#include "os/file_view.h"
#include "rt/sets.h"
#include "rt/value.h"

namespace db {

// Skips read this many bytes of consecutive records at once: the records after the current one going
// forwards, the ones before it going backwards.
inline constexpr size_t kReadAheadBytes = 128 * 1024;

// How many bytes of written records an exclusive table collects before it puts them on the file.
inline constexpr size_t kWriteBehindBytes = 256 * 1024;

struct OpenOptions {
  bool shared = true;     // false: exclusive, nobody else may open the table
  bool readOnly = false;  // changes raise the ReadOnly error
  // Exclusive tables: the bytes of records held back and written together (0: each record at once).
  size_t writeBehind = kWriteBehindBytes;
};

class Table {
 public:
  // Opens a table.  An open refused by another holder raises Open with DOS code 32 (the handler may
  // retry); when the handler lets it fail, the result is nullptr.  A damaged header raises Corruption.
  [[nodiscard]] static std::unique_ptr<Table> open(std::string_view dosPath, OpenOptions options = {});
  // Creates a new empty table of these fields, with its memo file when a field is M.
  static void create(std::string_view dosPath, const std::vector<FieldDesc>& fields);
  // The memo file name that goes with a table file name (extension replaced by .DBT).
  static std::string memoPathFor(std::string_view dosPath);

  ~Table();
  // Writes what is pending, releases the locks and closes the files; failures raise errors, a failed
  // close the Close error (the destructor does the same but cannot report).
  void close();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::string& path() const { return path_; }
  const RecordLayout& layout() const { return layout_; }
  bool shared() const { return options_.shared; }
  bool readOnly() const { return options_.readOnly; }
  int fieldIndex(std::string_view name) const { return layout_.find(name); }

  // --- navigation: deleted records (while SET DELETED is on) and filtered ones are skipped ---
  // goTop, goBottom and skip follow the record order when one is set, else record numbers.
  void goTop();
  void goBottom();
  // Goes to a record whatever the filter says; a number outside 1..count gives the end position.
  void goTo(uint32_t record);
  void skip(long count) {
    if (count == 1 && (order_ ? stepInOrder() : stepAhead())) return;
    skipBy(count);
  }
  bool bof() const { return bof_; }
  bool eof() const { return eof_; }
  uint32_t recNo() const { return recno_; }
  // The number of records, read again from the header when the table is shared.
  uint32_t recCount();
  bool deleted() const { return current_[0] == kDeletedFlag; }

  // A condition a record must meet to be seen; empty to remove.  Evaluated with this table's record
  // current, so it may read fields through the work areas.
  void setFilter(std::function<bool()> filter) { filter_ = std::move(filter); }
  bool hasFilter() const { return bool(filter_); }
  // Called after every move (relations position their child areas here).
  void setAfterMove(std::function<void()> hook) { afterMove_ = std::move(hook); }
  // Counts the moves, so that equal counts mean the table has not moved in between (a pass's step
  // within its read-ahead window is not counted: it never leaves or reaches the end position).
  uint64_t moves() const { return moves_; }
  // The order navigation follows (nullptr: record numbers) and the observer of record writes; the
  // table does not own them.
  void setOrder(RecordOrder* order) { order_ = order; }
  void setObserver(RecordObserver* observer);

  // --- the steps a record order moves with ---
  // Whether the current record is seen under SET DELETED and the filter (the end position is).
  bool visible();
  // Goes to a record (0 or past the end: the end position) without calling the after-move hook.
  void place(uint32_t record);
  // Goes to a record for a pass over the whole file: read ahead like a skip, no after-move hook.
  void visit(uint32_t record);
  // Asks for a record about to be gone to to be brought near (an exclusive table's view only).
  void prefetch(uint32_t record) const {
    const uint64_t at = recordOffset(record);
    if (record == 0 || !view_.covers(at, layout_.recordLength())) return;
    __builtin_prefetch(view_.data() + at);
    __builtin_prefetch(view_.data() + at + layout_.recordLength() - 1);
  }
  // Forgets the records read ahead, so that the next visit reads what is on the file now.
  void dropWindow() { windowCount_ = 0; }
  // Ends a move made of such steps: sets the begin flag and calls the after-move hook.
  void finishMove(bool bof);
  // Runs pass, which visits records (an index rebuilt from the table), and puts back the current
  // record as it was: its position, flags and a change of it not yet written (a shared append in
  // the middle of its indexes included), which pass neither writes nor sees.
  void keepingCurrent(const std::function<void()>& pass);

  // --- fields of the current record (0-based positions) ---
  rt::Value get(int index);
  // An N field's number straight from the record's bytes, without a value made for it: the same
  // number get(index).num() gives.  Another type raises DataType.
  double getNumber(int index) {
    const NumberField* number = layout_.number(index);
    if (!number) notANumber(index);
    return number->read(current_);
  }
  void put(int index, const rt::Value& value);

  // --- changes ---
  // Adds a blank record and makes it current.  Shared: under the append lock, the new record locked;
  // false (nothing added) when another holder has the append lock.  releaseLocks drops held record
  // locks first, as a plain append does.
  [[nodiscard]] bool appendBlank(bool releaseLocks = true);
  void markDeleted();
  void recall();
  // Writes the current record and the header and puts the files on the medium.
  void commit();
  // Writes a changed current record, and the records an exclusive table holds back, to the file.
  // Moves and unlocks write the record too (an exclusive table may hold it back: see writeBehind).
  void flush();
  // Forgets a change of the current record that could not be written (an index it moves is
  // damaged): the record is read again as it is on the file; a new record not yet written is gone.
  void discardChange();

  // --- locks (shared tables; on an exclusive table every lock is granted) ---
  // Locks a record: alone (every other lock released first) or added to the held ones.  The record
  // is read again when it is the current one.  False when another holder has it.
  [[nodiscard]] bool lockRecord(uint32_t record, bool addToList = false);
  [[nodiscard]] bool lockFile();
  // The same locks for a caller that would wait for them anyway: a lock another holder has is
  // waited for up to `seconds`, and taken as soon as it goes instead of at the caller's next try.
  // A file lock waited for keeps the records it already covers, so record locks coming and going
  // cannot keep it out.
  [[nodiscard]] bool waitLockRecord(uint32_t record, double seconds, bool addToList = false);
  [[nodiscard]] bool waitLockFile(double seconds);
  void unlock(uint32_t record);
  void unlockAll();
  // The append lock held beyond one append: across a check that no record holds a new key, the
  // append and the write of that key, so another holder cannot add the same key in between.  This
  // table's appends meanwhile take it as held; record locks and unlockAll leave it.  False when
  // another holder has it.
  [[nodiscard]] bool lockAppend();
  void unlockAppend();
  bool fileLocked() const { return fileLocked_; }
  const std::vector<uint32_t>& lockedRecords() const { return lockedRecords_; }
  bool isLocked(uint32_t record) const;

  // Empties the table (exclusive opens only).
  void zap();

 private:
  Table(os::File file, std::string path, OpenOptions options);
  void readHeader();
  void topPosition();
  void rereadCurrent();
  // The step of a pass over the table: to the next record when it is in the read-ahead window and
  // nothing could hide it (a live record, or SET DELETED off) or must hear of the move.
  bool stepAhead() {
    const uint32_t next = recno_ + 1;
    if (dirty_ || eof_ || order_ || filter_ || afterMove_ || next - windowFirst_ >= windowCount_)
      return false;
    const char* bytes = window_.data() + size_t(next - windowFirst_) * layout_.recordLength();
    if (bytes[0] == kDeletedFlag && rt::sets().deleted) return false;
    current_ = bytes;
    recno_ = next;
    bof_ = false;
    return true;
  }
  // The step of a walk through an index: the order moves the table itself when nothing is to be
  // written first (the filter, SET DELETED and the after-move hook are the order's to apply).
  bool stepInOrder() {
    if (dirty_ || eof_ || behindCount_ != 0) return false;
    return order_->stepForward(*this);
  }
  void skipBy(long count);
  // Raises the error of getNumber asked for a field that is not there or not a number.
  [[noreturn]] void notANumber(int index) const;
  // Makes record_ hold the current record (a copy of what current_ shows) before it is changed or
  // before the buffer current_ points into is refilled or unmapped.
  void own();
  void refreshCount();
  void readRecord(uint32_t record, bool sequential, bool backward = false);
  void takeRecord(const char* bytes);
  // Copies a record out of the exclusive table's view of its file; false when the view cannot show it.
  bool readFromView(uint32_t record);
  void setEofPosition();
  bool skipHidden(int direction);
  void moved();
  void writeRecord();
  // Writes a changed current record: on an exclusive table without indexes among the ones held back.
  void store();
  // Keeps the current record among the ones written behind; false when it must go to the file now.
  bool holdBehind();
  // Puts the records held behind on the file.
  void writeBehindOut();
  void aboutToChange();
  void writeStamp();
  void requireWritable(const char* operation);
  uint64_t recordOffset(uint32_t record) const;
  std::string memoText(int index);

  os::File file_;
  std::string path_;  // DOS path it was opened by, for error reports
  OpenOptions options_;
  RecordLayout layout_;
  uint16_t headerLength_ = 0;
  uint32_t count_ = 0;              // record count as last read or written
  std::unique_ptr<MemoFile> memo_;  // present when the table has memo fields
  uint32_t recno_ = 0;              // current record; count_ + 1 at the end position
  bool bof_ = false;
  bool eof_ = true;
  std::string record_;  // the current record when changed or at the end position, flag included
  // The current record's bytes: record_, or while it is unchanged the record in the read-ahead
  // window or the view, which a step then need not copy.
  const char* current_ = nullptr;
  bool dirty_ = false;  // record_ changed since read (current_ is record_ then)
  // Memo blocks the change of the current record wrote, not yet pointed at by the record on the file.
  std::vector<uint32_t> freshMemos_;
  bool stampDirty_ = false;                // header date and count to be written
  bool appendPending_ = false;             // exclusive append not yet on disk (written with its record)
  std::optional<UpdateDate> stampedDate_;  // the header date this open last wrote
  // Exclusive tables without indexes: consecutive records written but not yet on the file, from
  // behindFirst_ on.  Everything that reads the file, and every commit, close or count written,
  // puts them there first.
  std::string behind_;
  uint32_t behindFirst_ = 0;
  uint32_t behindCount_ = 0;
  std::string window_;        // read-ahead of consecutive records for skips
  uint32_t windowFirst_ = 0;  // record number of the window's first record
  uint32_t windowCount_ = 0;  // records in the window, 0 when none
  // Exclusive tables: the file mapped for single-record reads (gone to and through an index), which
  // then need no read call.  Nobody else can shorten the file; zap drops the view before it does.
  os::FileView view_;
  std::function<bool()> filter_;
  std::function<void()> afterMove_;
  uint64_t moves_ = 0;
  RecordOrder* order_ = nullptr;        // controlling order, nullptr for record numbers
  RecordObserver* observer_ = nullptr;  // told of record writes, nullptr when none
  std::vector<uint32_t> lockedRecords_;
  bool fileLocked_ = false;
  bool appendHeld_ = false;
};

}  // namespace db
