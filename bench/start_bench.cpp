// Start-up as a user sees it: the time from launching the program in an 80 x 25 pseudo-terminal to
// the first text of its login screen, beside a trivial terminal program (this one, started again
// with --trivial: it prints the same text and waits) in the same harness.  Rounds alternate between
// the two; min and median of each are printed, then their ratio with the goal (at most 1.5).
// Usage: bench_start_bench [rounds]   (default 20)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_check.h"
#include "pty_session.h"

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
  const auto start = std::chrono::steady_clock::now();
  bench::PtySession session(argv, dir);
  mustSucceed(session.waitFor(kAwaited), "the login text within 10 s");
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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
  bench::printComparison("launch to login text (ms)", {"program", bench::stats(program)},
                         {"trivial terminal program", bench::stats(trivial)}, "ratio (program / trivial)",
                         kGoal);
  std::system(("rm -rf " + std::string(dirTemplate)).c_str());
  return 0;
}
