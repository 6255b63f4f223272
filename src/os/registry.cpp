// Layout of the registry store under $KVOR_ROOT/.registry/:
//
//   HKCU/ and HKLM/          one folder per root key
//   <key>/                   a key: a folder named by the key name
//   <key>/=<value>           a value: a file named "=" + the value name ("=" alone: the default value)
//   <key>/.lock              the key's lock file (flock), taken by every writer and deleter of the key
//   <key>/.<name>.~<pid>-<n> a value being written, renamed over "=<value>" when complete
//   <key>/.del-<pid>-<n>     a key being deleted: renamed out of sight first, then removed
//   .store-lock              the whole store's lock file (flock), held by RegStoreLock
//
// In key and value names "%" and "/" are written as "%25" and "%2F"; a key name beginning with "." or
// "=" has that byte written as "%2E" or "%3D", so that keys, values and the store's own files never
// share a name.
//
// A value file:
//
//   line 1      the type: "REG_SZ" or "REG_DWORD", ended by LF
//   the rest    REG_SZ: the string's bytes as they are (no end mark); REG_DWORD: the number in decimal
#include "os/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "os/atomic_write.h"
#include "os/file.h"
#include "os/name_case.h"
#include "os/path_mapper.h"
#include "rt/clock_source.h"
#include "rt/text.h"

namespace os {

namespace {

constexpr int kAttempts = 50;  // rounds a writer retries when a key is deleted under it

struct RegPath {
  std::string rootFolder;         // "HKCU" or "HKLM"
  std::vector<std::string> keys;  // key names below the root
  std::string value;              // value name ("" the default value)
};

Result<RegPath> parse(std::string_view text, bool valuePath) {
  // A name is a file name in the store, which the host cuts at a zero byte: "A\0B" would be "A".
  if (text.find('\0') != std::string_view::npos) return {{}, dos::kInvalidParameter};
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\\', start);
    parts.emplace_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  RegPath out;
  std::string rootName = rt::upperAscii(parts.front());
  if (rootName == "HKCU" || rootName == "HKEY_CURRENT_USER")
    out.rootFolder = "HKCU";
  else if (rootName == "HKLM" || rootName == "HKEY_LOCAL_MACHINE")
    out.rootFolder = "HKLM";
  else
    return {{}, dos::kInvalidParameter};
  if (valuePath) {
    if (parts.size() < 2) return {{}, dos::kInvalidParameter};
    out.value = parts.back();
    parts.pop_back();
  }
  for (size_t i = 1; i < parts.size(); ++i)
    if (!parts[i].empty()) out.keys.push_back(parts[i]);
  return {out, 0};
}

std::string escape(std::string_view name, bool key) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    bool special = c == '%' || c == '/' || (key && i == 0 && (c == '.' || c == '='));
    if (special) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      out += buf;
    } else {
      out += c;
    }
  }
  return out;
}

std::string unescape(std::string_view name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '%' && i + 2 < name.size() && std::isxdigit(static_cast<unsigned char>(name[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(name[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(name.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else {
      out += name[i];
    }
  }
  return out;
}

std::string keyFile(std::string_view name) { return escape(name, true); }
std::string valueFile(std::string_view name) { return "=" + escape(name, false); }

bool isDirectory(const std::string& host) {
  struct stat st {};
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string storeRoot(const RegPath& p) { return root() + "/.registry/" + p.rootFolder; }

// The host folder of the first count keys of the path; missing keys are made when create is true.
Result<std::string> keyFolder(const RegPath& p, size_t count, bool create) {
  std::string dir = storeRoot(p);
  if (create) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
  }
  if (!isDirectory(dir)) return {{}, dos::kNotFound};
  for (size_t i = 0; i < count; ++i) {
    std::string name = keyFile(p.keys[i]);
    if (auto found = findEntry(dir, name)) {
      dir += "/" + *found;
      if (!isDirectory(dir)) return {{}, dos::kNotFound};
      continue;
    }
    if (!create) return {{}, dos::kNotFound};
    dir += "/" + name;
    if (::mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) return {{}, dosCodeFromErrno(errno)};
  }
  return {dir, 0};
}

// The exclusive lock of one key, held while the object lives.
class KeyLock {
 public:
  KeyLock() = default;
  ~KeyLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  KeyLock(const KeyLock&) = delete;
  KeyLock& operator=(const KeyLock&) = delete;

  // 0 when held; dos::kNotFound when the key went away before the lock was had (the caller looks the
  // key up again).
  int acquire(const std::string& dir) {
    std::string path = dir + "/.lock";
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) return errno == ENOENT || errno == ENOTDIR ? dos::kNotFound : dosCodeFromErrno(errno);
    while (flock(fd_, LOCK_EX) != 0)
      if (errno != EINTR) return dosCodeFromErrno(errno);
    // A deleter may have moved the key away while we waited: the lock must still be the key's.
    struct stat held {
    }, current{};
    if (fstat(fd_, &held) != 0 || stat(path.c_str(), &current) != 0 || held.st_ino != current.st_ino ||
        held.st_dev != current.st_dev)
      return dos::kNotFound;
    return dos::kOk;
  }

 private:
  int fd_ = -1;  // the open lock file, -1 when not held
};

std::string serialise(const RegValue& v) {
  if (v.type == RegValue::Type::Dword) return "REG_DWORD\n" + std::to_string(v.number);
  return "REG_SZ\n" + v.text;
}

Result<RegValue> deserialise(const std::string& content) {
  size_t eol = content.find('\n');
  if (eol == std::string::npos) return {{}, dos::kInvalidParameter};
  std::string type = content.substr(0, eol);
  RegValue v;
  if (type == "REG_SZ") {
    v.text = content.substr(eol + 1);
    return {v, 0};
  }
  if (type == "REG_DWORD") {
    v.type = RegValue::Type::Dword;
    try {
      v.number = static_cast<uint32_t>(std::stoul(content.substr(eol + 1)));
    } catch (const std::exception&) {
      return {{}, dos::kInvalidParameter};
    }
    return {v, 0};
  }
  return {{}, dos::kInvalidParameter};
}

std::string readHost(const std::string& path, int& code) {
  auto f = File::openHost(path, O_RDONLY);
  code = f.error;
  std::string content;
  if (!f.ok()) return content;
  char buffer[4096];
  for (;;) {
    auto got = f.value.read(buffer, sizeof buffer);
    content.append(buffer, got.value);
    if (!got.ok()) {
      code = got.error;
      break;
    }
    if (got.value < sizeof buffer) break;
  }
  return content;
}

// Runs f(key folder) with the key's lock held, looking the key up again when it was deleted meanwhile;
// f answers dos::kNotFound or dos::kNoPath when the folder went away under it, to be run again.
template <class F>
int withLockedKey(const RegPath& p, bool create, F f) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto dir = keyFolder(p, p.keys.size(), create);
    if (!dir.ok()) return dir.error;
    KeyLock lock;
    int code = lock.acquire(dir.value);
    if (code == dos::kNotFound) continue;
    if (code) return code;
    code = f(dir.value);
    if (create && (code == dos::kNotFound || code == dos::kNoPath)) continue;
    return code;
  }
  return dos::kSharing;
}

std::string deletionName(const std::string& parent) {
  static std::atomic<unsigned> counter{0};
  return parent + "/.del-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// Deletes the last key of the path, refusing one with subkeys unless withSubkeys.
int deleteKey(std::string_view keyPath, bool withSubkeys) {
  auto p = parse(keyPath, false);
  if (!p.ok()) return noteError(p.error);
  if (p.value.keys.empty()) return noteError(dos::kAccessDenied);
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    auto parent = keyFolder(p.value, p.value.keys.size() - 1, false);
    if (!parent.ok()) return noteError(parent.error);
    KeyLock parentLock;
    int code = parentLock.acquire(parent.value);
    if (code == dos::kNotFound) continue;
    if (code) return noteError(code);
    auto found = findEntry(parent.value, keyFile(p.value.keys.back()));
    if (!found || !isDirectory(parent.value + "/" + *found)) return noteError(dos::kNotFound);
    std::string dir = parent.value + "/" + *found;
    KeyLock keyLock;
    if ((code = keyLock.acquire(dir))) return noteError(code);
    if (!withSubkeys) {
      for (const auto& e : std::filesystem::directory_iterator(dir)) {
        char first = e.path().filename().string()[0];
        if (e.is_directory() && first != '.' && first != '=') return noteError(dos::kAccessDenied);
      }
    }
    // Out of sight first, so that nobody finds a half-deleted key.
    std::string gone = deletionName(parent.value);
    if (::rename(dir.c_str(), gone.c_str()) != 0) return noteError(dosCodeFromErrno(errno));
    std::error_code ec;
    std::filesystem::remove_all(gone, ec);
    return noteError(dos::kOk);
  }
  return noteError(dos::kSharing);
}

Result<std::vector<std::string>> listKey(std::string_view keyPath, bool subkeys) {
  auto p = parse(keyPath, false);
  if (!p.ok()) return {{}, noteError(p.error)};
  auto dir = keyFolder(p.value, p.value.keys.size(), false);
  if (!dir.ok()) return {{}, noteError(dir.error)};
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir.value, ec)) {
    std::string file = e.path().filename().string();
    if (subkeys && e.is_directory(ec) && file[0] != '.' && file[0] != '=') names.push_back(unescape(file));
    if (!subkeys && file[0] == '=' && !e.is_directory(ec)) names.push_back(unescape(file.substr(1)));
  }
  if (ec) return {{}, noteError(dosCodeFromErrno(ec.value()))};
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return foldName(a) < foldName(b); });
  noteError(dos::kOk);
  return {names, 0};
}

}  // namespace

Result<RegValue> regRead(std::string_view valuePath) {
  auto p = parse(valuePath, true);
  if (!p.ok()) return {{}, noteError(p.error)};
  auto dir = keyFolder(p.value, p.value.keys.size(), false);
  if (!dir.ok()) return {{}, noteError(dir.error)};
  auto found = findEntry(dir.value, valueFile(p.value.value));
  if (!found) return {{}, noteError(dos::kNotFound)};
  int code = 0;
  std::string content = readHost(dir.value + "/" + *found, code);
  if (code) return {{}, noteError(code)};
  auto v = deserialise(content);
  noteError(v.error);
  return v;
}

int regWrite(std::string_view valuePath, const RegValue& value) {
  auto p = parse(valuePath, true);
  if (!p.ok()) return noteError(p.error);
  std::string content = serialise(value);
  return noteError(withLockedKey(p.value, true, [&](const std::string& dir) {
    std::string name = findEntry(dir, valueFile(p.value.value)).value_or(valueFile(p.value.value));
    // An ancestor deleted meanwhile takes the folder away: the write then fails and is made again.
    return rewriteHostFile(dir + "/" + name, [&](File& f) { return f.write(content).error; });
  }));
}

int regWriteValue(std::string_view valuePath, const rt::Value& value) {
  RegValue v;
  if (value.isText()) {
    v.text = value.text();
  } else if (value.isLogical()) {
    v.type = RegValue::Type::Dword;
    v.number = value.logical() ? 1 : 0;
  } else if (value.isNumber()) {
    double n = std::trunc(value.num());
    if (!std::isfinite(n) || std::fabs(n) >= 9.2e18) return noteError(dos::kInvalidParameter);
    v.type = RegValue::Type::Dword;
    v.number = static_cast<uint32_t>(static_cast<int64_t>(n));
  } else if (value.isDate()) {
    int y, m, d;
    char buf[16];
    if (rt::calendarDate(value.date(), y, m, d))
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", y % 10000, m, d);
    else
      std::snprintf(buf, sizeof buf, "%8s", "");
    v.text = buf;
  } else {
    return noteError(dos::kInvalidParameter);
  }
  return regWrite(valuePath, v);
}

Result<rt::Value> regReadValue(std::string_view valuePath) {
  auto v = regRead(valuePath);
  if (!v.ok()) return {{}, v.error};
  if (v.value.type == RegValue::Type::Dword) return {rt::Value(static_cast<long long>(v.value.number)), 0};
  return {rt::Value(v.value.text), 0};
}

int regDeleteValue(std::string_view valuePath) {
  auto p = parse(valuePath, true);
  if (!p.ok()) return noteError(p.error);
  return noteError(withLockedKey(p.value, false, [&](const std::string& dir) {
    auto found = findEntry(dir, valueFile(p.value.value));
    if (!found) return dos::kNotFound;
    return ::unlink((dir + "/" + *found).c_str()) == 0 ? dos::kOk : dosCodeFromErrno(errno);
  }));
}

int regDeleteKey(std::string_view keyPath) { return deleteKey(keyPath, false); }

int regDeleteTree(std::string_view keyPath) { return deleteKey(keyPath, true); }

bool regKeyExists(std::string_view keyPath) {
  auto p = parse(keyPath, false);
  return p.ok() && keyFolder(p.value, p.value.keys.size(), false).ok();
}

Result<std::vector<std::string>> regSubkeys(std::string_view keyPath) { return listKey(keyPath, true); }

Result<std::vector<std::string>> regValueNames(std::string_view keyPath) { return listKey(keyPath, false); }

Result<int> regCountSubkeys(std::string_view keyPath) {
  auto names = regSubkeys(keyPath);
  return {static_cast<int>(names.value.size()), names.error};
}

Result<int> regCountValues(std::string_view keyPath) {
  auto names = regValueNames(keyPath);
  return {static_cast<int>(names.value.size()), names.error};
}

namespace {
// Holders in this process: only the outermost one takes and drops the lock.
thread_local int storeLockDepth = 0;
}  // namespace

RegStoreLock::RegStoreLock() {
  if (storeLockDepth++ > 0) return;
  std::string dir = root() + "/.registry";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string path = dir + "/.store-lock";
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = dosCodeFromErrno(errno);
    return;
  }
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      error_ = dosCodeFromErrno(errno);
      ::close(fd);
      return;
    }
  }
  fd_ = fd;
}

RegStoreLock::~RegStoreLock() {
  --storeLockDepth;
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace os
