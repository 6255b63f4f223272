// A test body run in a forked child process, standing in for another workstation.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "support/child_wait.h"

namespace db::testing {

// Runs fn in a child process; the child's exit code is 0 when fn returned true.
template <class F>
pid_t spawnChild(F&& fn) {
  pid_t pid = fork();
  if (pid == 0) {
    bool ok = false;
    try {
      ok = fn();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child failed: %s\n", e.what());
    }
    _exit(ok ? 0 : 1);
  }
  return pid;
}

// The child's exit code, -1 when it did not exit normally; a child that hangs is killed after a
// bound and fails the test.
inline int waitExit(pid_t pid) { return kvor_test::waitChild(pid); }

}  // namespace db::testing
