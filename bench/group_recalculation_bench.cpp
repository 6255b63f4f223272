// The recalculation of every item of a 100,000-item shared price list (the group recalculation over
// all groups: each record locked, loaded, recalculated, written with its indexes kept and unlocked)
// against the same walk that only locks each record and writes it back unchanged.  Each reports
// the median time of a pass in milliseconds; the recalculation also "ratio", its median over the
// baseline's of the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "db/table.h"
#include "grown_demo.h"
#include "key_timing.h"
#include "kvor/data/work_area_access.h"
#include "rt/variables.h"
#include "tary/group_operations.h"
#include "tary/group_walk.h"
#include "term/terminal.h"

namespace {

constexpr int kItems = 100000;

struct PriceList {
  PriceList() {
    bench::growDemoPriceList(kItems, bench::costCodes);
    rt::Variables::assign("FGRUPA", rt::Value(""));
  }
  ~PriceList() { kvor::workAreas().closeAllExcept({}); }
};

PriceList& priceList() {
  static PriceList p;
  return p;
}

double baselineMedian = 0;

void showIndex(const std::string& index) { term::terminal().screen().put(9, 29, index); }

void BM_Baseline_LockAndRewrite(benchmark::State& state) {
  priceList();
  std::vector<double> ms;
  for (auto _ : state) {
    bench::Clock::time_point start = bench::Clock::now();
    tary::GroupCounts counts = tary::walkGroup(
        "",
        [](db::Table& t) {
          const int fields = static_cast<int>(t.layout().fields().size());
          for (int i = 0; i < fields; ++i) t.put(i, t.get(i));
          return tary::StepResult::kWritten;
        },
        showIndex);
    ms.push_back(bench::millisecondsSince(start));
    mustSucceed(counts.changed >= kItems && counts.locked == 0, "every record rewritten");
  }
  bench::reportKeys(state, ms, 0);
  baselineMedian = bench::percentile(ms, 0.5);
}

void BM_GroupRecalculation(benchmark::State& state) {
  priceList();
  std::vector<double> ms;
  for (auto _ : state) {
    bench::Clock::time_point start = bench::Clock::now();
    tary::PRZELICZGR();
    ms.push_back(bench::millisecondsSince(start));
  }
  bench::reportKeys(state, ms, baselineMedian);
}

BENCHMARK(BM_Baseline_LockAndRewrite)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupRecalculation)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
