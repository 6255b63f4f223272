// The one exception the index files throw: a damaged file, a key that cannot be stored, or a failed
// read or write of the file underneath (with the DOS code the table layer reports).
#pragma once

#include <stdexcept>
#include <string>

namespace db {

class NtxError : public std::runtime_error {
 public:
  enum class Kind {
    Corrupt,     // the file does not hold a valid index
    Unfinished,  // a change was begun and never finished: a writer died or failed half way
    BadKey,      // a key or expression text that the layout cannot hold
    Io,          // the file underneath failed; osCode holds its DOS code
  };

  NtxError(Kind kind, const std::string& message, int osCode = 0)
      : std::runtime_error(message), kind_(kind), osCode_(osCode) {}

  Kind kind() const { return kind_; }
  int osCode() const { return osCode_; }

 private:
  Kind kind_;
  int osCode_;
};

}  // namespace db
