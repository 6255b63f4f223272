#include "os/atomic_write.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "os/fault.h"
#include "os/path_mapper.h"

namespace os {

namespace {

std::string temporaryName(const std::string& hostPath) {
  static std::atomic<unsigned> counter{0};
  size_t slash = hostPath.rfind('/');
  std::string dir = slash == std::string::npos ? "." : hostPath.substr(0, slash);
  std::string base = slash == std::string::npos ? hostPath : hostPath.substr(slash + 1);
  return dir + "/." + base + ".~" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

void syncDirectory(const std::string& hostPath) {
  size_t slash = hostPath.rfind('/');
  std::string dir = slash == std::string::npos || slash == 0 ? "/" : hostPath.substr(0, slash);
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  ::close(fd);
}

int writeAndReplace(File& temp, const std::string& hostPath, const std::function<int(File&)>& fill) {
  if (int code = fill(temp)) return code;
  if (int code = temp.sync()) return code;
  // The new file keeps the permissions of the one it replaces.
  struct stat old {};
  if (stat(hostPath.c_str(), &old) == 0) fchmod(temp.descriptor(), old.st_mode & 07777);
  if (int code = temp.close()) return code;
  if (int code = injectedFault(FaultPoint::Rename, hostPath)) return code;
  if (::rename(temp.hostPath().c_str(), hostPath.c_str()) != 0) return dosCodeFromErrno(errno);
  syncDirectory(hostPath);
  return dos::kOk;
}

// Hops followed before a chain of links counts as a loop, as the host counts them.
constexpr int kMaxLinkHops = 40;

// The file a rewrite replaces: the path itself, or for a symbolic link (administrators link tables
// to other disks) the file at the end of its links.  The new file must be renamed over that target
// in the target's own folder; renamed over the link it would take the link's place and the data
// would stay behind on the other disk.  A link to a missing file leads to that name.
Result<std::string> replacedFile(const std::string& hostPath) {
  std::string path = hostPath;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {path, 0};
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
    ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return {{}, dosCodeFromErrno(errno)};
    target.resize(static_cast<size_t>(n));
    if (target.empty()) return {{}, dos::kNotFound};
    if (target[0] != '/') {
      size_t slash = path.rfind('/');
      target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
    }
    path = std::move(target);
  }
  return {{}, dosCodeFromErrno(ELOOP)};
}

}  // namespace

int rewriteHostFile(const std::string& givenPath, const std::function<int(File&)>& fill) {
  auto target = replacedFile(givenPath);
  if (!target.ok()) return noteError(target.error);
  const std::string& hostPath = target.value;
  std::string tempPath = temporaryName(hostPath);
  auto temp = File::openHost(tempPath, O_RDWR | O_CREAT | O_EXCL);
  if (!temp.ok()) return noteError(temp.error);
  int code = writeAndReplace(temp.value, hostPath, fill);
  if (code != dos::kOk) {
    (void)temp.value.close();  // the temporary file is thrown away; the first failure is reported
    ::unlink(tempPath.c_str());
  }
  return noteError(code);
}

int rewriteFile(std::string_view dosPath, const std::function<int(File&)>& fill) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return noteError(mapped.error);
  if (mapped.value.device) return noteError(dos::kOk);
  return rewriteHostFile(mapped.value.host, fill);
}

int rewriteFile(std::string_view dosPath, std::string_view content) {
  return rewriteFile(dosPath, [content](File& f) { return f.write(content).error; });
}

int updateFileLocked(std::string_view dosPath, const std::function<bool(std::string& content)>& change) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return noteError(mapped.error);
  const std::string& host = mapped.value.host;
  for (;;) {
    auto file = File::openHost(host, O_RDWR | O_CREAT);
    if (!file.ok()) return noteError(file.error);
    int fd = file.value.descriptor();
    while (flock(fd, LOCK_EX) != 0)
      if (errno != EINTR) return noteError(dosCodeFromErrno(errno));
    // The lock counts only while the name still leads to the file we locked.
    struct stat held {
    }, current{};
    if (fstat(fd, &held) != 0) return noteError(dosCodeFromErrno(errno));
    if (stat(host.c_str(), &current) != 0 || held.st_ino != current.st_ino || held.st_dev != current.st_dev)
      continue;
    std::string content;
    char buffer[65536];
    for (;;) {
      auto got = file.value.read(buffer, sizeof buffer);
      if (!got.ok()) return noteError(got.error);
      content.append(buffer, got.value);
      if (got.value == 0) break;
    }
    if (!change(content)) return noteError(dos::kOk);
    return rewriteHostFile(host, [&](File& f) { return f.write(content).error; });
  }
}

}  // namespace os
