// An open file: the one way the layers above read, write and lock files.  Every failure comes back as
// a DOS code.  Sharing modes are kept between openers (also in other processes) with open-file-
// description locks on reserved bytes at the very top of the file's offset range, far above the table
// locks; byte-range locks are open-file-description locks too, so two opens of one file in the same
// process exclude each other just as two workstations do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "os/dos_error.h"

namespace os {

enum class Access { Read, Write, ReadWrite };
// DenyWrite lets others open the file for reading only; Exclusive lets nobody else open it.
enum class Share { DenyNone, DenyWrite, DenyRead, Exclusive };
enum class Origin { Begin, Current, End };

// The first of the four bytes the sharing modes lock; byte-range locks of the layers above stay below.
constexpr uint64_t kShareLockBase = 0x7FFFFFFFFFFFFF00ULL;

class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file (the DOS path is mapped; "NUL" is the null device).
  static Result<File> open(std::string_view dosPath, Access access, Share share = Share::DenyNone);
  // Opens an existing ordinary file for reading, as open(dosPath, Access::Read) does, without waiting
  // on it: a pipe, device or folder is refused with dos::kAccessDenied (a pipe nobody writes to would
  // hold the caller for ever).  "NUL" is still the null device.
  static Result<File> openOrdinary(std::string_view dosPath);
  // Opens by the DOS open-mode number: access in the low bits (0 read, 1 write, 2 read-write), sharing
  // in bits 4-6 (0x10 exclusive, 0x20 deny write, 0x30 deny read, 0x40 deny none).
  static Result<File> openMode(std::string_view dosPath, int mode);
  // Creates the file, or empties an existing one, open for reading and writing.
  static Result<File> create(std::string_view dosPath);
  // Creates a file that must not exist yet (dos::kExists when it does), open for reading and writing;
  // two processes asking for one name cannot both get it.
  static Result<File> createNew(std::string_view dosPath);
  // Opens a host path that this layer made itself (temporary files beside their target).
  static Result<File> openHost(const std::string& hostPath, int flags, unsigned permissions = 0666);

  bool isOpen() const { return fd_ >= 0; }
  int descriptor() const { return fd_; }
  const std::string& hostPath() const { return host_; }

  // Reads and writes at the file position; the value is the count of bytes moved, also on failure.
  Result<size_t> read(void* buffer, size_t size);
  Result<size_t> write(const void* buffer, size_t size);
  Result<size_t> write(std::string_view bytes) { return write(bytes.data(), bytes.size()); }
  // Writes the bytes, made of pieces of the given sizes one after the other, in as few system calls
  // as the system allows.  For the fault hook each piece is a write of its own: it is asked before
  // each, and the first piece it fails is half written and those after it not at all.
  Result<size_t> writePieces(std::string_view bytes, std::span<const size_t> sizes);
  // Reads and writes at an offset without moving the file position.
  Result<size_t> readAt(uint64_t offset, void* buffer, size_t size);
  Result<size_t> writeAt(uint64_t offset, const void* buffer, size_t size);
  // Moves the file position; the value is the new position.
  Result<uint64_t> seek(int64_t offset, Origin origin);

  Result<uint64_t> size() const;
  [[nodiscard]] int resize(uint64_t size);
  // Puts the written data on the medium.
  [[nodiscard]] int sync();

  // Takes a byte-range lock without waiting: shared (others may share) or exclusive; dos::kLock when
  // another opener holds a conflicting lock.
  [[nodiscard]] int lock(uint64_t offset, uint64_t length, bool exclusive);
  [[nodiscard]] int unlock(uint64_t offset, uint64_t length);
  // True when another opener holds a lock that a lock of this kind would conflict with.
  bool lockedByOther(uint64_t offset, uint64_t length, bool exclusive) const;
  // True only when the system answers that no other opener holds any lock in the range (a failed
  // query answers false): for a reader that goes without the lock only when it surely may.
  bool lockFree(uint64_t offset, uint64_t length) const;

  // Closes the descriptor; a failure (the system may not have written everything) is reported.
  [[nodiscard]] int close();

 private:
  File(int fd, std::string host) : fd_(fd), host_(std::move(host)) {}
  int claimSharing(Access access, Share share);
  // The loops around one read or write call, which may move fewer bytes than asked.
  template <class Call>
  Result<size_t> readLoop(size_t size, Call call);
  // `limit` bytes are written and then the injected code (0 for none) is reported.
  template <class Call>
  Result<size_t> writeLoop(size_t limit, int injected, Call call);

  int fd_ = -1;       // the descriptor, -1 when closed
  std::string host_;  // host path it was opened by
};

}  // namespace os
