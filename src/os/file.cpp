#include "os/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "os/fault.h"
#include "os/lock_range.h"
#include "os/path_mapper.h"

namespace os {

namespace {

// Offsets of the sharing bytes above kShareLockBase: an opener holds a shared lock on the bytes of
// what it does and of what it denies, and is refused when another opener holds the byte that
// conflicts with one of them.
enum ShareByte : uint64_t { kReading = 0, kWriting = 1, kDeniesRead = 2, kDeniesWrite = 3 };

int lastErrno() { return dosCodeFromErrno(errno); }

bool heldByOther(int fd, uint64_t offset, uint64_t length, bool exclusive) {
  struct flock fl = lockRange(exclusive ? F_WRLCK : F_RDLCK, offset, length);
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

int openFlags(Access access) {
  switch (access) {
    case Access::Read:
      return O_RDONLY;
    case Access::Write:
      // Sharing is claimed with read locks, which need a descriptor open for reading too.
      return O_RDWR;
    case Access::ReadWrite:
      return O_RDWR;
  }
  return O_RDONLY;
}

}  // namespace

// Whoever must know that the data reached the medium closes (or syncs) first and reads the code.
File::~File() { (void)close(); }

File::File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)), host_(std::move(other.host_)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    (void)close();  // as in the destructor: the old file is given up
    fd_ = std::exchange(other.fd_, -1);
    host_ = std::move(other.host_);
  }
  return *this;
}

Result<File> File::openHost(const std::string& hostPath, int flags, unsigned permissions) {
  int fd = ::open(hostPath.c_str(), flags | O_CLOEXEC, permissions);
  if (fd < 0) {
    int code = lastErrno();
    // DOS tells a missing folder from a missing file.
    if (code == dos::kNotFound) {
      std::string dir = hostPath.substr(0, hostPath.rfind('/'));
      struct stat st {};
      if (!dir.empty() && stat(dir.c_str(), &st) != 0) code = dos::kNoPath;
    }
    return {File(), noteError(code)};
  }
  struct stat st {};
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    return {File(), noteError(dos::kAccessDenied)};
  }
  noteError(dos::kOk);
  return {File(fd, hostPath), 0};
}

int File::claimSharing(Access access, Share share) {
  bool reads = access != Access::Write;
  bool writes = access != Access::Read;
  bool deniesRead = share == Share::DenyRead || share == Share::Exclusive;
  bool deniesWrite = share == Share::DenyWrite || share == Share::Exclusive;
  struct Claim {
    bool on;
    uint64_t own, conflicting;
  } claims[] = {{reads, kReading, kDeniesRead},
                {writes, kWriting, kDeniesWrite},
                {deniesRead, kDeniesRead, kReading},
                {deniesWrite, kDeniesWrite, kWriting}};
  // Take every byte first and test afterwards: two openers racing both see each other and both give
  // way, which is safe, where testing first could let both in.
  for (const auto& c : claims) {
    if (!c.on) continue;
    struct flock fl = lockRange(F_RDLCK, kShareLockBase + c.own, 1);
    if (fcntl(fd_, F_OFD_SETLK, &fl) != 0) return dos::kSharing;
  }
  for (const auto& c : claims)
    if (c.on && heldByOther(fd_, kShareLockBase + c.conflicting, 1, true)) return dos::kSharing;
  return dos::kOk;
}

Result<File> File::open(std::string_view dosPath, Access access, Share share) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return {File(), noteError(mapped.error)};
  auto opened = openHost(mapped.value.host, openFlags(access));
  if (!opened.ok() || mapped.value.device) return opened;
  if (int code = opened.value.claimSharing(access, share)) {
    (void)opened.value.close();  // nothing was written; the refusal is what the caller hears
    return {File(), noteError(code)};
  }
  return opened;
}

Result<File> File::openOrdinary(std::string_view dosPath) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return {File(), noteError(mapped.error)};
  if (mapped.value.device) return openHost(mapped.value.host, O_RDONLY);
  // Without O_NONBLOCK the open itself of a pipe waits for a writer.
  auto opened = openHost(mapped.value.host, O_RDONLY | O_NONBLOCK);
  if (!opened.ok()) return opened;
  struct stat st {};
  const int fd = opened.value.fd_;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    (void)opened.value.close();  // nothing was read; the refusal is what the caller hears
    return {File(), noteError(dos::kAccessDenied)};
  }
  if (int code = opened.value.claimSharing(Access::Read, Share::DenyNone)) {
    (void)opened.value.close();
    return {File(), noteError(code)};
  }
  return opened;
}

Result<File> File::openMode(std::string_view dosPath, int mode) {
  Access access = (mode & 3) == 1 ? Access::Write : (mode & 3) == 2 ? Access::ReadWrite : Access::Read;
  Share share = Share::DenyNone;
  switch (mode & 0x70) {
    case 0x10:
      share = Share::Exclusive;
      break;
    case 0x20:
      share = Share::DenyWrite;
      break;
    case 0x30:
      share = Share::DenyRead;
      break;
  }
  return open(dosPath, access, share);
}

Result<File> File::create(std::string_view dosPath) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return {File(), noteError(mapped.error)};
  if (mapped.value.device) return openHost(mapped.value.host, O_RDWR);
  // Emptying a file another opener denies writing to would destroy its data: test before truncating.
  auto opened = openHost(mapped.value.host, O_RDWR | O_CREAT);
  if (!opened.ok()) return opened;
  if (int code = opened.value.claimSharing(Access::ReadWrite, Share::DenyNone)) {
    (void)opened.value.close();  // nothing was written; the refusal is what the caller hears
    return {File(), noteError(code)};
  }
  if (ftruncate(opened.value.fd_, 0) != 0) {
    int code = lastErrno();
    (void)opened.value.close();  // the failed truncation is what the caller hears
    return {File(), noteError(code)};
  }
  return opened;
}

Result<File> File::createNew(std::string_view dosPath) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return {File(), noteError(mapped.error)};
  if (mapped.value.device) return {File(), noteError(dos::kExists)};
  return openHost(mapped.value.host, O_RDWR | O_CREAT | O_EXCL);
}

Result<size_t> File::read(void* buffer, size_t size) {
  return readLoop(size,
                  [&](size_t done) { return ::read(fd_, static_cast<char*>(buffer) + done, size - done); });
}

Result<size_t> File::write(const void* buffer, size_t size) {
  const int injected = fd_ < 0 ? 0 : injectedFault(FaultPoint::Write, host_);
  return writeLoop(injected ? size / 2 : size, injected, [&](size_t done, size_t limit) {
    return ::write(fd_, static_cast<const char*>(buffer) + done, limit - done);
  });
}

Result<size_t> File::writePieces(std::string_view bytes, std::span<const size_t> sizes) {
  size_t limit = bytes.size();
  int injected = 0;
  if (fd_ >= 0) {
    size_t start = 0;
    for (size_t size : sizes) {
      injected = injectedFault(FaultPoint::Write, host_);
      if (injected) {
        limit = start + size / 2;
        break;
      }
      start += size;
    }
  }
  return writeLoop(limit, injected,
                   [&](size_t done, size_t upTo) { return ::write(fd_, bytes.data() + done, upTo - done); });
}

Result<size_t> File::readAt(uint64_t offset, void* buffer, size_t size) {
  return readLoop(size, [&](size_t done) {
    return ::pread(fd_, static_cast<char*>(buffer) + done, size - done, static_cast<off_t>(offset + done));
  });
}

Result<size_t> File::writeAt(uint64_t offset, const void* buffer, size_t size) {
  const int injected = fd_ < 0 ? 0 : injectedFault(FaultPoint::Write, host_);
  return writeLoop(injected ? size / 2 : size, injected, [&](size_t done, size_t limit) {
    return ::pwrite(fd_, static_cast<const char*>(buffer) + done, limit - done,
                    static_cast<off_t>(offset + done));
  });
}

template <class Call>
Result<size_t> File::readLoop(size_t size, Call call) {
  if (fd_ < 0) return {0, noteError(dos::kInvalidHandle)};
  size_t done = 0;
  while (done < size) {
    ssize_t n = call(done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {done, noteError(errno == EIO ? dos::kReadFault : lastErrno())};
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return {done, noteError(dos::kOk)};
}

template <class Call>
Result<size_t> File::writeLoop(size_t limit, int injected, Call call) {
  if (fd_ < 0) return {0, noteError(dos::kInvalidHandle)};
  size_t done = 0;
  while (done < limit) {
    ssize_t n = call(done, limit);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {done, noteError(lastErrno())};
    done += static_cast<size_t>(n);
  }
  return {done, noteError(injected)};
}

Result<uint64_t> File::seek(int64_t offset, Origin origin) {
  if (fd_ < 0) return {0, noteError(dos::kInvalidHandle)};
  int whence = origin == Origin::Begin ? SEEK_SET : origin == Origin::Current ? SEEK_CUR : SEEK_END;
  off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (pos < 0) return {0, noteError(lastErrno())};
  return {static_cast<uint64_t>(pos), noteError(dos::kOk)};
}

Result<uint64_t> File::size() const {
  if (fd_ < 0) return {0, noteError(dos::kInvalidHandle)};
  struct stat st {};
  if (fstat(fd_, &st) != 0) return {0, noteError(lastErrno())};
  return {static_cast<uint64_t>(st.st_size), noteError(dos::kOk)};
}

int File::resize(uint64_t size) {
  if (fd_ < 0) return noteError(dos::kInvalidHandle);
  return noteError(ftruncate(fd_, static_cast<off_t>(size)) == 0 ? dos::kOk : lastErrno());
}

int File::sync() {
  if (fd_ < 0) return noteError(dos::kInvalidHandle);
  if (int injected = injectedFault(FaultPoint::Sync, host_)) return noteError(injected);
  // The null device and pipes cannot be flushed and need not be.
  if (fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) return noteError(lastErrno());
  return noteError(dos::kOk);
}

int File::lock(uint64_t offset, uint64_t length, bool exclusive) {
  if (fd_ < 0) return noteError(dos::kInvalidHandle);
  struct flock fl = lockRange(exclusive ? F_WRLCK : F_RDLCK, offset, length);
  if (fcntl(fd_, F_OFD_SETLK, &fl) == 0) return noteError(dos::kOk);
  int e = errno;
  return noteError(e == EAGAIN || e == EACCES ? dos::kLock : dosCodeFromErrno(e));
}

int File::unlock(uint64_t offset, uint64_t length) {
  if (fd_ < 0) return noteError(dos::kInvalidHandle);
  struct flock fl = lockRange(F_UNLCK, offset, length);
  return noteError(fcntl(fd_, F_OFD_SETLK, &fl) == 0 ? dos::kOk : lastErrno());
}

bool File::lockedByOther(uint64_t offset, uint64_t length, bool exclusive) const {
  return fd_ >= 0 && heldByOther(fd_, offset, length, exclusive);
}

bool File::lockFree(uint64_t offset, uint64_t length) const {
  if (fd_ < 0) return false;
  struct flock fl = lockRange(F_WRLCK, offset, length);
  return fcntl(fd_, F_OFD_GETLK, &fl) == 0 && fl.l_type == F_UNLCK;
}

int File::close() {
  if (fd_ < 0) return dos::kOk;
  int rc = ::close(std::exchange(fd_, -1));
  // A failed close may mean the data never reached the medium; the caller must hear of it.
  if (rc != 0 && errno != EINTR) return dosCodeFromErrno(errno);
  return injectedFault(FaultPoint::Close, host_);
}

}  // namespace os
