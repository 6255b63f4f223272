/*
 * Moves whole pages between memory and the operating-system file and turns a failed or short
 * transfer into an NtxError carrying the DOS code. Reads come from a view of the file when it is
 * mapped and fall back on a plain read where the view does not reach; writes go to the file
 * itself. NtxLockGuard takes the one-byte update lock in its constructor, and its destructor gives
 * it back through unlock.
 */
#include "db/ntx_file.h"

#include <cstring>
#include <string>

#include "db/lock_offsets.h"
#include "db/ntx_error.h"
#include "os/waiting_lock.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace db {
namespace {

[[noreturn]] void failed(const char* what, uint64_t offset, int code) {
  throw NtxError(NtxError::Kind::Io,
                 std::string(what) + " of the index file failed at " + std::to_string(offset), code);
}

}  // namespace

void NtxFile::readPage(uint32_t offset, std::span<uint8_t, kNtxPageSize> out) {
  if (mapped_ && !view_.covers(offset, out.size())) {
    // The file may have grown since the view was made, so a page beyond it makes a new view. If
    // that fails or is still too short, the plain read below serves the page.
    auto grown = os::FileView::of(file_);
    if (grown.ok()) view_ = std::move(grown.value);
  }
  if (mapped_ && view_.covers(offset, out.size())) {
    std::memcpy(out.data(), view_.data() + offset, out.size());
    return;
  }
  auto r = file_.readAt(offset, out.data(), out.size());
  if (!r.ok()) failed("a read", offset, r.error);
  // A short read brings no error code but leaves part of out unfilled, so it counts as a failure
  // too.
  if (r.value != out.size()) failed("a read", offset, os::dos::kReadFault);
}

void NtxFile::writePage(uint32_t offset, std::span<const uint8_t, kNtxPageSize> page) {
  auto r = file_.writeAt(offset, page.data(), page.size());
  if (!r.ok()) failed("a write", offset, r.error);
  if (r.value != page.size()) failed("a write", offset, os::dos::kWriteFault);
}

uint64_t NtxFile::size() {
  auto r = file_.size();
  if (!r.ok()) failed("reading the size", 0, r.error);
  return r.value;
}

void NtxFile::truncate(uint64_t length) {
  view_ = {};  // bytes cut off must not stay reachable through the view
  if (int e = file_.resize(length)) failed("cutting", length, e);
}

void NtxFile::sync() {
  if (int e = file_.sync()) failed("a flush", 0, e);
}

bool NtxFile::updateLockFree() { return file_.lockFree(kIndexLockOffset, 1); }

void NtxFile::unlock() { releaseLock(file_, kIndexLockOffset, 1); }

NtxLockGuard::NtxLockGuard(NtxFile& file, double budget) : file_(file) {
  const int e = os::lockWaiting(file.file(), kIndexLockOffset, 1, true, budget);
  // A throw here leaves the guard unconstructed, so its destructor does not run and a lock that
  // was not taken is not released.
  if (e != 0) throw NtxError(NtxError::Kind::Io, "indeks zablokowany przez innego użytkownika"_cp852, e);
}

}  // namespace db
