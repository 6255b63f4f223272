// Start-up as a user sees it: the time from launching the program in an 80 x 25 pseudo-terminal to
// the first text of its login screen, beside a trivial terminal program (this one, started again
// with --trivial: it prints the same text and waits) in the same harness.  Rounds alternate between
// the two; min and median of each are printed, then their ratio with the goal (at most 1.5).
// Usage: bench_start_bench [rounds]   (default 20)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_check.h"

namespace {

// The login screen writes its words apart (the cursor is moved over the spaces): its last word of
// the prompt is what the harness waits for.
constexpr const char* kLoginText = "Podaj identyfikator";
constexpr const char* kAwaited = "identyfikator";
constexpr double kGoal = 1.5;

int trivialProgram() {
  std::printf("\x1b[?1049h\x1b[H\x1b[2J%s", kLoginText);
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  return 0;
}

// Milliseconds from the fork to the login text on the terminal; the program is then ended.
double launchOnce(const std::vector<std::string>& argv, const std::string& dir) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  int master = -1;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::forkpty(&master, nullptr, nullptr, &size);
  mustSucceed(pid >= 0, "forkpty");
  if (pid == 0) {
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  std::string seen;
  double ms = -1;
  char buf[4096];
  while (ms < 0) {
    pollfd p{master, POLLIN, 0};
    mustSucceed(::poll(&p, 1, 10000) == 1, "the login text within 10 s");
    const ssize_t n = ::read(master, buf, sizeof buf);
    mustSucceed(n > 0, "the program's output (it ended early)");
    seen.append(buf, static_cast<std::size_t>(n));
    if (seen.find(kAwaited) != std::string::npos)
      ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  }
  ::kill(pid, SIGTERM);
  // The pty is drained so that a program writing its last screen is never stuck on a full buffer.
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (::poll(&p, 1, 2000) != 1 || ::read(master, buf, sizeof buf) <= 0) break;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return ms;
}

struct Stats {
  double min, median;
};
Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--trivial") == 0) return trivialProgram();
  const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 20;
  char dirTemplate[] = "/tmp/start_benchXXXXXX";
  mustSucceed(::mkdtemp(dirTemplate) != nullptr, "a temporary folder");
  const std::string demo = std::string(dirTemplate) + "/demo";
  mustSucceed(std::system((std::string(KVOR_WTARY_DEMO) + " " + demo + " >/dev/null").c_str()) == 0,
              "the demo installation");
  ::setenv("KVOR_ROOT", demo.c_str(), 1);
  ::setenv("TERM", "xterm-256color", 1);
  char self[4096];
  const ssize_t selfLength = ::readlink("/proc/self/exe", self, sizeof self - 1);
  mustSucceed(selfLength > 0, "the benchmark's own path");
  self[selfLength] = '\0';

  std::vector<double> program, trivial;
  launchOnce({KVOR_WTARY}, demo);  // warms the page cache for both
  launchOnce({self, "--trivial"}, "");
  for (int i = 0; i < rounds; ++i) {
    program.push_back(launchOnce({KVOR_WTARY}, demo));
    trivial.push_back(launchOnce({self, "--trivial"}, ""));
  }
  const Stats p = stats(program), t = stats(trivial);
  std::printf("%-34s %8s %8s\n", "launch to login text (ms)", "min", "median");
  std::printf("%-34s %8.2f %8.2f\n", "program", p.min, p.median);
  std::printf("%-34s %8.2f %8.2f\n", "trivial terminal program", t.min, t.median);
  std::printf("%-34s %8.2f %8.2f  goal at most %.1f\n", "ratio (program / trivial)", p.min / t.min,
              p.median / t.median, kGoal);
  std::system(("rm -rf " + std::string(dirTemplate)).c_str());
  return 0;
}
