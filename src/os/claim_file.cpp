#include "os/claim_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "os/path_mapper.h"

namespace os {

namespace {

// The byte whose lock marks the owner; the file stays empty, a lock beyond its end is still a lock.
constexpr off_t kOwnerByte = 0;

bool lockOwnerByte(int fd) {
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = kOwnerByte;
  fl.l_len = 1;
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

std::string folderOf(const std::string& host) {
  size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

// The claim made without a name, locked, and then linked under the name (which fails when the name is
// taken).  -1 with errno when the file system cannot do it; the caller then falls back.
int createLockedThenNamed(const std::string& host, int& error) {
  int fd = ::open(folderOf(host).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (!lockOwnerByte(fd)) {
    error = errno;
    ::close(fd);
    return -1;
  }
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, host.c_str(), AT_SYMLINK_FOLLOW) != 0) {
    error = errno;
    ::close(fd);
    return -1;
  }
  return fd;
}

// Where the file system cannot make nameless files: created, then locked at once.  A clean-up that
// runs in the moment between the two could take the claim for abandoned and erase it; the owner then
// loses its name, never someone else's data.
int createThenLocked(const std::string& host, int& error) {
  int fd = ::open(host.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return -1;
  }
  if (!lockOwnerByte(fd)) {
    error = errno;
    ::unlink(host.c_str());
    ::close(fd);
    return -1;
  }
  return fd;
}

bool sameFile(int fd, const std::string& host) {
  struct stat opened {
  }, named{};
  return fstat(fd, &opened) == 0 && stat(host.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

ClaimFile::~ClaimFile() { release(); }

ClaimFile::ClaimFile(ClaimFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), host_(std::move(other.host_)) {}

ClaimFile& ClaimFile::operator=(ClaimFile&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    host_ = std::move(other.host_);
  }
  return *this;
}

// The name goes before the lock: while the lock lives nobody else may erase or reuse the name.
void ClaimFile::release() {
  if (fd_ < 0) return;
  ::unlink(host_.c_str());
  ::close(std::exchange(fd_, -1));
}

Result<ClaimFile> ClaimFile::create(std::string_view dosPath) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return {ClaimFile(), noteError(mapped.error)};
  const std::string& host = mapped.value.host;
  int error = 0;
  int fd = createLockedThenNamed(host, error);
  if (fd < 0 && error != EEXIST) fd = createThenLocked(host, error);
  if (fd < 0) return {ClaimFile(), noteError(dosCodeFromErrno(error))};
  noteError(dos::kOk);
  return {ClaimFile(fd, host), dos::kOk};
}

bool ClaimFile::clearAbandoned(std::string_view dosPath, const std::function<void()>& clear) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return false;
  const std::string& host = mapped.value.host;
  int fd = ::open(host.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // The name must still be the file locked: another clean-up may have erased it and a new owner made
  // a new claim under the same name in the meantime.
  bool abandoned = lockOwnerByte(fd) && sameFile(fd, host);
  if (abandoned) {
    clear();
    ::unlink(host.c_str());
  }
  ::close(fd);
  return abandoned;
}

}  // namespace os
