// What the benchmarks of several writing processes share: the table they write (W.DBF: a name, a
// price and, when asked, a memo, with the indexes W1.NTX on NAME and W2.NTX on
// UPPER(NAME)+STR(PRICE,10,2)), the forked run of the writers timed by the wall clock, and the
// process counts and repetitions they are run with.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "bench_check.h"
#include "db/index_create.h"
#include "db/work_areas.h"

namespace bench {

inline constexpr int kWriterRepetitions = 3;

// Makes W.DBF with `records` records and both indexes, nothing left open.
inline void makeWritersTable(bool memo, int records) {
  std::vector<db::FieldDesc> fields = {{"NAME", 'C', 20, 0}, {"PRICE", 'N', 10, 2}};
  if (memo) fields.push_back({"NOTE", 'M', 10, 0});
  db::Table::create("W.DBF", fields);
  db::WorkAreas areas;
  rt::FieldAccess* previous = rt::installFieldAccess(&areas);
  mustSucceed(areas.use(1, "W.DBF", {}, {.shared = false}), "open W.DBF");
  db::Table& t = areas.current();
  for (int i = 1; i <= records; ++i) {
    mustSucceed(t.appendBlank(), "append");
    t.put(0, rt::Value("name " + std::to_string(i * 7919 % records)));
    t.put(1, rt::Value(i * 0.25, 2));
  }
  t.flush();
  for (const char* key : {"NAME", "UPPER(NAME)+STR(PRICE,10,2)"}) {
    db::IndexSpec request;
    request.path = std::string("W") + char('1' + areas.orders().count()) + ".NTX";
    request.keyText = key;
    db::createIndex(areas.orders(), request);
  }
  areas.close(1);
  rt::installFieldAccess(previous);
}

// Forks `processes` processes, each running writer with its own start value, waits for all of
// them and answers the operations per second of all of them together (each does `operations`).
inline double runWriters(benchmark::State& state, int processes, int operations,
                         const std::function<void(unsigned start)>& writer) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<pid_t> pids;
  for (int w = 0; w < processes; ++w) {
    pid_t pid = fork();
    if (pid == 0) {
      try {
        writer(unsigned(w * 7 + 1));
      } catch (...) {
        _exit(1);
      }
      _exit(0);
    }
    pids.push_back(pid);
  }
  for (pid_t p : pids) {
    int status = 0;
    waitpid(p, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("a writer failed");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return double(processes) * operations / seconds;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// 1, 2, 4 and 8 processes, each run once per repetition, by the wall clock.
inline void writerCounts(benchmark::internal::Benchmark* b) {
  b->Arg(1)
      ->Arg(2)
      ->Arg(4)
      ->Arg(8)
      ->Iterations(1)
      ->Repetitions(kWriterRepetitions)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
}

}  // namespace bench
