// Archiving a 200 MB table onto a drive and restoring it, each against `cp` of the same file on the
// same disk in the same run ("vs_cp"), progress window included (drawn into a head-less terminal).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_root.h"
#include "kvor/archive/archive.h"
#include "kvor/screen/colours.h"
#include "term/headless/headless_backend.h"
#include "term/keys.h"
#include "term/terminal.h"

namespace {

// 209,715,200 bytes, which makeTable fills exactly with 2,097,152 records of 100 bytes.
constexpr size_t kTableBytes = size_t{200} << 20;

using bench::root;
using Clock = std::chrono::steady_clock;

// The first call builds the terminal, hands its ownership to installTerminal and sets up the
// colours; later calls return the same object. The reference is good only while that terminal
// stays installed.
term::HeadlessBackend& terminal() {
  static term::HeadlessBackend* backend = [] {
    auto made = std::make_unique<term::HeadlessBackend>();
    term::HeadlessBackend* raw = made.get();
    term::installTerminal(std::move(made));
    kvor::colourRoles() = kvor::defaultColourRoles();
    kvor::composeColourVariables(kvor::colourRoles());
    return raw;
  }();
  return *backend;
}

// A table-like file: records of text and digits, so that packing finds little to shorten.
void makeTable(const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  std::string record(100, ' ');
  for (size_t n = 0; n * record.size() < kTableBytes; ++n) {
    // The product is 64-bit and reaches at most 16 digits here, so the key never runs into the
    // letters from column 50 on.
    std::string key = std::to_string(n * 2654435761u);
    record.replace(0, key.size(), key);
    // The record is reused, so letters set earlier stay: after 40 records, columns 50 to 89 are
    // all filled.
    record[50 + n % 40] = char('A' + n % 26);
    out.write(record.data(), std::streamsize(record.size()));
  }
}

// Wall time, which also covers the work cp does in its own process.
double secondsOf(const std::function<void()>& step) {
  const auto start = Clock::now();
  step();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void ArchiveAndRestore(benchmark::State& state) {
  const std::string dir = root().dir;
  std::filesystem::create_directories(dir + "/DANE");
  std::filesystem::create_directories(dir + "/drives/A");
  unsetenv("KVOR_DRIVE_A");
  makeTable(dir + "/DANE/CE.DBF");
  const std::string copy = "cp " + dir + "/DANE/CE.DBF " + dir + "/drives/A/CE.CP";
  double archived = 0, restored = 0, copied = 0;
  for (auto _ : state) {
    // Emptied every round, so that cp and the archiving both create their files anew.
    std::filesystem::remove_all(dir + "/drives/A");
    std::filesystem::create_directories(dir + "/drives/A");
    copied += secondsOf([&] {
      if (std::system(copy.c_str()) != 0) state.SkipWithError("cp failed");
    });
    rt::Value catalogue;
    kvor::ARCCREATE(catalogue);
    kvor::ARCADDGROUP(catalogue, rt::Value("Cennik"), rt::Value("C:\\DANE\\"), 1, rt::Value("00_CEN"));
    kvor::ARCADDFILE(catalogue, rt::Value("CE.DBF"));
    // The keys are queued before the call, because ARCHIVE runs on this thread and returns only
    // when its window is done. Escape is held back until the closing message shows.
    terminal().key(term::K_PGDN).untilScreenShows("Archiwacja zakończona poprawnie!").key(term::K_ESC);
    archived += secondsOf([&] {
      if (!kvor::ARCHIVE(catalogue, rt::Value(kvor::ARCCONTROL(rt::Value("ARCH"), {}, rt::Value("A")))))
        state.SkipWithError("archive failed");
    });
    // Each file gets its own new pair in the restore slot before RESTORE is given the catalogue.
    for (const rt::Value& f :
         catalogue.array()->at(kvor::kCatGroups).array()->at(1).array()->at(kvor::kGrpFiles).array()->items())
      f.array()->at(kvor::kFileRestore) = rt::arrayOf({0, 0});
    terminal().untilScreenShows("Odtwarzanie poprawne!").key(term::K_ESC);
    restored += secondsOf([&] {
      if (!kvor::RESTORE(rt::Value(kvor::ARCCONTROL(rt::Value("ARCH"), {}, rt::Value("A"))), catalogue))
        state.SkipWithError("restore failed");
    });
  }
  // A ratio of sums over all rounds: 1.8 s archiving against 0.9 s copying gives 2.0.
  state.counters["archive_vs_cp"] = archived / copied;
  state.counters["restore_vs_cp"] = restored / copied;
}
// The reported time per iteration also includes cp and emptying the drive; the counters hold the
// comparison.
BENCHMARK(ArchiveAndRestore)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
