// Several processes writing one shared table at once, as workstations do: each appends, changes
// records under record and file locks, deletes and recalls, seeks and walks, on a table of C and N
// fields (and a memo, in the second set) with two indexes, a plain key and UPPER(name)+STR(price).
// Each run forks the writers and reports the operations per second of all of them together
// ("ops_per_s") and that figure over the median of the one-writer repetitions of the same run
// ("vs_one_writer", on the rows of two writers and more).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_root.h"
#include "db/work_areas.h"
#include "rt/strings.h"
#include "writers_common.h"

namespace {

constexpr int kOperationsPerWriter = 3000;
constexpr int kRecords = 2000;

using bench::root;

// One writer's operations.  A record or file lock held by another writer is waited for in the
// engine, as a program that waits for it anyway would (the program's default budget of 5 seconds,
// tried again when it runs out); a retry loop of its own that sleeps between tries would leave locks
// standing free, and a file lock tried now and then hardly ever finds a moment with no record
// locked.  An append the engine gave up is tried again after a short pause.
void writer(unsigned start, bool memo) {
  db::WorkAreas areas;
  rt::installFieldAccess(&areas);
  mustSucceed(areas.use(1, "W.DBF", {}, {.shared = true}), "open W.DBF shared");
  areas.orders().add("W1.NTX");
  areas.orders().add("W2.NTX");
  areas.orders().setOrder(2);
  db::Table& t = areas.current();
  std::mt19937 random(start);
  constexpr double kBudget = 5;
  auto lockRecord = [&](uint32_t record) {
    while (!t.waitLockRecord(record, kBudget)) {
    }
  };
  for (int n = 0; n < kOperationsPerWriter; ++n) {
    const int kind = int(random() % 20);
    const std::string name = "name " + std::to_string(random() % kRecords);
    const uint32_t record = 1 + random() % kRecords;
    if (kind < 4) {
      while (!t.appendBlank()) usleep(50);
      t.put(0, rt::Value(name));
      t.put(1, rt::Value(double(random() % 100000) / 100, 2));
      if (memo) t.put(2, rt::Value(std::string(100 + random() % 600, 'm')));
    } else if (kind < 11) {
      if (kind == 4) {
        while (!t.waitLockFile(kBudget)) {
        }
      } else {
        lockRecord(record);
      }
      t.goTo(record);
      t.put(0, rt::Value(name));
      t.put(1, rt::Value(double(random() % 100000) / 100, 2));
      if (memo && kind < 7) t.put(2, rt::Value(std::string(100 + random() % 900, 'n')));
    } else if (kind < 13) {
      lockRecord(record);
      t.goTo(record);
      if (t.deleted())
        t.recall();
      else
        t.markDeleted();
    } else if (kind < 17) {
      areas.orders().seek(rt::Value(rt::UPPER(name)), true);
    } else {
      areas.orders().seek(rt::Value(rt::UPPER(name)), true);
      for (int i = 0; i < 10 && !t.eof(); ++i) t.skip(1);
    }
    t.unlockAll();
  }
  areas.close(1);
}

std::map<bool, std::vector<double>>& oneWriter() {
  static std::map<bool, std::vector<double>> figures;  // ops per second of each one-writer repetition
  return figures;
}

// The median of the one-writer repetitions, 0 until all of them have run.
double oneWriterMedian(bool memo, int repetitions) {
  const std::vector<double>& v = oneWriter()[memo];
  return int(v.size()) < repetitions ? 0 : bench::median(v);
}

void BM_Writers(benchmark::State& state, bool memo) {
  root();
  const int writers = int(state.range(0));
  double ops = 0;
  for (auto _ : state) {
    state.PauseTiming();
    bench::makeWritersTable(memo, kRecords);
    state.ResumeTiming();
    ops = bench::runWriters(state, writers, kOperationsPerWriter,
                            [memo](unsigned start) { writer(start, memo); });
  }
  state.counters["ops_per_s"] = ops;
  if (writers == 1) oneWriter()[memo].push_back(ops);
  // Against one repetition, the ratio would carry that repetition's noise into every other row.
  if (writers > 1) {
    if (const double one = oneWriterMedian(memo, bench::kWriterRepetitions); one > 0)
      state.counters["vs_one_writer"] = ops / one;
  }
}

BENCHMARK_CAPTURE(BM_Writers, no_memo, false)->Apply(bench::writerCounts);
BENCHMARK_CAPTURE(BM_Writers, memo, true)->Apply(bench::writerCounts);

}  // namespace

BENCHMARK_MAIN();
