/*
 * Sends a raw printer's bytes straight to a file descriptor, which may stand for a port or a plain
 * file. The steps run open, startDoc, write, endDoc, close, and all of them share fd_, where -1
 * means nothing is open. When a system call fails, the step returns false and leaves the reason in
 * error_.
 */
#include "kvor/print/raw_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "rt/codepage852.h"

namespace kvor {

namespace {

// The system's error text, in the program's code page.
std::string systemError(const std::string& what, int err) {
  return what + ": " + rt::utf8ToCp852(std::strerror(err));
}

class DeviceSpool final : public RawSpool {
 public:
  ~DeviceSpool() override {
    if (fd_ >= 0) ::close(fd_);
  }
  bool open(const std::string& name) override {
    fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) error_ = systemError(name, errno);
    name_ = name;
    return fd_ >= 0;
  }
  bool startDoc(const std::string&) override { return fd_ >= 0; }
  bool write(std::string_view bytes, std::size_t& written) override {
    written = 0;
    while (written < bytes.size()) {
      // One call may take only part of the bytes, so the loop goes on from `written`, which stays
      // exact even when a later call fails.
      const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        // A result of 0 sets no errno, so it is reported as a full device.
        error_ = systemError(name_, n < 0 ? errno : ENOSPC);
        return false;
      }
      written += static_cast<std::size_t>(n);
    }
    return true;
  }
  // A port cannot be synced; a file must reach the disk before the printout counts as done.
  bool endDoc() override {
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
      error_ = systemError(name_, errno);
      return false;
    }
    return true;
  }
  bool close() override {
    if (fd_ < 0) return true;
    const int rc = ::close(fd_);
    // Forgotten even when closing failed, so that the destructor cannot close a number that may by
    // then belong to another file.
    fd_ = -1;
    if (rc != 0) error_ = systemError(name_, errno);
    return rc == 0;
  }
  bool isOpen() const override { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string name_;
};

}  // namespace

std::unique_ptr<RawSpool> makeDeviceSpool() { return std::make_unique<DeviceSpool>(); }

}  // namespace kvor
