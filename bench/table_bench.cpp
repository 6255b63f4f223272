// Table engine against plain file I/O on the same bytes, measured in the same run: a full scan
// reading one field per record against read() of the file, and appends against sequential write()s
// of the same records.  Each benchmark reports "ratio" (engine time / baseline time) and the growth of
// the peak resident set in kB.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "baselines.h"
#include "bench_check.h"
#include "bench_root.h"
#include "db/table.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::vector<db::FieldDesc> kFields = {{"ID", 'N', 8, 0}, {"NAME", 'C', 20, 0}, {"PRICE", 'N', 12, 2}};

using bench::root;

long peakKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

void fill(const char* name, uint32_t count, bool shared) {
  db::Table::create(name, kFields);
  auto t = db::Table::open(name, {.shared = shared});
  for (uint32_t i = 1; i <= count; ++i) {
    mustSucceed(t->appendBlank(), "append");
    t->put(0, rt::Value(long(i)));
    t->put(1, rt::Value("name " + std::to_string(i % 1000)));
    t->put(2, rt::Value(i * 0.25, 2));
  }
  t->commit();
}

void BM_FullScanOneField(benchmark::State& state) {
  root();
  const uint32_t records = uint32_t(state.range(0));
  fill("SCAN.DBF", records, false);
  const std::string host = root().dir + "/SCAN.DBF";
  double engine = 0, baseline = 0;
  long before = peakKb();
  for (auto _ : state) {
    auto start = Clock::now();
    auto t = db::Table::open("SCAN.DBF");
    double sum = 0;
    for (t->goTop(); !t->eof(); t->skip(1)) sum += t->get(0).num();
    benchmark::DoNotOptimize(sum);
    engine += seconds(start);
    start = Clock::now();
    benchmark::DoNotOptimize(bench::readWholeFile(host));
    baseline += seconds(start);
  }
  state.counters["ratio"] = engine / baseline;
  state.counters["rss_growth_kB"] = double(peakKb() - before);
}
BENCHMARK(BM_FullScanOneField)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Appends(benchmark::State& state) {
  root();
  const uint32_t records = uint32_t(state.range(0));
  const bool shared = state.range(1) != 0;
  double engine = 0, baseline = 0;
  long before = peakKb();
  for (auto _ : state) {
    auto start = Clock::now();
    fill("APP.DBF", records, shared);
    engine += seconds(start);
    // The same bytes written one record at a time with write().
    auto t = db::Table::open("APP.DBF", {.readOnly = true});
    const size_t len = t->layout().recordLength();
    std::string image(size_t(records) * len, ' ');
    int in = ::open((root().dir + "/APP.DBF").c_str(), O_RDONLY);
    benchmark::DoNotOptimize(::pread(in, image.data(), image.size(), 32 + 3 * 32 + 1));
    ::close(in);
    t.reset();
    start = Clock::now();
    int out = ::open((root().dir + "/PLAIN.DAT").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (size_t at = 0; at < image.size(); at += len)
      benchmark::DoNotOptimize(::write(out, image.data() + at, len));
    ::fsync(out);
    ::close(out);
    baseline += seconds(start);
  }
  state.counters["ratio"] = engine / baseline;
  state.counters["rss_growth_kB"] = double(peakKb() - before);
}
BENCHMARK(BM_Appends)->Args({100'000, 0})->Args({100'000, 1})->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
