// The table engine against plain file access, std::sort and SQLite on the same 1,000,000 rows (ID N 8,
// KEY C 10, PRICE N 12.2: a 31-byte record), each pair measured in the same run:
//   scan     a full scan summing PRICE                   vs  read() of the whole .DBF
//            (and the same pass reading no field, to show what the steps alone cost)
//   append   1,000,000 appends to an exclusive table     vs  SQLite inserts in one transaction
//   seek     random exact seeks in the .NTX, no record   vs  SQLite lookups of the rowid by the key
//   walk     the table in index order, KEY read          vs  the same in record order
//   build    the index made from the table               vs  std::sort of the keys + the pages written
//            and again at 1,000,000 and 4,000,000 rows   vs  SQLite's CREATE INDEX, no sync, no journal,
//                                                            its own page cache
// Appends are timed by the wall clock (their flush to the disk is part of the work), the rest by the
// processor time of the process (the machine may be shared).  SQLite runs with exclusive locking and a page
// cache of the engine's index budget.  Every benchmark makes and removes its own folder, so each runs alone
// under --benchmark_filter.  Each repetition's ratio (engine time / other time) is kept; the minimum and
// median print at the end with the goals, and the build also prints the most heap memory it took above what
// was in use before, per key.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "baselines.h"
#include "bench_check.h"
#include "bench_root.h"
#include "db/index_create.h"
#include "db/ntx_file.h"
#include "db/ntx_index.h"
#include "db/work_areas.h"
#include "os/path_mapper.h"

// Every allocation of the program counted, so that the memory a build takes is measured exactly,
// whatever the allocator keeps from earlier work.
struct HeapUse {
  size_t now = 0;
  size_t peak = 0;
};
HeapUse& heap() {
  static HeapUse h;
  return h;
}

// The compiler takes the free() below for one of memory from new; these two are that new's pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  heap().now += malloc_usable_size(p);
  heap().peak = std::max(heap().peak, heap().now);
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  heap().now -= malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kRows = 1'000'000;
constexpr uint32_t kProbes = 1'000'000;
constexpr int kRepetitions = 3;
constexpr size_t kKeySize = 10;

double seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

// The processor time the process has used: on a machine shared with other work, a pass of a few
// milliseconds measured by the wall clock is mostly the time others had the processor.
double processorSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Random keys of letters and digits, the same on every run.
std::vector<std::string> randomKeys(uint32_t count) {
  std::vector<std::string> out;
  out.reserve(count);
  std::mt19937 rng(42);
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (uint32_t r = 0; r < count; ++r) {
    std::string key(kKeySize, ' ');
    for (auto& c : key) c = letters[rng() % (sizeof letters - 1)];
    out.push_back(std::move(key));
  }
  return out;
}

const std::vector<std::string>& keys() {
  static const std::vector<std::string> k = randomKeys(kRows);
  return k;
}

double price(uint32_t row) { return double(row % 100'000) * 0.25; }

// A folder of its own for one benchmark, removed when it ends.
struct Folder : bench::Root {
  std::string host(const std::string& name) const { return dir + "/" + name; }
};

// The rows appended to an exclusive table and committed: the engine's side of the append.
void fillTable(const char* name, const std::vector<std::string>& rows = keys()) {
  db::Table::create(name, {{"ID", 'N', 8, 0}, {"KEY", 'C', kKeySize, 0}, {"PRICE", 'N', 12, 2}});
  auto t = db::Table::open(name, {.shared = false});
  for (uint32_t r = 1; r <= rows.size(); ++r) {
    mustSucceed(t->appendBlank(), "append");
    t->put(0, rt::Value(long(r)));
    t->put(1, rt::Value(rows[r - 1]));
    t->put(2, rt::Value(price(r), 2));
  }
  t->commit();
  t->close();
}

class Sqlite {
 public:
  // fastest: no sync and no journal, the page cache left as it comes.
  explicit Sqlite(const std::string& path, bool fastest = false) {
    std::filesystem::remove(path);
    mustSucceed(sqlite3_open(path.c_str(), &db_) == SQLITE_OK, "sqlite open");
    run("PRAGMA locking_mode=EXCLUSIVE");
    if (fastest) {
      run("PRAGMA synchronous=OFF");
      run("PRAGMA journal_mode=OFF");
    } else {
      run("PRAGMA cache_size=-" + std::to_string(db::kNtxCacheBudget / 1024));
    }
    run("CREATE TABLE t(id INTEGER, key TEXT, price REAL)");
  }
  ~Sqlite() { sqlite3_close(db_); }
  void run(const std::string& sql) {
    mustSucceed(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK, sql.c_str());
  }
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    mustSucceed(sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) == SQLITE_OK, sql);
    return s;
  }
  void insertAll(const std::vector<std::string>& rows = keys()) {
    run("BEGIN");
    sqlite3_stmt* s = prepare("INSERT INTO t VALUES(?, ?, ?)");
    for (uint32_t r = 1; r <= rows.size(); ++r) {
      sqlite3_bind_int64(s, 1, r);
      sqlite3_bind_text(s, 2, rows[r - 1].data(), int(kKeySize), SQLITE_STATIC);
      sqlite3_bind_double(s, 3, price(r));
      mustSucceed(sqlite3_step(s) == SQLITE_DONE, "sqlite insert");
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    run("COMMIT");
  }

 private:
  sqlite3* db_ = nullptr;
};

// Ratios of every repetition, by operation, printed after the benchmarks.
std::map<std::string, std::vector<double>>& ratios() {
  static std::map<std::string, std::vector<double>> r;
  return r;
}
std::map<std::string, double>& extras() {
  static std::map<std::string, double> e;
  return e;
}

void keep(benchmark::State& state, const char* operation, double engine, double other) {
  ratios()[operation].push_back(engine / other);
  state.counters["ratio"] = engine / other;
  state.counters["engine_ms"] = engine * 1e3;
  state.counters["other_ms"] = other * 1e3;
}

// --- scan ---

void BM_Scan(benchmark::State& state) {
  Folder folder;
  fillTable("S.DBF");
  bench::readWholeFile(folder.host("S.DBF"));
  for (auto _ : state) {
    double start = processorSeconds();
    auto t = db::Table::open("S.DBF", {.shared = false});
    double sum = 0;
    for (t->goTop(); !t->eof(); t->skip(1)) sum += t->getNumber(2);
    benchmark::DoNotOptimize(sum);
    t.reset();
    const double engine = processorSeconds() - start;
    // The same pass reading no field: what the steps alone cost, the floor of the scan above.
    start = processorSeconds();
    auto bare = db::Table::open("S.DBF", {.shared = false});
    uint32_t records = 0;
    for (bare->goTop(); !bare->eof(); bare->skip(1)) ++records;
    bare.reset();
    const double steps = processorSeconds() - start;
    mustSucceed(records == kRows, "every record passed");
    start = processorSeconds();
    benchmark::DoNotOptimize(bench::readWholeFile(folder.host("S.DBF")));
    const double other = processorSeconds() - start;
    keep(state, "scan vs read()", engine, other);
    ratios()["pass reading no field vs read()"].push_back(steps / other);
    state.counters["steps_ms"] = steps * 1e3;
  }
}
BENCHMARK(BM_Scan)->Unit(benchmark::kMillisecond)->Iterations(kRepetitions);

// --- append ---

void BM_Append(benchmark::State& state) {
  Folder folder;
  keys();
  for (auto _ : state) {
    std::filesystem::remove(folder.host("A.DBF"));
    auto start = Clock::now();
    fillTable("A.DBF");
    const double engine = seconds(start);
    start = Clock::now();
    {
      Sqlite sql(folder.host("a.sqlite"));
      sql.insertAll();
    }
    keep(state, "append vs SQLite insert", engine, seconds(start));
  }
}
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Iterations(kRepetitions);

// --- seek ---

std::vector<uint32_t> probes() {
  std::vector<uint32_t> p;
  std::mt19937 rng(7);
  for (uint32_t i = 0; i < kProbes; ++i) p.push_back(rng() % kRows);
  return p;
}

void buildIndex(const char* table, const char* index) {
  db::WorkAreas areas;
  rt::FieldAccess* previous = rt::installFieldAccess(&areas);
  mustSucceed(areas.use(1, table, {}, {.shared = false}), "open the table");
  db::IndexSpec request;
  request.path = index;
  request.keyText = "KEY";
  db::createIndex(areas.orders(), request);
  areas.close(1);
  rt::installFieldAccess(previous);
}

void BM_Seek(benchmark::State& state) {
  Folder folder;
  fillTable("K.DBF");
  buildIndex("K.DBF", "K.NTX");
  Sqlite sql(folder.host("k.sqlite"));
  sql.insertAll();
  sql.run("CREATE INDEX tk ON t(key)");
  sqlite3_stmt* find = sql.prepare("SELECT rowid FROM t WHERE key = ?");
  auto opened = os::File::open("K.NTX", os::Access::Read, os::Share::DenyWrite);
  mustSucceed(opened.ok(), "open the index");
  db::NtxFile file(std::move(opened.value), true);
  auto index = db::NtxIndex::open(file);
  const std::vector<uint32_t> wanted = probes();
  auto engineSeeks = [&] {
    size_t found = 0;
    for (uint32_t p : wanted) found += index->seek(keys()[p]) ? index->recno() : 0;
    return found;
  };
  auto sqliteSeeks = [&] {
    size_t found = 0;
    for (uint32_t p : wanted) {
      sqlite3_bind_text(find, 1, keys()[p].data(), int(kKeySize), SQLITE_STATIC);
      if (sqlite3_step(find) == SQLITE_ROW) found += size_t(sqlite3_column_int64(find, 0));
      sqlite3_reset(find);
    }
    return found;
  };
  // Warm caches on both sides; both answer the same records.
  mustSucceed(engineSeeks() == sqliteSeeks(), "the same records found");
  for (auto _ : state) {
    double start = processorSeconds();
    benchmark::DoNotOptimize(engineSeeks());
    const double engine = processorSeconds() - start;
    start = processorSeconds();
    benchmark::DoNotOptimize(sqliteSeeks());
    keep(state, "index-only seek vs SQLite lookup", engine, processorSeconds() - start);
  }
  sqlite3_finalize(find);
}
BENCHMARK(BM_Seek)->Unit(benchmark::kMillisecond)->Iterations(kRepetitions);

// --- walk ---

double walk(db::Table& t) {
  double sum = 0;
  for (t.goTop(); !t.eof(); t.skip(1)) sum += double(uint8_t(t.get(1).text()[0]));
  return sum;
}

void BM_Walk(benchmark::State& state) {
  Folder folder;
  fillTable("W.DBF");
  buildIndex("W.DBF", "W.NTX");
  db::WorkAreas areas;
  rt::FieldAccess* previous = rt::installFieldAccess(&areas);
  mustSucceed(areas.use(1, "W.DBF", {}, {.shared = false}), "open the table");
  areas.orders().add("W.NTX");
  walk(areas.current());
  for (auto _ : state) {
    areas.orders().setOrder(1);
    double start = processorSeconds();
    benchmark::DoNotOptimize(walk(areas.current()));
    const double engine = processorSeconds() - start;
    areas.orders().setOrder(0);
    start = processorSeconds();
    benchmark::DoNotOptimize(walk(areas.current()));
    keep(state, "index-order walk vs table scan", engine, processorSeconds() - start);
  }
  areas.close(1);
  rt::installFieldAccess(previous);
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond)->Iterations(kRepetitions);

// --- build ---

// The processor time of building an index on KEY of the table open in area 1, its orders closed first.
double timedBuild(db::WorkAreas& areas, const char* index) {
  areas.orders().clear();
  const double start = processorSeconds();
  db::IndexSpec request;
  request.path = index;
  request.keyText = "KEY";
  db::createIndex(areas.orders(), request);
  return processorSeconds() - start;
}

void BM_Build(benchmark::State& state) {
  Folder folder;
  fillTable("B.DBF");
  db::WorkAreas areas;
  rt::FieldAccess* previous = rt::installFieldAccess(&areas);
  mustSucceed(areas.use(1, "B.DBF", {}, {.shared = false}), "open the table");
  size_t growth = 0;
  for (auto _ : state) {
    const size_t before = heap().now;
    heap().peak = before;
    const double engine = timedBuild(areas, "B.NTX");
    growth = std::max(growth, heap().peak - before);
    const double start = processorSeconds();
    bench::sortAndWrite(keys(), kKeySize, folder.host("PLAIN.DAT"));
    keep(state, "index build vs std::sort + write", engine, processorSeconds() - start);
  }
  extras()["index build peak heap, bytes per key"] = double(growth) / kRows;
  extras()["index build peak heap, MB"] = double(growth) / (1024 * 1024);
  state.counters["peak_heap_MB"] = double(growth) / (1024 * 1024);
  areas.close(1);
  rt::installFieldAccess(previous);
}
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond)->Iterations(kRepetitions);

// The same build against SQLite's CREATE INDEX at its fastest settings, over the same keys, at 1,000,000
// and 4,000,000 rows (past the build's memory budget: sorted in runs and merged).
void BM_BuildVsSqlite(benchmark::State& state) {
  Folder folder;
  const uint32_t rows = uint32_t(state.range(0));
  const std::vector<std::string> rowKeys = randomKeys(rows);
  fillTable("C.DBF", rowKeys);
  Sqlite sql(folder.host("c.sqlite"), true);
  sql.insertAll(rowKeys);
  db::WorkAreas areas;
  rt::FieldAccess* previous = rt::installFieldAccess(&areas);
  mustSucceed(areas.use(1, "C.DBF", {}, {.shared = false}), "open the table");
  const std::string operation =
      "index build vs SQLite CREATE INDEX, " + std::to_string(rows / 1'000'000) + "M";
  for (auto _ : state) {
    const double engine = timedBuild(areas, "C.NTX");
    const double start = processorSeconds();
    sql.run("CREATE INDEX tk ON t(key)");
    keep(state, operation.c_str(), engine, processorSeconds() - start);
    sql.run("DROP INDEX tk");
  }
  areas.close(1);
  rt::installFieldAccess(previous);
}
BENCHMARK(BM_BuildVsSqlite)
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRepetitions);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  const std::map<std::string, const char*> goals = {
      {"scan vs read()", "at most 2"},
      {"append vs SQLite insert", "below 1"},
      {"index-only seek vs SQLite lookup", "below 1"},
      {"index-order walk vs table scan", "at most 2"},
      {"index build vs std::sort + write", "at most 2"},
      {"index build vs SQLite CREATE INDEX, 1M", "at most 0.7"},
      {"index build vs SQLite CREATE INDEX, 4M", "at most 0.7"},
  };
  std::printf("\n%-42s %8s %8s  %s\n", "ratio (engine / other)", "min", "median", "goal");
  for (auto& [name, values] : ratios()) {
    std::sort(values.begin(), values.end());
    auto goal = goals.find(name);
    std::printf("%-42s %8.2f %8.2f  %s\n", name.c_str(), values.front(), values[values.size() / 2],
                goal == goals.end() ? "" : goal->second);
  }
  for (const auto& [name, value] : extras()) std::printf("%-44s %8.1f\n", name.c_str(), value);
  benchmark::Shutdown();
  return 0;
}
