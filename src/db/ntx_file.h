// An index file on disk: the page file of an NTX index over an operating-system file, with the
// index's update lock (the byte at 1,000,000,000 of the .NTX file, as the suite's other programs
// lock it) held around every read or change of the tree.
#pragma once

#include <string_view>

#include "db/ntx_page_file.h"
#include "os/file.h"
#include "os/file_view.h"

namespace db {

inline constexpr uint64_t kIndexLockOffset = 1'000'000'000ULL;

class NtxFile : public PageFile {
 public:
  // mapped: read pages through a view of the file instead of a read call each; only for a file
  // nobody else can change or shorten (opened exclusive).
  explicit NtxFile(os::File file, bool mapped = false) : file_(std::move(file)), mapped_(mapped) {}
  NtxFile(const NtxFile&) = delete;
  NtxFile& operator=(const NtxFile&) = delete;

  void readPage(uint32_t offset, std::span<uint8_t, kNtxPageSize> out) override;
  void writePage(uint32_t offset, std::span<const uint8_t, kNtxPageSize> page) override;
  uint64_t size() override;
  void truncate(uint64_t length) override;
  void sync() override;
  bool updateLockFree() override;

  void unlock();
  os::File& file() { return file_; }

 private:
  os::File file_;
  bool mapped_;
  os::FileView view_;  // made again when a page beyond it is read
};

// Holds the index lock for a scope, waiting for it in the kernel (see os/waiting_lock.h): a writer
// holds it for one change only, and the waiter takes it the moment it goes.
class NtxLockGuard {
 public:
  // Throws NtxError(Io, code 33) when the lock is not had after budget seconds of waiting.
  explicit NtxLockGuard(NtxFile& file, double budget = 2.0);
  ~NtxLockGuard() { file_.unlock(); }
  NtxLockGuard(const NtxLockGuard&) = delete;
  NtxLockGuard& operator=(const NtxLockGuard&) = delete;

 private:
  NtxFile& file_;
};

}  // namespace db
