// A program run in an 80 x 25 pseudo-terminal as a user's terminal would run it: the benchmark
// types keys into it and waits for texts in what it writes.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_check.h"

namespace bench {

class PtySession {
 public:
  // Starts argv[0] with its arguments, in `dir` when that is not empty.
  PtySession(const std::vector<std::string>& argv, const std::string& dir) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
    mustSucceed(pid_ >= 0, "forkpty");
    if (pid_ == 0) {
      if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
  }
  // Ends the program; the pty is drained so that a program writing its last screen is never stuck
  // on a full buffer.
  ~PtySession() {
    ::kill(pid_, SIGTERM);
    char buf[4096];
    for (;;) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, 2000) != 1 || ::read(master_, buf, sizeof buf) <= 0) break;
    }
    int status = 0;
    ::waitpid(pid_, &status, 0);
    ::close(master_);
  }
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Reads until what the program wrote since the last keys holds `text`; false when the program
  // ended or wrote nothing for `quietSeconds`.
  bool waitFor(const std::string& text, int quietSeconds = 10) {
    char buf[4096];
    while (seen_.find(text) == std::string::npos) {
      pollfd p{master_, POLLIN, 0};
      if (::poll(&p, 1, quietSeconds * 1000) != 1) return false;
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      seen_.append(buf, static_cast<std::size_t>(n));
    }
    return true;
  }
  // Types the bytes; what the program wrote before them is no longer searched.
  void keys(const std::string& bytes) {
    seen_.clear();
    mustSucceed(::write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "keys");
  }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string seen_;  // written since the last keys
};

// The fastest and the median of a benchmark's rounds.
struct Stats {
  double min, median;
};
inline Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

// The two rows of times, then the ratio of the first to the second beside its goal.
struct Row {
  const char* name;
  Stats times;
};
inline void printComparison(const char* heading, const Row& measured, const Row& against, const char* ratio,
                            double goal) {
  std::printf("%-40s %10s %10s\n", heading, "min", "median");
  for (const Row& row : {measured, against})
    std::printf("%-40s %10.2f %10.2f\n", row.name, row.times.min, row.times.median);
  std::printf("%-40s %10.3f %10.3f  goal at most %g\n", ratio, measured.times.min / against.times.min,
              measured.times.median / against.times.median, goal);
}

}  // namespace bench
