#include "db/order.h"

#include "db/table_error.h"
#include "os/clock.h"
#include "os/path_mapper.h"
#include "rt/codepage852.h"
#include "rt/cp852_literal.h"
#include "rt/strings.h"

namespace db {

using namespace rt::cp852_literals;

using rt::ErrorCode;

void raiseIndexError(const NtxError& e, const std::string& path, const std::string& operation) {
  switch (e.kind()) {
    case NtxError::Kind::Corrupt:
      failTable(ErrorCode::Corruption, std::string("Uszkodzony zbiór indeksowy: "_cp852) + e.what(), path, 0,
                operation);
    case NtxError::Kind::Unfinished:
      // Seen by a process that still works on the table: it must not go on in a wrong order, and
      // the user should know what happens next.
      failTable(ErrorCode::Corruption,
                std::string("Indeks uszkodzony: inny program przerwał w nim zmianę. Zamknij zbiór i "
                            "otwórz go ponownie, indeks zostanie odbudowany."_cp852),
                path, 0, operation);
    case NtxError::Kind::BadKey:
      failTable(ErrorCode::DataWidth, e.what(), path, 0, operation);
    case NtxError::Kind::Io:
      break;
  }
  failTable(e.osCode() == os::dos::kLock ? ErrorCode::Lock : ErrorCode::Write, e.what(), path, e.osCode(),
            operation);
}

std::string indexFileName(std::string_view dosPath) {
  std::string p(dosPath);
  size_t slash = p.find_last_of("\\/:");
  size_t dot = p.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) p += ".NTX";
  return p;
}

std::unique_ptr<Order> Order::open(std::string_view path, bool shared, bool readOnly, const OrderTexts* texts,
                                   const IndexRepair& repair) {
  const std::string name = indexFileName(path);
  const std::string_view dosPath = name;
  auto mapped = os::mapPath(dosPath);
  if (!mapped.ok()) failTable(ErrorCode::Open, "Błąd otwarcia"_cp852, name, mapped.error, "ORDLISTADD");
  auto f = os::File::open(dosPath, readOnly ? os::Access::Read : os::Access::ReadWrite,
                          shared ? os::Share::DenyNone : os::Share::Exclusive);
  if (!f.ok()) failTable(ErrorCode::Open, "Błąd otwarcia"_cp852, name, f.error, "ORDLISTADD");
  std::unique_ptr<Order> o(new Order);
  if (!readOnly) o->repair_ = repair;
  o->fullPath_ = mapped.value.dosPath;
  o->file_ = std::make_unique<NtxFile>(std::move(f.value), !shared);
  // A read-only open cannot take the update lock; it reads the tree as it finds it.
  o->shared_ = shared;
  o->lockable_ = shared && !readOnly;
  o->lockName_ = rt::UPPER(mapped.value.dosPath.substr(mapped.value.dosPath.find_last_of("\\:") + 1)) + '|' +
                 o->fullPath_;
  try {
    std::optional<NtxLockGuard> guard;
    if (o->lockable_) guard.emplace(*o->file_);
    NtxPageBytes b;
    o->file_->readPage(0, b);
    const NtxHeader found = decodeHeader(b, o->file_->size());
    o->makeKey(found, texts);
    // Under the update lock nobody is in the middle of a change, so a mark means its writer died.
    if (found.updating && o->repair_) o->repair_(*o->file_, *o->key_, found);
    o->index_ = NtxIndex::open(*o->file_);
  } catch (const NtxError& e) {
    raiseIndexError(e, o->fullPath_, "ORDLISTADD");
  }
  return o;
}

void Order::makeKey(const NtxHeader& h, const OrderTexts* texts) {
  const KeyShape shape{h.keySize, h.keyDecimals};
  if (texts)
    key_ = std::make_unique<IndexKey>(texts->keyText, texts->forText, texts->mode, shape);
  else
    key_ = std::make_unique<IndexKey>(h.keyText, h.forText, rt::ExprMode::Restricted, shape);
}

void Order::refreshUnlocked() {
  // A live writer holds the update lock for as long as its mark is on; a dead one holds nothing.
  constexpr double kPause = 0.0005, kBudget = 2.0;
  for (double waited = 0;; waited += kPause) {
    try {
      index_->refresh();
      return;
    } catch (const NtxError& e) {
      if (e.kind() != NtxError::Kind::Unfinished || waited >= kBudget ||
          !file_->file().lockedByOther(kIndexLockOffset, 1, true))
        throw;
    }
    os::clock().sleep(kPause);
  }
}

void Order::refreshHeld() {
  try {
    index_->refresh();
    return;
  } catch (const NtxError& e) {
    if (e.kind() != NtxError::Kind::Unfinished || !repair_) throw;
  }
  // The mark was read under the lock, so its writer is gone (or was this open, whose change failed
  // half way): the tree cannot be trusted and nobody else is changing it now.
  try {
    NtxPageBytes b;
    file_->readPage(0, b);
    repair_(*file_, *key_, decodeHeader(b, file_->size()));
  } catch (...) {
    throw NtxError(NtxError::Kind::Unfinished, "indeks nie dał się odbudować"_cp852);
  }
  // The rebuilt file has a header of its own (its counter moved on): cached pages go, and the
  // position is found again by its key.
  index_->refresh();
}

void Order::beginUpdate(const char* operation) {
  try {
    if (lockable_) {
      held_.emplace(*file_);
      refreshHeld();
    } else if (shared_) {
      index_->refresh();
    }
    index_->checkSound();
    index_->beginChange();
    updating_ = true;
  } catch (const NtxError& e) {
    held_.reset();
    raiseIndexError(e, fullPath_, operation);
  }
}

void Order::endUpdate(bool finish) {
  if (!updating_) return;
  updating_ = false;
  try {
    if (finish)
      index_->finishChange();
    else
      index_->abandonChange();
  } catch (const NtxError&) {
    // The mark stays on the file: the index is reported damaged wherever it is used next.
    index_->abandonChange();
  }
  held_.reset();
}

}  // namespace db
