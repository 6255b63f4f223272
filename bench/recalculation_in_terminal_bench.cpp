// The group recalculation (F8) of a 100,000-item price list as a user runs it: the real program in
// an 80 x 25 pseudo-terminal, logged in, in the price list's column view, F8 over every group; timed
// from the Enter that confirms the group to the message of its end.  Beside it the same work
// head-less in this process (the same routine over the same files, the screen kept in memory).
// Rounds alternate between the two; min and median of each are printed, then their ratio with the
// goal (at most 1.15).
// Usage: bench_recalculation_in_terminal_bench [rounds]   (default 3)
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "grown_demo.h"
#include "pty_session.h"
#include "rt/variables.h"
#include "tary/group_operations.h"

namespace {

constexpr int kItems = 100000;
constexpr double kGoal = 1.15;
// Keys as an xterm sends them.
constexpr const char* kF2 = "\x1bOQ";
constexpr const char* kF8 = "\x1b[19~";

using Clock = std::chrono::steady_clock;
double msSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The screen draws its words apart (the cursor is moved over blanks and unchanged cells), so each
// wait is for one word of plain ASCII.
void await(bench::PtySession& program, const char* word, const char* step) {
  if (!program.waitFor(word, 120)) {
    std::fprintf(stderr, "benchmark set-up failed: %s (no \"%s\" on the screen)\n", step, word);
    std::abort();
  }
}

double inTerminal(bench::PtySession& program) {
  program.keys(kF8);
  await(program, "Podaj", "the group question after F8");
  const Clock::time_point start = Clock::now();
  program.keys("\r");
  await(program, "Przeliczanie", "the end of the recalculation");
  const double ms = msSince(start);
  program.keys("\r");  // the message of the end
  await(program, "wal.", "back in the column view");
  return ms;
}

double headless() {
  rt::Variables::assign("FGRUPA", rt::Value(""));
  const Clock::time_point start = Clock::now();
  tary::PRZELICZGR();
  return msSince(start);
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  bench::growDemoPriceList(kItems, bench::costCodes);
  const std::string dir = bench::root().dir;
  ::setenv("KVOR_ROOT", dir.c_str(), 1);
  ::setenv("TERM", "xterm-256color", 1);

  bench::PtySession program({KVOR_WTARY}, dir);
  await(program, "identyfikator", "the login screen");
  program.keys("ADMIN\r");
  await(program, "zestaw", "the choice of the data set");
  program.keys("\r");
  await(program, "Administracja", "the main menu");
  program.keys("1");
  await(program, "Zako", "the price list");
  program.keys(kF2);
  await(program, "Podaj", "the group question of the column view");
  program.keys("\r");
  await(program, "wal.", "the column view");

  // One round of each, unmeasured, brings the files into the page cache and the prices to the
  // values every later round writes again.
  inTerminal(program);
  headless();
  std::vector<double> terminal, screenless;
  for (int i = 0; i < rounds; ++i) {
    terminal.push_back(inTerminal(program));
    screenless.push_back(headless());
  }
  bench::printComparison("F8 over 100,000 items (ms)", {"the program in a terminal", bench::stats(terminal)},
                         {"the same work head-less", bench::stats(screenless)},
                         "ratio (terminal / head-less)", kGoal);
  return 0;
}
