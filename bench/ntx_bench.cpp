// Index benchmarks, each against a baseline measured in the same run:
//   build      creating an index over a table of 1,000,000 records (key evaluated per record, file
//              written and flushed)  vs  std::sort of the same keys + writing them to a file
//   seek       1,000,000 random exact seeks, warm cache   vs  std::lower_bound over the sorted keys
//   skip       a full walk of the table in index order    vs  a full scan of the same table
// The ratios are printed at the end (goals: build <= 3, seek <= 10, skip <= 3).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>

#include "baselines.h"
#include "bench_check.h"
#include "db/index_create.h"
#include "db/ntx_index.h"
#include "db/ntx_key.h"
#include "db/work_areas.h"
#include "os/path_mapper.h"
#include "rt/cp852_literal.h"

using namespace rt::cp852_literals;

namespace {

constexpr uint32_t kRecords = 1'000'000;
constexpr uint16_t kKeySize = 10;

const std::vector<std::string>& keys() {
  static const std::vector<std::string> k = [] {
    std::vector<std::string> out;
    std::mt19937 rng(42);
    const auto& letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZĄĆĘŁŃÓŚŹŻ"_cp852;
    for (uint32_t r = 0; r < kRecords; ++r) {
      std::string key(kKeySize, ' ');
      for (auto& c : key) c = letters[rng() % (sizeof letters - 1)];
      out.push_back(key);
    }
    return out;
  }();
  return k;
}

db::NtxScan scanAll() {
  auto at = std::make_shared<uint32_t>(0);
  return [at](db::NtxScanItem& item) {
    if (*at == kRecords) return false;
    item.key = keys()[*at];
    item.recno = ++*at;
    return true;
  };
}

db::NtxBuildOptions buildOptions() {
  db::NtxBuildOptions o;
  o.keyText = "FIELD->SWW";
  o.keySize = kKeySize;
  return o;
}

// The table every table benchmark reads: record r holds keys()[r - 1] in SWW and r in ID.
struct BigTable {
  std::string dir;
  db::WorkAreas areas;
  BigTable() {
    char pattern[] = "/tmp/kvor-bench-XXXXXX";
    dir = mkdtemp(pattern);
    os::setRoot(dir);
    rt::installFieldAccess(&areas);
    db::Table::create("BIG.DBF", {{"ID", 'N', 8, 0}, {"SWW", 'C', kKeySize, 0}, {"PRICE", 'N', 12, 2}});
    mustSucceed(areas.use(1, "BIG.DBF", {}, {.shared = false}), "open BIG.DBF");
    db::Table& t = areas.current();
    for (uint32_t r = 1; r <= kRecords; ++r) {
      mustSucceed(t.appendBlank(), "append");
      t.put(0, rt::Value(long(r)));
      t.put(1, rt::Value(keys()[r - 1]));
      t.put(2, rt::Value(r * 0.25, 2));
    }
    t.commit();
  }
  ~BigTable() { std::filesystem::remove_all(dir); }
  db::Table& table() { return areas.current(); }
};

BigTable& big() {
  static BigTable b;
  return b;
}

void BM_Build(benchmark::State& state) {
  BigTable& b = big();
  for (auto _ : state) {
    b.areas.orders().clear();
    db::IndexSpec request;
    request.path = "BIG.NTX";
    request.keyText = "SWW";
    db::createIndex(b.areas.orders(), request);
    benchmark::DoNotOptimize(b.table().recNo());
  }
}

void BM_BuildBaseline(benchmark::State& state) {
  BigTable& b = big();
  const std::string host = b.dir + "/PLAIN.DAT";
  for (auto _ : state) bench::sortAndWrite(keys(), kKeySize, host);
}

struct Built {
  db::MemoryPageFile file;
  std::unique_ptr<db::NtxIndex> index;
  std::vector<std::string> sorted;
  std::vector<uint32_t> probes;
};

Built& built() {
  static Built b = [] {
    Built out;
    out.index = db::NtxIndex::build(out.file, buildOptions(), scanAll());
    out.sorted = keys();
    std::sort(out.sorted.begin(), out.sorted.end());
    std::mt19937 rng(7);
    for (uint32_t i = 0; i < kRecords; ++i) out.probes.push_back(rng() % kRecords);
    return out;
  }();
  return b;
}

void BM_Seek(benchmark::State& state) {
  Built& b = built();
  // The cache is sized for the whole tree here: the measure is of a warm cache.
  db::MemoryPageFile& file = b.file;
  auto index = db::NtxIndex::open(file, file.size() / db::kNtxPageSize + 1);
  for (uint32_t p : b.probes) index->seek(keys()[p]);
  for (auto _ : state) {
    size_t found = 0;
    for (uint32_t p : b.probes) found += index->seek(keys()[p]);
    benchmark::DoNotOptimize(found);
  }
}

void BM_SeekBaseline(benchmark::State& state) {
  Built& b = built();
  for (auto _ : state) {
    size_t found = 0;
    for (uint32_t p : b.probes) {
      const std::string& k = keys()[p];
      auto it = std::lower_bound(b.sorted.begin(), b.sorted.end(), k);
      found += it != b.sorted.end() && *it == k;
    }
    benchmark::DoNotOptimize(found);
  }
}

// The table read in index order and in record order, the key field of every record taken.
double walkTable(db::Table& t) {
  double sum = 0;
  for (t.goTop(); !t.eof(); t.skip(1)) sum += double(uint8_t(t.get(1).text()[0]));
  return sum;
}

void BM_Skip(benchmark::State& state) {
  BigTable& b = big();
  b.areas.orders().clear();
  b.areas.orders().add("BIG.NTX");
  for (auto _ : state) benchmark::DoNotOptimize(walkTable(b.table()));
  b.areas.orders().setOrder(0);
}

void BM_SkipBaseline(benchmark::State& state) {
  BigTable& b = big();
  b.areas.orders().setOrder(0);
  for (auto _ : state) benchmark::DoNotOptimize(walkTable(b.table()));
}

BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Seek)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SeekBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Skip)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SkipBaseline)->Unit(benchmark::kMillisecond)->Iterations(3);

// Keeps each run's time so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  struct Goal {
    const char* name;
    double limit;
  } goals[] = {{"BM_Build", 3}, {"BM_Seek", 10}, {"BM_Skip", 3}};
  for (const auto& g : goals) {
    std::string base = std::string(g.name) + "Baseline";
    auto find = [&](const std::string& prefix) {
      for (const auto& [name, t] : reporter.times)
        if (name.rfind(prefix + "/", 0) == 0 || name == prefix) return t;
      return 0.0;
    };
    double t = find(g.name), b = find(base);
    if (t > 0 && b > 0) std::printf("%-10s ratio %.2f (goal at most %.0f)\n", g.name + 3, t / b, g.limit);
  }
  benchmark::Shutdown();
  return 0;
}
