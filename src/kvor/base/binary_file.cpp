/*
 * Runs one operating-system handle through open, transfer and close, keeping the outcome of each
 * step in its fields. CREATE and OPEN both finish in take, which sets every field afresh, and
 * APPEND builds on those two. SEEK, READ and WRITE hand handle_ on untested, so a successful open
 * must come first.
 */
#include "kvor/base/binary_file.h"

#include "os/dos_error.h"
#include "os/files.h"
#include "os/handles.h"
#include "rt/strings.h"

namespace kvor {

BinaryFile::~BinaryFile() {
  if (handle_ >= 0) os::closeHandle(handle_);
}

std::shared_ptr<BinaryFile> FILENEW() { return std::make_shared<BinaryFile>(); }

void BinaryFile::resetTransfer() {
  count_ = 0;
  buffer_.clear();
}

bool BinaryFile::take(std::string_view name, int handle) {
  name_ = rt::UPPER(rt::ALLTRIM(name));
  handle_ = handle;
  // The code belongs to the open or create call made for the handle argument, so no other os call
  // may come between.
  error_ = os::lastError();
  position_ = 0;
  resetTransfer();
  return handle_ >= 0 && error_ == 0;
}

bool BinaryFile::CREATE(std::string_view name, int) {
  // A refusal leaves every field as it was, error_ included.
  if (handle_ >= 0) return false;
  return take(name, os::createHandle(rt::UPPER(rt::ALLTRIM(name))));
}

bool BinaryFile::OPEN(std::string_view name, int mode) {
  if (handle_ >= 0) return false;
  return take(name, os::openHandle(rt::UPPER(rt::ALLTRIM(name)), mode));
}

bool BinaryFile::APPEND(std::string_view name) {
  if (handle_ >= 0) return false;
  std::string path = rt::UPPER(rt::ALLTRIM(name));
  if (!os::exists(path)) return CREATE(path);
  if (!OPEN(path, 2)) return false;
  return SEEK(0, 2);
}

bool BinaryFile::CLOSE() {
  if (handle_ < 0) return false;
  os::closeHandle(handle_);
  error_ = os::lastError();
  handle_ = -1;
  position_ = 0;
  resetTransfer();
  return error_ == 0;
}

bool BinaryFile::SEEK(long long offset, int origin) {
  position_ = os::seekHandle(handle_, offset, origin);
  error_ = os::lastError();
  resetTransfer();
  return error_ == 0;
}

bool BinaryFile::READ(long long n) {
  // Without this, the cast to size_t would turn a negative n into a huge length.
  if (n < 0) n = 0;
  buffer_ = os::readHandle(handle_, static_cast<size_t>(n));
  error_ = os::lastError();
  count_ = static_cast<long long>(buffer_.size());
  position_ += count_;
  // Asking for 100 bytes with 40 left gives false, yet buffer_ holds the 40 and position_ has
  // moved by 40.
  return count_ == n;
}

bool BinaryFile::WRITE(std::string_view text) {
  count_ = static_cast<long long>(os::writeHandle(handle_, text));
  error_ = os::lastError();
  position_ += count_;
  buffer_.clear();
  return error_ == 0 && count_ == static_cast<long long>(text.size());
}

bool BinaryFile::ERASE() {
  // CLOSE keeps name_, so the path is still known for erasing.
  if (handle_ >= 0) CLOSE();
  error_ = os::eraseFile(name_);
  return !os::exists(name_);
}

}  // namespace kvor
