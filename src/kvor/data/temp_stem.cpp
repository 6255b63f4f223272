#include "kvor/data/temp_stem.h"

#include <cmath>

#include "kvor/base/paths.h"
#include "os/clock.h"
#include "os/file.h"
#include "os/files.h"

namespace kvor {

namespace {
constexpr int kAttempts = 1000;
const char* const kExtensions[] = {"DBF", "DBT", "$$F", "$$T"};
}  // namespace

std::optional<TempStem> TempStem::claim(std::string_view directory) {
  std::string dir = PATHSLASH(directory);
  long first = std::lround(os::secondsSinceMidnight());
  for (int i = 0; i < kAttempts; ++i) {
    std::string path = dir + "$" + std::to_string((first + i) % 10000000);
    bool leftovers = false;
    for (const char* ext : kExtensions) leftovers = leftovers || os::exists(path + "." + ext);
    if (leftovers) continue;
    auto created = os::File::createNew(path);
    if (created.ok()) {
      created.value.close();
      return TempStem(path);
    }
    if (created.error != os::dos::kExists) return std::nullopt;
  }
  return std::nullopt;
}

TempStem::TempStem(TempStem&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

TempStem::~TempStem() {
  if (!path_.empty()) os::eraseFile(path_);
}

}  // namespace kvor
