// The file an index lives in, seen as 1024-byte pages at byte offsets.  The index code reaches its
// storage only through this interface: the table layer plugs in an operating-system file handle,
// tests an in-memory file or one that fails on purpose.  Every method throws NtxError (Kind::Io)
// when the operation fails.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace db {

inline constexpr uint32_t kNtxPageSize = 1024;

class PageFile {
 public:
  virtual ~PageFile() = default;
  // Reads the page at offset; a page past the end of the file is an error.
  virtual void readPage(uint32_t offset, std::span<uint8_t, kNtxPageSize> out) = 0;
  // Writes the page at offset, growing the file when it ends there.
  virtual void writePage(uint32_t offset, std::span<const uint8_t, kNtxPageSize> page) = 0;
  // The file's length in bytes.
  virtual uint64_t size() = 0;
  // Cuts the file to length bytes (used when an index is built again in place).
  virtual void truncate(uint64_t length) = 0;
  // Makes what was written durable.
  virtual void sync() = 0;
  // True only when it is sure that no other opener holds the index's update lock now, so that no
  // change of another process is under way.  A file nobody else can change is always free.
  virtual bool updateLockFree() { return true; }
};

// A page file held in memory: for tests, and for indexes that never reach a disk.
class MemoryPageFile : public PageFile {
 public:
  void readPage(uint32_t offset, std::span<uint8_t, kNtxPageSize> out) override;
  void writePage(uint32_t offset, std::span<const uint8_t, kNtxPageSize> page) override;
  uint64_t size() override { return bytes_.size(); }
  void truncate(uint64_t length) override { bytes_.resize(length); }
  void sync() override {}
  bool updateLockFree() override { return !lockHeld; }

  // Stands for another process holding the update lock.
  bool lockHeld = false;
  // The raw bytes, so tests can damage or inspect them.
  std::vector<uint8_t>& bytes() { return bytes_; }
  // How many pages were read and written so far.
  uint64_t reads = 0;
  uint64_t writes = 0;

 private:
  std::vector<uint8_t> bytes_;  // the whole file
};

}  // namespace db
