/*
 * Hands out numbered temporary names in a directory and clears those left by dead owners. The
 * claim file, named by the bare stem, is the link between the two halves: claiming creates it, and
 * clearing starts from the claim files it finds. Both look at the set-aside extensions first, so a
 * stem that may hold a table's original is neither reused nor erased.
 */
#include "kvor/data/temp_stem.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>

#include "kvor/base/paths.h"
#include "os/clock.h"
#include "os/directory.h"
#include "os/files.h"

namespace kvor {

namespace {
constexpr int kAttempts = 1000;
// What a stem's owner makes beside the claim: the new table, its memo, an index of the change
// viewer, and the originals set aside while the new table takes their names.
constexpr std::array<const char*, 3> kMadeFiles = {"DBF", "DBT", "NTX"};
// Kept apart from the made files because a single one of these stops the clearing of its stem.
constexpr std::array<const char*, 2> kSetAside = {"$$F", "$$T"};

template <size_t N>
bool anyExists(const std::string& stem, const std::array<const char*, N>& extensions) {
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](const char* ext) { return os::exists(stem + "." + ext); });
}

// "$43200" passes; "$" alone and "$43200.DBF" do not, so the files made beside a claim are not
// taken for claims.
bool isStemName(const std::string& name) {
  return name.size() > 1 && name[0] == '$' &&
         std::all_of(name.begin() + 1, name.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}
}  // namespace

// At noon the search begins at "$43200" and moves to "$43201" if that is taken, for at most 1000
// numbers.
std::optional<TempStem> TempStem::claim(std::string_view directory) {
  std::string dir = PATHSLASH(directory);
  long first = std::lround(os::secondsSinceMidnight());
  for (int i = 0; i < kAttempts; ++i) {
    std::string path = dir + "$" + std::to_string((first + i) % 10000000);
    // Leftover files block a number even when no claim file stands there, since a new owner would
    // write over them.
    if (anyExists(path, kMadeFiles) || anyExists(path, kSetAside)) continue;
    auto created = os::ClaimFile::create(path);
    if (created.ok()) return TempStem(path, std::move(created.value));
    // A name taken since the check only moves the search on; another error would likely meet the
    // next number too, so it ends the search.
    if (created.error != os::dos::kExists) return std::nullopt;
  }
  return std::nullopt;
}

int removeAbandonedStems(std::string_view directory) {
  std::string dir = PATHSLASH(directory);
  auto listed = os::listDirectory(dir + "$*");
  if (!listed.ok()) return 0;
  int removed = 0;
  for (const os::DirEntry& entry : listed.value) {
    if (entry.attributes.find('D') != std::string::npos || !isStemName(entry.name)) continue;
    std::string stem = dir + entry.name;
    if (anyExists(stem, kSetAside)) continue;
    // The erasing is passed in, so it depends on the claim's own finding that the owner is gone.
    bool cleared = os::ClaimFile::clearAbandoned(stem, [&] {
      for (const char* ext : kMadeFiles) (void)os::eraseFile(stem + "." + ext);
    });
    if (cleared) ++removed;
  }
  return removed;
}

}  // namespace kvor
