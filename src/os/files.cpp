/*
 * Works on files as a whole by DOS path. The calls that look at, erase, move or date a file have
 * mapPath give the host path and then make host calls on it; readFile and writeFile hand the DOS
 * path on to File and rewriteFile. A host call that fails goes through failureCode, which must run
 * while errno still belongs to that call. noteError records a code as the last error and hands it
 * back, while the yes-or-no questions record nothing.
 */
#include "os/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <vector>

#include "os/atomic_write.h"
#include "os/fault.h"
#include "os/file.h"
#include "os/local_time.h"
#include "os/name_case.h"
#include "os/path_mapper.h"

namespace os {

namespace {
// The code for a host call that failed: a missing folder on the way is "no path", as under DOS.
int failureCode(const std::string& hostPath) {
  // errno is read first, because the stat below may overwrite it.
  int code = dosCodeFromErrno(errno);
  if (code == dos::kNotFound) {
    // For /r/DATA/A.TXT the folder asked about is /r/DATA; when that cannot be reached either,
    // kNotFound becomes kNoPath.
    std::string dir = hostPath.substr(0, hostPath.rfind('/'));
    struct stat st {};
    if (!dir.empty() && stat(dir.c_str(), &st) != 0) code = dos::kNoPath;
  }
  return code;
}
}  // namespace

// A device name counts as existing without a look at the host. stat follows links, so a link to
// nothing does not exist here.
bool exists(std::string_view dosPath) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return false;
  if (mapped.value.device) return true;
  struct stat st {};
  return stat(mapped.value.host.c_str(), &st) == 0;
}

int eraseFile(std::string_view dosPath) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return noteError(mapped.error);
  if (mapped.value.device) return noteError(dos::kAccessDenied);
  struct stat st {};
  // lstat looks at the name itself, so a link to a folder can be erased while a real folder is
  // refused. A failing lstat is left for unlink to report.
  if (lstat(mapped.value.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return noteError(dos::kAccessDenied);
  if (::unlink(mapped.value.host.c_str()) != 0) return noteError(failureCode(mapped.value.host));
  return noteError(dos::kOk);
}

namespace {

// Renames a file; only with `replace` may the new name be taken (never by a folder).
int moveFile(std::string_view from, std::string_view to, bool replace) {
  auto source = mapPath(from);
  if (!source.ok()) return noteError(source.error);
  auto target = mapPath(to);
  if (!target.ok()) return noteError(target.error);
  if (source.value.device || target.value.device) return noteError(dos::kAccessDenied);
  struct stat st {};
  if (replace) {
    // The host's rename lets one folder replace another that is empty, so a target folder is
    // refused beforehand.
    if (lstat(target.value.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return noteError(dos::kAccessDenied);
  } else {
    // The source is checked before the target, so a missing source is reported even when the new
    // name is taken.
    if (lstat(source.value.host.c_str(), &st) != 0) return noteError(failureCode(source.value.host));
    // A name that differs only in letter case is the same file; renaming it just changes the case.
    bool sameFile = foldName(source.value.host) == foldName(target.value.host);
    // The host's rename would silently replace an existing target, so a taken name has to be
    // caught here.
    if (!sameFile && lstat(target.value.host.c_str(), &st) == 0) return noteError(dos::kExists);
    if (sameFile) {
      // The mapper found the old name for the new one; the new name is meant as the program gave it.
      std::string_view given = to.substr(to.find_last_of("\\/:") + 1);
      // Renaming OLD.TXT to old.txt maps both names to /r/OLD.TXT; the last part is put back as
      // given, making the target /r/old.txt.
      target.value.host = target.value.host.substr(0, target.value.host.rfind('/') + 1) + std::string(given);
    }
  }
  // A nonzero code ends the call before the disk has changed.
  if (int code = injectedFault(FaultPoint::Rename, target.value.host)) return noteError(code);
  if (::rename(source.value.host.c_str(), target.value.host.c_str()) != 0)
    return noteError(failureCode(target.value.host));
  return noteError(dos::kOk);
}

}  // namespace

int renameFile(std::string_view from, std::string_view to) { return moveFile(from, to, false); }

int replaceFile(std::string_view from, std::string_view to) { return moveFile(from, to, true); }

Result<uint64_t> fileSize(std::string_view dosPath) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return {0, noteError(mapped.error)};
  struct stat st {};
  if (stat(mapped.value.host.c_str(), &st) != 0) return {0, noteError(failureCode(mapped.value.host))};
  return {static_cast<uint64_t>(st.st_size), noteError(dos::kOk)};
}

Result<FileTime> fileTime(std::string_view dosPath) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return {{}, noteError(mapped.error)};
  struct stat st {};
  if (stat(mapped.value.host.c_str(), &st) != 0) return {{}, noteError(failureCode(mapped.value.host))};
  auto local = localDateTime(st.st_mtim.tv_sec);
  noteError(dos::kOk);
  return {{local.date, timeText(static_cast<int>(local.secondsOfDay))}, 0};
}

int setFileTime(std::string_view dosPath, rt::Date date, int secondsOfDay) {
  auto mapped = mapPath(dosPath);
  if (!mapped.ok()) return noteError(mapped.error);
  auto seconds = epochSeconds(date, secondsOfDay);
  if (!seconds) return noteError(dos::kInvalidParameter);
  // The first entry is the time of last access, the second that of last change; both get the same
  // whole second.
  timespec times[2] = {{*seconds, 0}, {*seconds, 0}};
  if (utimensat(AT_FDCWD, mapped.value.host.c_str(), times, 0) != 0)
    return noteError(failureCode(mapped.value.host));
  return noteError(dos::kOk);
}

Result<std::string> readFile(std::string_view dosPath, uint64_t limit) {
  auto opened = File::openOrdinary(dosPath);
  if (!opened.ok()) return {{}, opened.error};
  const auto size = opened.value.size();
  // A file known to be too large is refused before any of it is read. When the size cannot be
  // told, the check inside the loop still holds the limit.
  if (size.ok() && size.value > limit) return {{}, noteError(dos::kNotEnoughMemory)};
  std::string content;
  char buffer[65536];
  for (;;) {
    auto got = opened.value.read(buffer, sizeof buffer);
    content.append(buffer, got.value);
    if (!got.ok()) return {{}, noteError(got.error)};
    if (content.size() > limit) return {{}, noteError(dos::kNotEnoughMemory)};
    // A block that is not full marks the end. A file of exactly 65536 bytes therefore takes a
    // second read, which gets 0 bytes.
    if (got.value < sizeof buffer) break;
  }
  return {std::move(content), noteError(dos::kOk)};
}

// lstat does not follow the link, so a link to nothing still counts; isOrdinaryFile uses stat and
// judges what the link leads to.
bool isSymbolicLink(std::string_view dosPath) {
  auto mapped = mapPath(dosPath);
  struct stat st {};
  return mapped.ok() && !mapped.value.device && lstat(mapped.value.host.c_str(), &st) == 0 &&
         S_ISLNK(st.st_mode);
}

bool isOrdinaryFile(std::string_view dosPath) {
  auto mapped = mapPath(dosPath);
  struct stat st {};
  return mapped.ok() && !mapped.value.device && stat(mapped.value.host.c_str(), &st) == 0 &&
         S_ISREG(st.st_mode);
}

int writeFile(std::string_view dosPath, std::string_view text) {
  std::string content(text);
  content += '\x1A';
  return rewriteFile(dosPath, content);
}

int freeFileHandles(int limit) {
  std::vector<int> opened;
  while (static_cast<int>(opened.size()) < limit) {
    int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) break;
    opened.push_back(fd);
  }
  // The descriptors stay open until the count is done: closing each at once would free its place
  // again, and the loop would run on to the limit.
  for (int fd : opened) ::close(fd);
  return static_cast<int>(opened.size());
}

}  // namespace os
