#include "db/memo_file.h"

#include <algorithm>

#include "db/dbt_format.h"
#include "db/lock_offsets.h"
#include "db/table_error.h"
#include "os/waiting_lock.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace db {

namespace {
// The memo lock is held only while one memo's blocks are written and the pointer moves, so a short
// wait always ends.
constexpr double kMemoLockBudget = 5.0;
}  // namespace

void MemoFile::create(std::string_view dosPath) {
  auto f = os::File::create(dosPath);
  if (!f.ok())
    failTable(rt::ErrorCode::Create, "Błąd tworzenia"_cp852, std::string(dosPath), f.error, "DBCREATE");
  std::string header = encodeMemoHeader(1);
  auto w = f.value.writeAt(0, header.data(), header.size());
  if (!w.ok())
    failTable(rt::ErrorCode::Write, "Błąd zapisu"_cp852, std::string(dosPath), w.error, "DBCREATE");
}

std::string MemoFile::read(uint32_t block) {
  if (block == 0) return {};
  // Read until the terminator: a block at or past the end reads nothing at once, so no size query
  // is needed to tell it.
  uint64_t at = uint64_t(block) * kMemoBlockSize;
  std::string text;
  char chunk[4 * kMemoBlockSize];
  for (bool first = true;; first = false) {
    auto r = file_.readAt(at, chunk, sizeof chunk);
    if (!r.ok()) failTable(rt::ErrorCode::Read, "Błąd odczytu"_cp852, name_, r.error);
    if (r.value == 0) {
      if (first) failTable(rt::ErrorCode::Corruption, "Blok memo poza końcem zbioru"_cp852, name_);
      break;
    }
    std::string_view got(chunk, r.value);
    size_t end = memoTextEnd(got);
    if (end != std::string_view::npos) {
      text.append(got.substr(0, end));
      return text;
    }
    text.append(got);
    at += r.value;
  }
  failTable(rt::ErrorCode::Corruption, "Memo bez znaku końca"_cp852, name_);
}

size_t MemoFile::storedLength(uint32_t block) { return read(block).size(); }

void MemoFile::writeBytes(uint64_t offset, std::string_view bytes) {
  auto w = file_.writeAt(offset, bytes.data(), bytes.size());
  if (!w.ok()) failTable(rt::ErrorCode::Write, "Błąd zapisu"_cp852, name_, w.error);
}

uint32_t MemoFile::append(std::string_view bytes) {
  if (shared_ && os::lockWaiting(file_, kMemoLockOffset, 1, true, kMemoLockBudget) != 0)
    failTable(rt::ErrorCode::Lock, "Zbiór memo zablokowany"_cp852, name_, os::dos::kLock);
  struct Unlock {
    MemoFile* m;
    ~Unlock() {
      if (m->shared_) releaseLock(m->file_, kMemoLockOffset, 1);
    }
  } unlock{this};
  char header[4];
  auto r = file_.readAt(0, header, sizeof header);
  auto size = file_.size();
  if (!r.ok() || !size.ok() || r.value != sizeof header)
    failTable(rt::ErrorCode::Read, "Błąd odczytu"_cp852, name_, r.error);
  uint32_t next = 0;
  try {
    next = decodeNextFree(std::string_view(header, sizeof header));
  } catch (const FormatError& e) {
    failFormat(e, name_);
  }
  // A pointer short of the end (a writer died after its text, before the pointer) would hand out
  // blocks that hold bytes; one past the end (a writer died after the pointer, or another program is
  // between the two) keeps the blocks it reserved out of our way.  Neither stops the write.
  const uint32_t block = std::max(next, memoBlocksIn(size.value));
  const uint32_t blocks = uint32_t(bytes.size() / kMemoBlockSize);
  if (uint64_t(block) + blocks > 0xFFFFFFFFu)
    failTable(rt::ErrorCode::Write, "Zbiór memo jest pełny"_cp852, name_);
  // The text first, then the pointer, both under the lock: whoever reads the pointer next finds the
  // file already reaching it, and a writer that dies in between leaves the pointer where it was.
  writeBytes(uint64_t(block) * kMemoBlockSize, bytes);
  writeBytes(0, encodeMemoHeader(block + blocks).substr(0, 4));
  return block;
}

uint32_t MemoFile::write(uint32_t ownBlock, std::string_view text) {
  if (text.empty()) return 0;
  std::string bytes;
  try {
    bytes = encodeMemo(text);
  } catch (const FormatError& e) {
    failFormat(e, name_);
  }
  uint32_t blocks = memoBlockCount(text.size());
  if (ownBlock != 0 && blocks <= memoBlockCount(storedLength(ownBlock))) {
    writeBytes(uint64_t(ownBlock) * kMemoBlockSize, bytes);
    return ownBlock;
  }
  return append(bytes);
}

void MemoFile::reset() {
  int rc = file_.resize(0);
  if (rc != 0) failTable(rt::ErrorCode::Write, "Błąd zapisu"_cp852, name_, rc);
  writeBytes(0, encodeMemoHeader(1));
}

void MemoFile::sync() {
  int rc = file_.sync();
  if (rc != 0) failTable(rt::ErrorCode::Write, "Błąd zapisu"_cp852, name_, rc);
}

}  // namespace db
