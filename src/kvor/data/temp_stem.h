// Temporary file names of the opener in a table's directory: "$" and a number, claimed by a claim
// file of that name (os/claim_file.h), so that no other process and no nested rewrite can take the
// same name while the claim lives, and so that the files of a program killed halfway can be told from
// those of one still at work.  The claim file is erased when the object goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "os/claim_file.h"

namespace kvor {

class TempStem {
 public:
  // Claims a stem in the directory, starting from the seconds since midnight; nothing when no name
  // can be claimed (the directory cannot be written).
  static std::optional<TempStem> claim(std::string_view directory);
  TempStem(TempStem&& other) noexcept = default;
  TempStem& operator=(TempStem&&) = delete;
  TempStem(const TempStem&) = delete;

  // The stem's path with an extension ("DBF", "$$F" ...).
  std::string with(std::string_view extension) const { return path_ + "." + std::string(extension); }
  const std::string& path() const { return path_; }

 private:
  TempStem(std::string path, os::ClaimFile claim) : path_(std::move(path)), claim_(std::move(claim)) {}
  std::string path_;     // directory + stem
  os::ClaimFile claim_;  // the claim file "$" + number, locked while this object lives
};

// Erases, in the directory, the temporary files of stems whose owner is gone (a program killed during
// a rewrite or an index build) and their claim files; stems still claimed by a living program stay.
// A stem holding a table set aside during a rewrite ("$$F", "$$T") is left whole, because that may
// be the only copy of the table.  The answer is the count of stems removed.
int removeAbandonedStems(std::string_view directory);

}  // namespace kvor
