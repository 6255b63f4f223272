#include "db/order.h"

#include "db/table_error.h"
#include "os/path_mapper.h"

namespace db {

using rt::ErrorCode;

void raiseIndexError(const NtxError& e, const std::string& path, const std::string& operation) {
  switch (e.kind()) {
    case NtxError::Kind::Corrupt:
      failTable(ErrorCode::Corruption, std::string("Index file damaged: ") + e.what(), path, 0, operation);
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

std::unique_ptr<Order> Order::open(std::string_view path, bool shared, bool readOnly,
                                   const OrderTexts* texts) {
  const std::string name = indexFileName(path);
  const std::string_view dosPath = name;
  auto mapped = os::mapPath(dosPath);
  if (!mapped.ok()) failTable(ErrorCode::Open, "Open error", name, mapped.error, "ORDLISTADD");
  auto f = os::File::open(dosPath, readOnly ? os::Access::Read : os::Access::ReadWrite,
                          shared ? os::Share::DenyNone : os::Share::Exclusive);
  if (!f.ok()) failTable(ErrorCode::Open, "Open error", name, f.error, "ORDLISTADD");
  std::unique_ptr<Order> o(new Order);
  o->fullPath_ = mapped.value.dosPath;
  o->file_ = std::make_unique<NtxFile>(std::move(f.value), !shared);
  // A read-only open cannot take the update lock; it reads the tree as it finds it.
  o->shared_ = shared;
  o->lockable_ = shared && !readOnly;
  try {
    std::optional<NtxLockGuard> guard;
    if (o->lockable_) guard.emplace(*o->file_);
    o->index_ = NtxIndex::open(*o->file_);
  } catch (const NtxError& e) {
    raiseIndexError(e, o->fullPath_, "ORDLISTADD");
  }
  const NtxHeader& h = o->index_->header();
  const KeyShape shape{h.keySize, h.keyDecimals};
  if (texts)
    o->key_ = std::make_unique<IndexKey>(texts->keyText, texts->forText, texts->mode, shape);
  else
    o->key_ = std::make_unique<IndexKey>(h.keyText, h.forText, rt::ExprMode::Restricted, shape);
  return o;
}

}  // namespace db
