// A test body run in a forked child process, standing in for another workstation.
#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <thread>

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

// How many opens of the file wait in the kernel for one of its locks: blocked requests in
// /proc/locks ("->" before the lock's kind, then the file's device and inode).
inline int waitersOn(const std::string& hostPath) {
  struct stat st {};
  if (stat(hostPath.c_str(), &st) != 0) return 0;
  char id[64];
  std::snprintf(id, sizeof id, " %02x:%02x:%lu ", major(st.st_dev), minor(st.st_dev),
                (unsigned long)st.st_ino);
  std::ifstream locks("/proc/locks");
  int n = 0;
  for (std::string line; std::getline(locks, line);)
    if (line.find("->") != std::string::npos && line.find(id) != std::string::npos) ++n;
  return n;
}

// Waits until at least `count` opens wait on the file (false when they do not within the bound, far
// above what a process that reached its wait needs).
inline bool awaitWaiterOn(const std::string& hostPath, int seconds = 60, int count = 1) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (waitersOn(hostPath) < count) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace db::testing
