// One index file open with a table: the file with its update lock, the tree, and the compiled key
// and FOR texts.  Every read or change of the tree goes through locked(), which on a shared file
// holds the index lock and first drops pages that another process changed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "db/index_key.h"
#include "db/ntx_error.h"
#include "db/ntx_file.h"
#include "db/ntx_index.h"
#include "rt/expression.h"

namespace db {

// Key and FOR texts the caller gives in place of the file's (the catalogue's own definitions).
struct OrderTexts {
  std::string keyText;
  std::string forText;
  rt::ExprMode mode = rt::ExprMode::Program;
};

// Builds a damaged index again in place, from the key given, into the file (its header as found).
// Called with the update lock held, so no other writer changes this index meanwhile; whatever the
// table stood on (a record being changed or appended included) is as before afterwards.
using IndexRepair = std::function<void(NtxFile& file, const IndexKey& key, const NtxHeader& found)>;

// Raises an index failure as an error of the table engine: a damaged file as Corruption, a key that
// cannot be stored as DataWidth, a failed read, write or lock with its DOS code.
[[noreturn]] void raiseIndexError(const NtxError& e, const std::string& path, const std::string& operation);

// An index file name with the default extension .NTX added when it has none.
std::string indexFileName(std::string_view dosPath);

class Order {
 public:
  // Opens an index file (the DOS path mapped, .NTX added when it has no extension) shared or exclusive like
  // its table.  Without texts the file's own key and FOR texts are compiled, restricted.  A missing file
  // raises Open, a damaged one Corruption; one left marked by a writer that died in a change is given
  // to repair (when there is one and the open may write) and opened after it.  The repair stays with
  // the order for marks met later (see setRepair).
  [[nodiscard]] static std::unique_ptr<Order> open(std::string_view dosPath, bool shared, bool readOnly,
                                                   const OrderTexts* texts = nullptr,
                                                   const IndexRepair& repair = {});
  Order(const Order&) = delete;
  Order& operator=(const Order&) = delete;

  // The file's path as the program names it, drive and folders included.
  const std::string& fullPath() const { return fullPath_; }
  const IndexKey& key() const { return *key_; }
  const NtxHeader& header() const { return index_->header(); }
  NtxFile& file() { return *file_; }
  // How a mark met under the update lock of a shared file is repaired.  Under that lock nobody is
  // in the middle of a change (a writer holds it from its mark to the mark's end), so the writer that
  // left the mark is gone: the index is built again from the table there and then, and the operation
  // goes on.  The first process to meet the mark rebuilds; the next finds it gone.  What cannot be
  // repaired (the table unreadable, no room for the file) is reported as the damaged index.
  void setRepair(IndexRepair repair) { repair_ = std::move(repair); }

  // Runs fn(NtxIndex&) with the tree current: under the index lock on a shared file.  Index failures
  // are raised as errors naming operation (a literal: a step through the order pays for no string).
  template <class F>
  auto locked(const char* operation, F&& fn) {
    try {
      std::optional<NtxLockGuard> guard;
      if (updating_) {
        // Inside our own record write: the lock is held and the tree current already.
      } else if (lockable_) {
        guard.emplace(*file_);
        refreshHeld();
      } else if (shared_) {
        refreshUnlocked();
      } else {
        index_->checkSound();
      }
      return fn(*index_);
    } catch (const NtxError& e) {
      raiseIndexError(e, fullPath_, operation);
    }
  }

  // The same for fn that only reads the tree.  On a shared file it first reads without the lock,
  // so readers neither queue for it nor keep writers waiting (see NtxIndex::readUnlocked); when
  // that read cannot be shown to have seen one state of the file, it reads again under the lock.
  template <class F>
  auto read(const char* operation, F&& fn) {
    if (lockable_ && !updating_) {
      std::optional<std::invoke_result_t<F&, NtxIndex&>> answer;
      try {
        if (index_->readUnlocked([&](NtxIndex& ix) { answer.emplace(fn(ix)); })) return std::move(*answer);
      } catch (const NtxError& e) {
        raiseIndexError(e, fullPath_, operation);
      }
    }
    return locked(operation, fn);
  }

  // A record write's change of this index, around the write of the record: beginUpdate takes the
  // update lock (shared files), sees other processes' changes and marks the header; the change runs
  // through locked() and clears the mark; endUpdate drops the lock.  A writer that dies before the
  // change ends leaves the mark, so the index is known to be damaged.
  void beginUpdate(const char* operation);
  // Inside beginUpdate/endUpdate: reads the pages the change of these keys will touch now, while
  // the lock is held anyway, instead of after the record is written.
  void prepareReplace(std::string_view oldKey, bool oldIn, std::string_view newKey, bool newIn,
                      uint32_t recno) {
    if (updating_) index_->prepareReplace(oldKey, oldIn, newKey, newIn, recno);
  }
  // Releases the lock; a change still open is given up (its mark stays) unless finished first.
  void endUpdate(bool finish);
  // The order in which a writer takes the update locks of several indexes, the same in every process.
  const std::string& lockName() const { return lockName_; }

 private:
  Order() = default;
  void makeKey(const NtxHeader& h, const OrderTexts* texts);
  // Refreshes the tree with the update lock held, repairing a mark found there (see setRepair).
  void refreshHeld();
  // Refreshes a shared file this open cannot lock (read-only): a mark while another opener holds
  // the update lock is a change under way, waited for; without a holder it is damage.
  void refreshUnlocked();

  std::string fullPath_;
  std::unique_ptr<NtxFile> file_;
  std::unique_ptr<NtxIndex> index_;
  std::unique_ptr<IndexKey> key_;
  bool shared_ = false;               // others may change the file: refresh before every use
  bool lockable_ = false;             // opened for writing, so the update lock can be taken
  std::optional<NtxLockGuard> held_;  // the update lock between beginUpdate and endUpdate
  bool updating_ = false;             // between beginUpdate and endUpdate
  std::string lockName_;              // file name upper-cased, then the full path
  IndexRepair repair_;                // rebuilds the file from the table; empty: a mark stays damage
};

}  // namespace db
