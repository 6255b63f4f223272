// A file whose existence claims a name for a living process.  It appears already locked (an exclusive
// open-file-description lock on its first byte, held for as long as the claim lives), and the lock
// goes with the process: a claim file whose lock anyone can take belongs to a process that is gone.
// That lets the next user of the folder remove what a killed program left behind without ever
// touching what a running one still works on.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "os/dos_error.h"

namespace os {

class ClaimFile {
 public:
  ClaimFile() = default;
  ~ClaimFile();
  ClaimFile(ClaimFile&& other) noexcept;
  ClaimFile& operator=(ClaimFile&& other) noexcept;
  ClaimFile(const ClaimFile&) = delete;
  ClaimFile& operator=(const ClaimFile&) = delete;

  // Creates the claim file, empty; dos::kExists when the name is taken.  Where the file system can
  // make a file without a name, the file gets its name only once it is locked, so no moment exists
  // in which another process could take it for abandoned.
  static Result<ClaimFile> create(std::string_view dosPath);

  // When the claim file at the path has no living owner: runs `clear` (which erases what the claim
  // covered), then erases the claim file, holding the claim's lock throughout so that no other
  // process can claim the name meanwhile.  False, and nothing done, when the owner lives or there is
  // no such file.
  static bool clearAbandoned(std::string_view dosPath, const std::function<void()>& clear);

  bool held() const { return fd_ >= 0; }

 private:
  ClaimFile(int fd, std::string host) : fd_(fd), host_(std::move(host)) {}
  void release();

  int fd_ = -1;       // the descriptor holding the lock, -1 when nothing is claimed
  std::string host_;  // host path of the claim file
};

}  // namespace os
