// The text viewer over large files on the head-less terminal: a whole run of the viewer from its
// open to Esc, alone and with End, PgUp and PgDn before the Esc, on a 200 MB file of short lines
// with a few long ones; and a search for a text that is nowhere in a 100 MB file (every line read
// and compared).  Each run's time bounds what each of its keys took.  Reports the median and the
// 99th percentile in milliseconds, and "ratio": the median against the open-and-Esc run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench_check.h"
#include "key_timing.h"
#include "kvor/registers/text_viewer.h"
#include "kvor/screen/colours.h"
#include "os/clock.h"
#include "os/path_mapper.h"
#include "os/virtual_clock.h"
#include "rt/variables.h"
#include "term/headless/headless_backend.h"
#include "term/keys.h"
#include "term/terminal.h"

namespace {

using bench::Clock;

struct Setup {
  std::string dir;
  term::HeadlessBackend* screen = nullptr;
  double openMedian = 0;
};

void writeFile(const std::string& path, uint64_t bytes) {
  std::ofstream out(path, std::ios::binary);
  std::string text;
  uint64_t written = 0;
  for (long i = 1; written < bytes; ++i) {
    text = "Wiersz " + std::to_string(i) + " " + std::string(60, char('a' + i % 26));
    if (i % 50000 == 0) text += std::string(5000, 'x');  // now and then a line of several pieces
    text += "\r\n";
    out << text;
    written += text.size();
  }
}

Setup& setup() {
  static Setup s = [] {
    Setup made;
    std::string pattern = (std::filesystem::temp_directory_path() / "kvor-viewer-XXXXXX").string();
    mustSucceed(mkdtemp(pattern.data()) != nullptr, "temporary folder");
    made.dir = pattern;
    os::setRoot(made.dir);
    os::installClock(std::make_shared<os::VirtualClock>());
    writeFile(made.dir + "/DUZY.TXT", 200ull << 20);
    writeFile(made.dir + "/SRODEK.TXT", 100ull << 20);
    auto backend = std::make_unique<term::HeadlessBackend>();
    made.screen = backend.get();
    term::installTerminal(std::move(backend));
    kvor::colourRoles() = kvor::defaultColourRoles();
    kvor::composeColourVariables(kvor::colourRoles());
    rt::Variables::assign("PRNPRZER", rt::Value(0));
    return made;
  }();
  return s;
}

// Times whole viewer runs over the file, each ended by Esc after the keys.
double timeRuns(benchmark::State& state, const char* file, const std::vector<int>& keys,
                const char* typed = "") {
  Setup& s = setup();
  std::vector<double> ms;
  for (auto _ : state) {
    for (int k : keys) s.screen->key(k);
    if (*typed) {
      s.screen->text(typed).key(term::K_ENTER).key(term::K_ENTER).key(term::K_PGDN);
      s.screen->key(term::K_ENTER);  // the message of a search that found nothing
    }
    s.screen->key(term::K_ESC);
    Clock::time_point start = Clock::now();
    kvor::VIEWTXT(file, 3, 1, 22, 78);
    ms.push_back(bench::millisecondsSince(start));
    mustSucceed(s.screen->pendingSteps() == 0, "every key taken");
  }
  bench::reportKeys(state, ms, s.openMedian);
  return bench::percentile(ms, 0.5);
}

void BM_OpenAndEsc(benchmark::State& state) { setup().openMedian = timeRuns(state, "DUZY.TXT", {}); }
void BM_OpenEnd(benchmark::State& state) { timeRuns(state, "DUZY.TXT", {term::K_END}); }
void BM_OpenEndPgUp(benchmark::State& state) { timeRuns(state, "DUZY.TXT", {term::K_END, term::K_PGUP}); }
void BM_OpenPgDn(benchmark::State& state) { timeRuns(state, "DUZY.TXT", {term::K_PGDN}); }
void BM_OpenEndPgUpPgDn(benchmark::State& state) {
  timeRuns(state, "DUZY.TXT", {term::K_END, term::K_PGUP, term::K_PGDN});
}
void BM_SearchNowhere100MB(benchmark::State& state) {
  timeRuns(state, "SRODEK.TXT", {term::K_F2}, "nigdzie");
}

BENCHMARK(BM_OpenAndEsc)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEnd)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEndPgUp)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenPgDn)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenEndPgUpPgDn)->Iterations(30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNowhere100MB)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  term::removeTerminal();
  std::filesystem::remove_all(setup().dir);
  return 0;
}
