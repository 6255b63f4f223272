// One index file open with a table: the file with its update lock, the tree, and the compiled key
// and FOR texts.  Every read or change of the tree goes through locked(), which on a shared file
// holds the index lock and first drops pages that another process changed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

// Raises an index failure as an error of the table engine: a damaged file as Corruption, a key that
// cannot be stored as DataWidth, a failed read, write or lock with its DOS code.
[[noreturn]] void raiseIndexError(const NtxError& e, const std::string& path, const std::string& operation);

// An index file name with the default extension .NTX added when it has none.
std::string indexFileName(std::string_view dosPath);

class Order {
 public:
  // Opens an index file (the DOS path mapped, .NTX added when it has no extension) shared or exclusive like
  // its table.  Without texts the file's own key and FOR texts are compiled, restricted.  A missing file
  // raises Open, a damaged one Corruption.
  [[nodiscard]] static std::unique_ptr<Order> open(std::string_view dosPath, bool shared, bool readOnly,
                                                   const OrderTexts* texts = nullptr);
  Order(const Order&) = delete;
  Order& operator=(const Order&) = delete;

  // The file's path as the program names it, drive and folders included.
  const std::string& fullPath() const { return fullPath_; }
  const IndexKey& key() const { return *key_; }
  const NtxHeader& header() const { return index_->header(); }
  NtxFile& file() { return *file_; }

  // Runs fn(NtxIndex&) with the tree current: under the index lock on a shared file.  Index failures
  // are raised as errors naming operation (a literal: a step through the order pays for no string).
  template <class F>
  auto locked(const char* operation, F&& fn) {
    try {
      std::optional<NtxLockGuard> guard;
      if (shared_) {
        if (lockable_) guard.emplace(*file_);
        index_->refresh();
      }
      return fn(*index_);
    } catch (const NtxError& e) {
      raiseIndexError(e, fullPath_, operation);
    }
  }

 private:
  Order() = default;

  std::string fullPath_;
  std::unique_ptr<NtxFile> file_;
  std::unique_ptr<NtxIndex> index_;
  std::unique_ptr<IndexKey> key_;
  bool shared_ = false;    // others may change the file: refresh before every use
  bool lockable_ = false;  // opened for writing, so the update lock can be taken
};

}  // namespace db
