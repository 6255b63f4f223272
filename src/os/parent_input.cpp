/*
 * Takes a message of known length from a descriptor and tells whether a process still runs. Only
 * pipes and sockets are waited on, and reading starts only once the count of waiting bytes
 * matches.
 */
#include "os/parent_input.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace os {

Result<std::string> readWaitingInput(int descriptor, size_t size, int waitMs) {
  struct stat st {};
  if (fstat(descriptor, &st) != 0) return {{}, dosCodeFromErrno(errno)};
  if (!S_ISFIFO(st.st_mode) && !S_ISREG(st.st_mode) && !S_ISSOCK(st.st_mode)) return {{}, dos::kOk};
  if (!S_ISREG(st.st_mode)) {
    pollfd p{descriptor, POLLIN, 0};
    int ready;
    while ((ready = poll(&p, 1, waitMs)) < 0 && errno == EINTR) {
    }
    if (ready <= 0) return {{}, ready < 0 ? dosCodeFromErrno(errno) : dos::kOk};
  }
  int waiting = 0;
  if (ioctl(descriptor, FIONREAD, &waiting) != 0) return {{}, dosCodeFromErrno(errno)};
  if (waiting < 0 || static_cast<size_t>(waiting) != size) return {{}, dos::kOk};
  std::string bytes(size, '\0');
  size_t got = 0;
  while (got < size) {
    ssize_t n = ::read(descriptor, bytes.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return {{}, dosCodeFromErrno(errno)};
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  // The input ended early, so the partial message is dropped.
  if (got != size) return {{}, dos::kReadFault};
  return {bytes, dos::kOk};
}

pid_t parentProcess() { return getppid(); }

// Signal 0 only tests for the process; EPERM means it exists but may not be signalled. 0 and
// negative numbers would address groups of processes.
bool processAlive(pid_t pid) { return pid > 1 && (kill(pid, 0) == 0 || errno == EPERM); }

}  // namespace os
