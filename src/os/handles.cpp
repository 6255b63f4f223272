/*
 * Keeps open files in one process-wide table so that callers can name them by number. openHandle
 * and createHandle put a File in through adopt, the read, write and seek calls find it with
 * fileOfHandle, and closeHandle takes it out. The mutex guards the table only, not the work on a
 * file, so a handle must not be closed while another thread still uses it.
 */
#include "os/handles.h"

#include <map>
#include <memory>
#include <mutex>

namespace os {

namespace {
struct HandleTable {
  std::mutex mutex;
  // The File is held by pointer, so the address given out by fileOfHandle stays the same while
  // other entries come and go.
  std::map<int, std::unique_ptr<File>> files;  // by descriptor, which is the handle the program sees
};

HandleTable& table() {
  static HandleTable t;
  return t;
}

int adopt(Result<File> opened) {
  if (!opened.ok()) return -1;
  auto file = std::make_unique<File>(std::move(opened.value));
  int handle = file->descriptor();
  auto& t = table();
  std::lock_guard lock(t.mutex);
  t.files[handle] = std::move(file);
  return handle;
}
}  // namespace

File* fileOfHandle(int handle) {
  auto& t = table();
  std::lock_guard lock(t.mutex);
  auto it = t.files.find(handle);
  return it == t.files.end() ? nullptr : it->second.get();
}

int openHandle(std::string_view dosPath, int mode) { return adopt(File::openMode(dosPath, mode)); }

int createHandle(std::string_view dosPath) { return adopt(File::create(dosPath)); }

std::string readHandle(int handle, size_t size) {
  File* f = fileOfHandle(handle);
  if (!f) {
    noteError(dos::kInvalidHandle);
    return "";
  }
  std::string out(size, '\0');
  auto got = f->read(out.data(), size);
  // Cut to the count really read, so the zero bytes used as filling never reach the caller.
  out.resize(got.value);
  return out;
}

size_t writeHandle(int handle, std::string_view bytes) {
  File* f = fileOfHandle(handle);
  if (!f) {
    noteError(dos::kInvalidHandle);
    return 0;
  }
  return f->write(bytes).value;
}

int64_t seekHandle(int handle, int64_t offset, int origin) {
  File* f = fileOfHandle(handle);
  if (!f) {
    noteError(dos::kInvalidHandle);
    return 0;
  }
  auto where = origin == 1 ? Origin::Current : origin == 2 ? Origin::End : Origin::Begin;
  auto moved = f->seek(offset, where);
  if (moved.ok()) return static_cast<int64_t>(moved.value);
  int code = moved.error;
  auto here = f->seek(0, Origin::Current);
  // Asking for the position may change the last error, so the code of the failed seek is noted
  // again.
  noteError(code);
  return static_cast<int64_t>(here.value);
}

bool closeHandle(int handle) {
  std::unique_ptr<File> file;
  {
    auto& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.files.find(handle);
    if (it != t.files.end()) {
      file = std::move(it->second);
      // The entry goes before the file is closed: once closed, the system may give the same number
      // to a new file, whose entry must not be erased here.
      t.files.erase(it);
    }
  }
  if (!file) return noteError(dos::kInvalidHandle) == 0;
  return noteError(file->close()) == 0;
}

}  // namespace os
