// Temporary file names of the opener in a table's directory: "$" and a number, claimed by creating
// the stem's own file exclusively, so that no other process and no nested rewrite can take the same
// name while the claim lives.  The claim file is erased when the object goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kvor {

class TempStem {
 public:
  // Claims a stem in the directory, starting from the seconds since midnight; nothing when no name
  // can be claimed (the directory cannot be written).
  static std::optional<TempStem> claim(std::string_view directory);
  TempStem(TempStem&& other) noexcept;
  TempStem& operator=(TempStem&&) = delete;
  TempStem(const TempStem&) = delete;
  ~TempStem();

  // The stem's path with an extension ("DBF", "$$F" ...).
  std::string with(std::string_view extension) const { return path_ + "." + std::string(extension); }
  const std::string& path() const { return path_; }

 private:
  explicit TempStem(std::string path) : path_(std::move(path)) {}
  std::string path_;  // directory + stem; empty once moved from
};

}  // namespace kvor
