// A file handle wrapped with the state the program reads after each operation: the name, the handle,
// the DOS code of the last operation, the position, the count of bytes moved and the last read.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "rt/value.h"

namespace kvor {

class BinaryFile : public rt::Object {
 public:
  BinaryFile() = default;
  ~BinaryFile() override;
  BinaryFile(const BinaryFile&) = delete;
  BinaryFile& operator=(const BinaryFile&) = delete;

  std::string className() const override { return "BINARYFILE"; }

  int HANDLE() const { return handle_; }
  int ERROR() const { return error_; }
  const std::string& FILENAME() const { return name_; }
  long long POSITION() const { return position_; }
  const std::string& BUFFER() const { return buffer_; }
  long long COUNT() const { return count_; }

  // CREATE, OPEN and APPEND work only while no file is open.  The attribute of CREATE is accepted
  // for the callers' sake; files here carry no DOS attributes.  The mode of OPEN is the DOS open mode
  // (0 read-only).  APPEND opens an existing file read-write at its end or creates a missing one.
  bool CREATE(std::string_view name, int attribute = 0);
  bool OPEN(std::string_view name, int mode = 0);
  bool APPEND(std::string_view name);
  bool CLOSE();
  // Origin 0 start, 1 current position, 2 end.
  bool SEEK(long long offset, int origin = 0);
  // True when all n bytes came.
  bool READ(long long n);
  // True when every byte was written.
  bool WRITE(std::string_view text);
  // Closes an open file; true when the file no longer exists afterwards.
  bool ERASE();

 private:
  bool take(std::string_view name, int handle);
  void resetTransfer();

  std::string name_;        // upper-cased and trimmed when opened or created
  int handle_ = -1;         // -1 while closed
  int error_ = 0;           // DOS code of the last operation
  long long position_ = 0;  // byte offset
  long long count_ = 0;     // bytes moved by the last read or write
  std::string buffer_;      // text of the last read
};

std::shared_ptr<BinaryFile> FILENEW();

}  // namespace kvor
