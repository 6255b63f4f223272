// Several processes writing one table at once, the engine against SQLite on the same mixed random
// workload: each process makes kOperations operations, half of them appends and half changes of a
// random record's name and price, each its own transaction (the engine: the append or the record
// lock, the write, the unlock; SQLite: BEGIN IMMEDIATE, one statement, COMMIT).  The table has a
// name (C 20) and a price (N 10.2) and two indexes, NAME and UPPER(NAME)+STR(PRICE,10,2) (SQLite:
// name, and upper(name), price).  SQLite runs in WAL mode with a busy timeout and synchronous=OFF,
// the engine shares its files as workstations do.  Each run forks the processes and reports the
// operations per second of all of them together; after the benchmarks the medians of both and their
// ratio (engine / SQLite: above 1 the engine is faster) print for 1, 2, 4 and 8 processes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench_check.h"
#include "bench_root.h"
#include "db/work_areas.h"
#include "writers_common.h"

namespace {

constexpr int kOperations = 3000;  // per process
constexpr int kRecords = 2000;     // in the table before the run; changes pick among them

// One operation of the workload, drawn the same way for both engines.
struct Operation {
  bool append;
  uint32_t record;  // the record changed (1-based), when not an append
  std::string name;
  double price;
};

Operation draw(std::mt19937& random) {
  Operation op;
  op.append = random() % 2 == 0;
  op.record = 1 + uint32_t(random() % kRecords);
  op.name = "name " + std::to_string(random() % kRecords);
  op.price = double(random() % 100000) / 100;
  return op;
}

// --- the engine ---

// A refused append (another process claims the file lock or holds the append byte past the
// engine's wait) is tried again after a short pause, as a program does; a record lock is waited for.
void engineWriter(unsigned start) {
  db::WorkAreas areas;
  rt::installFieldAccess(&areas);
  mustSucceed(areas.use(1, "W.DBF", {}, {.shared = true}), "open W.DBF shared");
  areas.orders().add("W1.NTX");
  areas.orders().add("W2.NTX");
  db::Table& t = areas.current();
  std::mt19937 random(start);
  for (int n = 0; n < kOperations; ++n) {
    const Operation op = draw(random);
    if (op.append) {
      while (!t.appendBlank()) usleep(50);
    } else {
      while (!t.waitLockRecord(op.record, 5)) {
      }
      t.goTo(op.record);
    }
    t.put(0, rt::Value(op.name));
    t.put(1, rt::Value(op.price, 2));
    t.unlockAll();
  }
  areas.close(1);
}

// --- SQLite ---

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "SQLite: %s: %s\n", sql, error ? error : "");
    std::abort();
  }
}

std::string sqlitePath() { return bench::root().dir + "/w.db"; }

sqlite3* openSqlite() {
  sqlite3* db = nullptr;
  mustSucceed(sqlite3_open(sqlitePath().c_str(), &db) == SQLITE_OK, "open w.db");
  sqlite3_busy_timeout(db, 5000);
  exec(db, "PRAGMA synchronous=OFF");
  return db;
}

void makeSqliteTable() {
  for (const char* end : {"", "-wal", "-shm"}) std::filesystem::remove(sqlitePath() + end);
  sqlite3* db = openSqlite();
  exec(db, "PRAGMA journal_mode=WAL");
  exec(db, "CREATE TABLE w(id INTEGER PRIMARY KEY, name TEXT, price REAL)");
  exec(db, "BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO w(name, price) VALUES(?, ?)", -1, &insert, nullptr);
  for (int i = 1; i <= kRecords; ++i) {
    const std::string name = "name " + std::to_string(i * 7919 % kRecords);
    sqlite3_bind_text(insert, 1, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 2, i * 0.25);
    mustSucceed(sqlite3_step(insert) == SQLITE_DONE, "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  exec(db, "COMMIT");
  exec(db, "CREATE INDEX w1 ON w(name)");
  exec(db, "CREATE INDEX w2 ON w(upper(name), price)");
  sqlite3_close(db);
}

// Runs a statement to its end, trying again while another process holds the database past the
// busy timeout.
void stepThrough(sqlite3_stmt* s) {
  int rc;
  while ((rc = sqlite3_step(s)) == SQLITE_BUSY) sqlite3_reset(s);
  mustSucceed(rc == SQLITE_DONE, "SQLite statement");
  sqlite3_reset(s);
}

void sqliteWriter(unsigned start) {
  sqlite3* db = openSqlite();
  sqlite3_stmt *begin, *commit, *insert, *update;
  sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
  sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
  sqlite3_prepare_v2(db, "INSERT INTO w(name, price) VALUES(?1, ?2)", -1, &insert, nullptr);
  sqlite3_prepare_v2(db, "UPDATE w SET name = ?1, price = ?2 WHERE id = ?3", -1, &update, nullptr);
  std::mt19937 random(start);
  for (int n = 0; n < kOperations; ++n) {
    const Operation op = draw(random);
    sqlite3_stmt* s = op.append ? insert : update;
    sqlite3_bind_text(s, 1, op.name.c_str(), int(op.name.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(s, 2, op.price);
    if (!op.append) sqlite3_bind_int64(s, 3, op.record);
    stepThrough(begin);
    stepThrough(s);
    stepThrough(commit);
  }
  for (sqlite3_stmt* s : {begin, commit, insert, update}) sqlite3_finalize(s);
  sqlite3_close(db);
}

// --- the runs ---

// ops per second of every repetition, by engine and number of processes
std::map<std::pair<std::string, int>, std::vector<double>>& figures() {
  static std::map<std::pair<std::string, int>, std::vector<double>> f;
  return f;
}

void BM_MixedWriters(benchmark::State& state, bool sqlite) {
  bench::root();
  const int processes = int(state.range(0));
  double ops = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sqlite ? makeSqliteTable() : bench::makeWritersTable(false, kRecords);
    state.ResumeTiming();
    ops = bench::runWriters(state, processes, kOperations,
                            [sqlite](unsigned start) { sqlite ? sqliteWriter(start) : engineWriter(start); });
  }
  state.counters["ops_per_s"] = ops;
  figures()[{sqlite ? "sqlite" : "engine", processes}].push_back(ops);
}

BENCHMARK_CAPTURE(BM_MixedWriters, engine, false)->Apply(bench::writerCounts);
BENCHMARK_CAPTURE(BM_MixedWriters, sqlite, true)->Apply(bench::writerCounts);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%-10s %14s %14s %8s  %s\n", "processes", "engine ops/s", "SQLite ops/s", "ratio", "goal");
  for (int processes : {1, 2, 4, 8}) {
    const double engine = bench::median(figures()[{"engine", processes}]);
    const double sqlite = bench::median(figures()[{"sqlite", processes}]);
    if (engine == 0 || sqlite == 0) continue;
    std::printf("%-10d %14.0f %14.0f %8.2f  at least 1 (medians of %d)\n", processes, engine, sqlite,
                engine / sqlite, bench::kWriterRepetitions);
  }
  return 0;
}
