// The price-list register over 100,000 items on the head-less terminal: the time from a key (Down,
// PgDn, End) to the redrawn screen with the highlighted item's details, as the bar's key handlers
// run it through the module's own row callbacks; and a letter typed into the letter search of the
// price list's pick list.  Each benchmark reports the median and the 99th percentile of its keys in
// milliseconds, and "ratio": its median against the baseline, one full page of the register drawn,
// measured in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "db/table.h"
#include "grown_demo.h"
#include "key_timing.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/table_list.h"
#include "rt/routines.h"
#include "term/keys.h"

namespace {

using bench::Clock;
constexpr int kItems = 100000;

// The demo installation with its price list grown to 100,000 items, the module's variables and the
// register's list variables, made once for all benchmarks.
struct PriceList {
  rt::Scope scope;
  PriceList() {
    bench::growDemoPriceList(kItems);
    const int dsww = 13;
    for (auto [name, value] : std::vector<std::pair<const char*, rt::Value>>{
             {"X_WP", 5},       {"X_KP", 78 - dsww}, {"X_WK", 22},   {"X_KK", 78},   {"X_LIN", 1},
             {"X_IL", 0},       {"X_WKL", 0},        {"PR", 0},      {"PEL_STR", 0}, {"IL_REK", 0},
             {"S_F", ""},       {"E_F", ".T."},      {"NT", "CE"},   {"POD_S1", ""}, {"POD_S2", ""},
             {"WS_WYS", false}, {"ZM_S", ""},        {"DSWW", dsww}, {"DLG", 4},     {"ZN", 0}})
      scope.declare(name, value);
    scope.declare("AM_P", rt::Value(rt::Array::of({"wysw", "CEszuk", "grupCE", "CEekr"})));
    rt::callRoutine("CESTART");
    kvor::prepareListConditions();
    kvor::saveMarkCells();
    kvor::computePageSize();
    kvor::LHOME();
  }
  ~PriceList() { kvor::workAreas().closeAllExcept({}); }
};

PriceList& priceList() {
  static PriceList p;
  return p;
}

double baselineMedian = 0;

template <typename Key, typename Before>
void timeKeys(benchmark::State& state, Key key, Before before) {
  priceList();
  bench::timeKeys(state, baselineMedian, key, before);
}

void BM_Baseline_FullPage(benchmark::State& state) {
  priceList();
  std::vector<double> ms;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    kvor::CZPOL();
    kvor::WYSCAL(0, kvor::listInt("X_WP"), kvor::listInt("X_IL"));
    kvor::ZAPL_REK();
    ms.push_back(bench::millisecondsSince(start));
  }
  bench::reportKeys(state, ms, 0);
  baselineMedian = bench::percentile(ms, 0.5);
}

void BM_Down(benchmark::State& state) { timeKeys(state, kvor::LDOWN, bench::awayFromTheEnd); }
void BM_PgDn(benchmark::State& state) { timeKeys(state, kvor::LPGDN, bench::awayFromTheEnd); }
void BM_End(benchmark::State& state) { timeKeys(state, kvor::LEND, kvor::LHOME); }

// A letter typed into the letter search of the price list's pick list (by index): the typed text
// is emptied first, then one or two letters are typed so that both the page and the index are
// searched.
void BM_LetterSearch(benchmark::State& state) {
  priceList();
  rt::Scope list;
  for (auto [name, value] : std::vector<std::pair<const char*, rt::Value>>{{"X_WP", 5},
                                                                           {"X_KP", 1},
                                                                           {"X_WK", 21},
                                                                           {"X_KK", 78},
                                                                           {"PR", 0},
                                                                           {"LEN_S", 13},
                                                                           {"X_KI", 1},
                                                                           {"X_WI", 22},
                                                                           {"EKR90", ""},
                                                                           {"ZM_S", ""},
                                                                           {"NT", "CEx"}})
    list.declare(name, value);
  list.declare("AM_P", rt::Value(rt::Array::of({"Ds_CEx"})));
  kvor::prepareListConditions();
  kvor::saveMarkCells();
  kvor::computePageSize();
  kvor::LHOME();
  bench::timeLetterSearch(state, baselineMedian);
}

BENCHMARK(BM_Baseline_FullPage)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Down)->Iterations(2000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PgDn)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_End)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LetterSearch)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
