// Timing a list's keys on the head-less terminal, from the key to the page redrawn with its
// highlight (highlight off, the move, highlight on, as the bar's key handlers run it).  Benchmarks
// report the median and the 99th percentile in milliseconds, and "ratio": the median against a
// baseline measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "db/table.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/table_list.h"
#include "term/keys.h"

namespace bench {

using Clock = std::chrono::steady_clock;

inline double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

inline double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median and 99th percentile of the times; the ratio when a baseline was measured.
inline void reportKeys(benchmark::State& state, const std::vector<double>& ms, double baselineMedian) {
  const double median = percentile(ms, 0.5);
  state.counters["median_ms"] = median;
  state.counters["p99_ms"] = percentile(ms, 0.99);
  if (baselineMedian > 0) state.counters["ratio"] = median / baselineMedian;
}

// Times one key per iteration; `before` runs untimed first (going back to a start).
template <typename Key, typename Before>
void timeKeys(benchmark::State& state, double baselineMedian, Key key, Before before) {
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    before();
    state.ResumeTiming();
    Clock::time_point start = Clock::now();
    kvor::ZGAS_REK();
    key();
    kvor::ZAPL_REK();
    ms.push_back(millisecondsSince(start));
  }
  reportKeys(state, ms, baselineMedian);
}

// Near the end of the table the moves go home first (untimed), so that every timed key moves.
inline void awayFromTheEnd() {
  db::Table& t = kvor::workAreas().current();
  uint32_t here = t.recNo();
  t.skip(40);
  bool nearEnd = t.eof();
  t.goTo(here);
  if (nearEnd) kvor::LHOME();
}

// Letters typed into the letter search: the typed text is emptied first (untimed), then one or
// two letters are typed so that both the page and the index are searched.
inline void timeLetterSearch(benchmark::State& state, double baselineMedian) {
  int n = 0;
  const char* letters = "QBXKMZ";
  timeKeys(
      state, baselineMedian,
      [&] {
        kvor::listVar("ZN") = rt::Value(static_cast<int>(letters[n++ % 6]));
        kvor::SZUKLIT();
      },
      [] {
        kvor::listVar("ZN") = rt::Value(term::K_HOME);
        kvor::SZUKLIT();
      });
}

}  // namespace bench
