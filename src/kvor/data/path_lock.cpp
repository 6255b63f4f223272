/*
 * Keeps one byte of a file locked as the sign that a directory is in use, and tests that byte for
 * others.
 */
#include "kvor/data/path_lock.h"

#include "kvor/base/paths.h"
#include "os/file.h"
#include "os/files.h"
#include "os/handles.h"

namespace kvor {

namespace {
constexpr uint64_t kLockByte = 0;
}

std::string pathLockFile(std::string_view directory) { return PATHSLASH(directory) + "PATHLOCK.$$$"; }

bool LOCKPATH(std::string_view directory, rt::Value& lock) {
  std::string name = pathLockFile(directory);
  int handle = os::openHandle(name, 2 | 0x40);
  // Opening comes first so that a leftover file is taken over.
  if (handle < 0) handle = os::createHandle(name);
  if (handle < 0) return false;
  os::File* file = os::fileOfHandle(handle);
  if (!file || file->lock(kLockByte, 1, true) != 0) {
    os::closeHandle(handle);
    return false;
  }
  lock = rt::arrayOf({handle, name});
  return true;
}

bool ISPATHFREE(std::string_view directory) {
  std::string name = pathLockFile(directory);
  if (!os::exists(name)) return true;
  auto opened = os::File::open(name, os::Access::Read);
  // The file may vanish after the exists test; that means free, any other error means held.
  if (!opened.ok()) return opened.error == os::dos::kNotFound;
  return !opened.value.lockedByOther(kLockByte, 1, true);
}

}  // namespace kvor
