// A failure found by the byte codecs of the table files.  The codecs know no file names; the table layer
// turns this into an error object that names the file.
#pragma once

#include <stdexcept>
#include <string>

#include "rt/error.h"

namespace db {

class FormatError : public std::runtime_error {
 public:
  FormatError(rt::ErrorCode code, const std::string& what) : std::runtime_error(what), code_(code) {}
  rt::ErrorCode code() const { return code_; }

 private:
  rt::ErrorCode code_;  // generic code the error object will carry (Corruption, DataType, DataWidth)
};

}  // namespace db
