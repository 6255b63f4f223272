// A register's list over a 100,000-record indexed table on the head-less terminal: the time from a
// key (Down, PgDn, End, a letter of the letter search) to the redrawn screen, as the bar's key
// handlers run it (highlight off, the move, highlight on).  Each benchmark reports the median and
// the 99th percentile of its keys in milliseconds, and "ratio": its median against the baseline,
// one full page drawn by the row callback, measured in the same run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_check.h"
#include "db/index_create.h"
#include "db/order_list.h"
#include "db/table.h"
#include "key_timing.h"
#include "kvor/data/work_area_access.h"
#include "kvor/registers/list_variables.h"
#include "kvor/registers/register_list.h"
#include "kvor/registers/table_list.h"
#include "kvor/screen/draw.h"
#include "os/clock.h"
#include "os/path_mapper.h"
#include "os/virtual_clock.h"
#include "rt/routines.h"
#include "rt/strings.h"
#include "rt/transform.h"
#include "term/headless/headless_backend.h"
#include "term/keys.h"
#include "term/terminal.h"

namespace {

using bench::Clock;
constexpr int kRecords = 100000;

// The table, the terminal and the list's variables, made once for all benchmarks.
struct Register {
  std::string dir;
  rt::Scope scope;
  Register() {
    char pattern[] = "/tmp/kvor-bench-XXXXXX";
    dir = mkdtemp(pattern);
    os::setRoot(dir);
    os::installClock(std::make_shared<os::VirtualClock>());
    term::installTerminal(std::make_unique<term::HeadlessBackend>());
    db::Table::create("\\CE.DBF", {{"SWW", 'C', 8, 0}, {"NAZWA", 'C', 30, 0}, {"CENA", 'N', 12, 2}});
    {
      auto t = db::Table::open("\\CE.DBF", {.shared = false});
      for (int i = 1; i <= kRecords; ++i) {
        mustSucceed(t->appendBlank(), "append");
        char code[16];
        snprintf(code, sizeof code, "%c%06d", 'A' + (i * 7919 % 26), i);
        t->put(0, rt::Value(code));
        t->put(1, rt::Value("Towar numer " + std::to_string(i)));
        t->put(2, rt::Value(i * 0.25, 2));
      }
      t->commit();
    }
    mustSucceed(kvor::workAreas().use(1, "\\CE.DBF", "CE", {.shared = true}), "open CE.DBF");
    db::IndexSpec request;
    request.path = "\\CE.NTX";
    request.keyText = "SWW";
    db::createIndex(kvor::workAreas().orders(1), request);
    rt::defineRoutine("DS_B", [](rt::Args& a) {
      db::Table& t = kvor::workAreas().current();
      kvor::scr().put(
          static_cast<int>(a[0].num()), 2,
          rt::PADR(t.get(0).text() + " " + t.get(1).text() + " " + rt::TRANSFORM(t.get(2), "999999.99"), 70));
      return rt::Value();
    });
    for (auto [name, value] : std::vector<std::pair<const char*, rt::Value>>{
             {"X_WP", 4},    {"X_KP", 2},    {"X_WK", 21},      {"X_KK", 72},  {"X_LIN", 1}, {"X_IL", 0},
             {"X_WKL", 0},   {"PR", 0},      {"PEL_STR", 0},    {"IL_REK", 0}, {"S_F", ""},  {"E_F", ".T."},
             {"POD_S1", ""}, {"POD_S2", ""}, {"WS_WYS", false}, {"ZM_S", ""},  {"LEN_S", 8}, {"X_KI", 2},
             {"X_WI", 22},   {"EKR90", ""},  {"ZN", 0}})
      scope.declare(name, value);
    scope.declare("AM_P", rt::Value(rt::Array::of({"Ds_B"})));
    kvor::prepareListConditions();
    kvor::saveMarkCells();
    kvor::computePageSize();
    kvor::LHOME();
  }
  ~Register() {
    kvor::workAreas().closeAllExcept({});
    std::filesystem::remove_all(dir);
  }
};

Register& reg() {
  static Register r;
  return r;
}

double baselineMedian = 0;

void BM_Baseline_FullPage(benchmark::State& state) {
  reg();
  std::vector<double> ms;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    kvor::CZPOL();
    kvor::WYSCAL(0, kvor::listInt("X_WP"), kvor::listInt("X_IL"));
    ms.push_back(bench::millisecondsSince(start));
  }
  bench::reportKeys(state, ms, 0);
  baselineMedian = bench::percentile(ms, 0.5);
}

void nothing() {}

template <typename Key, typename Before>
void timeKeys(benchmark::State& state, Key key, Before before) {
  reg();
  bench::timeKeys(state, baselineMedian, key, before);
}

void BM_Down(benchmark::State& state) { timeKeys(state, kvor::LDOWN, bench::awayFromTheEnd); }
void BM_PgDn(benchmark::State& state) { timeKeys(state, kvor::LPGDN, bench::awayFromTheEnd); }
void BM_End(benchmark::State& state) { timeKeys(state, kvor::LEND, kvor::LHOME); }
void BM_Up(benchmark::State& state) { timeKeys(state, kvor::LUP, nothing); }

void BM_LetterSearch(benchmark::State& state) {
  reg();
  bench::timeLetterSearch(state, baselineMedian);
}

BENCHMARK(BM_Baseline_FullPage)->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Down)->Iterations(3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Up)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PgDn)->Iterations(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_End)->Iterations(300)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LetterSearch)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
