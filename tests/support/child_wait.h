// Waiting for a child process with an upper bound: a child that hangs fails its test (and is killed)
// instead of hanging the whole run.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace kvor_test {

// Far above what any child of the tests needs, even on a loaded machine under the sanitizers.
inline constexpr int kChildSecondsLimit = 300;

// The child's exit code; -1 when it did not exit normally (a signal ended it), -2 when it was still
// running after the limit (it is killed then, and the test fails).
inline int waitChild(pid_t pid, int seconds = kChildSecondsLimit) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (r < 0) return -1;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "child process " << pid << " still ran after " << seconds << " s and was killed";
      return -2;
    }
    usleep(2000);
  }
}

// Reads exactly n bytes that a child sends through a pipe, waiting at most the limit for each part;
// false when the pipe ended or the child did not send them in time.
inline bool readFromChild(int fd, void* into, size_t n, int seconds = kChildSecondsLimit) {
  auto* at = static_cast<char*>(into);
  while (n > 0) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, seconds * 1000) != 1) return false;
    ssize_t got = read(fd, at, n);
    if (got <= 0) return false;
    at += got;
    n -= size_t(got);
  }
  return true;
}

}  // namespace kvor_test
